#pragma once
// Local maxima of a gray image by the block method: blocks of (radius + 1) pixels each contribute at most
// their own maximum, which is then compared with the rest of its neighbourhood.

#include "ToolsetApi.h"

#include <Image/Image.h>

#include <ZObj/Array.h>

namespace Image {

struct CLocalMaximum {
	int X;
	int Y;
	unsigned char Value;
};

class IMAGETOOLSET_API CNonMaximumSuppression {
public:
	CNonMaximumSuppression(int horizontalRadius, int verticalRadius);

	// No neighbour strictly greater; the output must be empty.
	void FindMaxima(IImage* image, ZObj::CArray<CLocalMaximum>& maxima);
	// Ties broken by x + y, then x: one maximum per plateau.
	void FindUniqueMaxima(IImage* image, ZObj::CArray<CLocalMaximum>& maxima);
	// 0 everywhere but at the unique maxima, which keep their value.
	ZObj::CPtr<IImage> CreateMaximaImage(IImage* image);

private:
	ZObj::CArray<const CGrayColor*> rows;
	int height;
	int width;
	int horizontalRadius;
	int verticalRadius;

	void find(IImage* image, ZObj::CArray<CLocalMaximum>& maxima, bool unique);
};

} // namespace Image

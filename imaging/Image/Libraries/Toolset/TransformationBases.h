#pragma once
// Bases of fetchers: one for transformations that keep the image size, one for rotations by any angle
// (the rotated size, 15-bit fixed-point cosine and sine, and the source position of target pixel (0, 0) so
// that the centres of both images meet).

#include "ToolsetApi.h"

#include <Image/Image.h>

#include <ZObj/Rect.h>

namespace Image {

class IMAGETOOLSET_API CSimpleTransformationBase {
public:
	explicit CSimpleTransformationBase(IImage* source);

	ZObj::CPtr<IImage> Source;
	int Width;
	int Height;
	// Set by derived fetchers that work in row blocks.
	int RowsPerBlock;
	ZObj::CPtr<IImageInfo> ResultInfo;
};

// The size of an image of width x height turned by numerator / denominator degrees.
IMAGETOOLSET_API ZObj::CSize RotatedImageSize(int width, int height, int numerator, int denominator);

class IMAGETOOLSET_API CRotateImplBase {
public:
	// Source and rotated sizes above 32512 are refused with the image-size check error.
	CRotateImplBase(IImage* source, int numerator, int denominator, bool interpolationGuard, bool hardEdge);

	ZObj::CPtr<IImage> Source;
	int SourceWidth;
	int SourceHeight;
	bool InterpolationGuard;
	bool HardEdge;
	int Cosine;
	int Sine;
	// Source position of target pixel (0, 0) in 1/32768 pixel.
	int OffsetX;
	int OffsetY;
	int RotatedWidth;
	int RotatedHeight;
	ZObj::CPtr<IImageInfo> ResultInfo;
};

} // namespace Image

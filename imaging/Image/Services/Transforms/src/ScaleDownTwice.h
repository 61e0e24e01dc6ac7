#pragma once
// Halving an image in both directions: (w + 1) / 2 x (h + 1) / 2 pixels and half the resolution. Bitonal
// images by a 2 x 2 count rule on runs, gray and colour ones by the interpolating stretch.

#include "TransformTools.h"

#include <Image/TransformParams.h>

#include <vector>

namespace Image {

class CScaleDownTwiceParams : public IScaleDownTwiceParams {
public:
	CScaleDownTwiceParams() : minBlackPixels(2) {}
	int GetMinBlackPixels() const override { return minBlackPixels; }
	void SetMinBlackPixels(int count) override { minBlackPixels = count; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	int minBlackPixels;
};

class CScaleDownTwiceTransformer : public IImageTransformerResolution {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
	int GetResultResolution(int resolution) const override { return (resolution + 1) / 2; }
};

// Result line j from source lines 2j and 2j + 1: pixel x is black when at least `minBlack` of the source
// pixels (2x, 2j), (2x + 1, 2j), (2x, 2j + 1), (2x + 1, 2j + 1) are; pixels outside the source are white.
// Returns the position after the terminator.
CRleStroke* HalveRleRowsAtLeast(const CRleStroke* upper, const CRleStroke* lower, int minBlack, CRleStroke* out);

} // namespace Image

#pragma once
// Edge strength and line sums of gray images: the Sobel gradient magnitude and the fast Hough transform.

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

// Any colour type to a gray image of the same size: (|Gx| + |Gy|) / 8 of the 3 x 3 Sobel responses, edge
// pixels repeated beyond the border. Takes no parameters.
class CGradientMagnitudeCalculator : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

class CFastHoughTransformerParams : public IFastHoughTransformerParams {
public:
	CFastHoughTransformerParams() : borderWidth(0) {}
	void SetBorderWidth(int width) override { borderWidth = width; }
	int GetBorderWidth() const override { return borderWidth; }

private:
	int borderWidth;
};

// A gray image of W x H (H a power of two) to its line sums, W x (2H - 1): row H - 1 + d, column x holds
// the mean along the dyadic digital line from (x, 0) to (x + d, H - 1), |d| < H. With border width 0
// columns wrap around; with a border width P >= H / 2 partial lines reaching into the border towards
// which they lean count as zero there.
class CFastHoughTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

} // namespace Image

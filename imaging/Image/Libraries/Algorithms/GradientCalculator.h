#pragma once
// Gradients of gray images: the per-pixel gradient for callers that visit pixels row by row, the Sobel
// magnitude image with its inside and outside histograms, and the gradient threshold of the binarizers.

#include "AlgorithmsApi.h"

#include <Image/Image.h>

#include <ZObj/Rect.h>

namespace Image {

struct CPixelGradient {
	float Magnitude;
	// Radians in [0, 2 pi); y points down.
	float Direction;
};

// Central differences at one pixel (one-sided at the borders); the three rows a pixel needs are fetched
// once and held until the caller moves to another row. Not shared between threads.
class IMAGEALG_API CGradientByPixelCalculator : public virtual ZObj::IObject {
public:
	// A null or non-gray image is an internal error.
	explicit CGradientByPixelCalculator(IImage* image);
	~CGradientByPixelCalculator() override;

	double GetMagnitude(int x, int y);
	CPixelGradient GetGradient(int x, int y);

private:
	ZObj::CPtr<IImage> image;
	int width;
	int height;
	ZObj::CPtr<IGrayImageReader> reader;
	int currentRow;
	const CGrayColor* above;
	const CGrayColor* row;
	const CGrayColor* below;

	void MoveToRow(int y);
	void ReleaseRows();
	void differences(int x, int y, int& dx, int& dy);
};

// Sobel magnitudes (|gx| + |gy|) >> 3 of a gray image, counted at the same time in a histogram of the
// rectangle of interest and one of the rest (row 0 counted in neither).
class IMAGEALG_API CGradientCalculator {
public:
	// An all-zero rectangle means the image less a tenth (at least 1) on each side.
	CGradientCalculator(IImage* image, const ZObj::CRect& rect);

	ZObj::CPtr<IImage> Calculate(int* insideHistogram, int* outsideHistogram, bool skipSizeCheck);
	void CalculateRow(const CGrayColor* above, const CGrayColor* row, const CGrayColor* below,
					  CGrayColor* output) const;
	void AddRowToHistograms(const CGrayColor* output, int* insideHistogram, int* outsideHistogram) const;

	const ZObj::CRect& Rect() const { return rect; }

private:
	ZObj::CPtr<IImage> image;
	int width;
	int height;
	ZObj::CRect rect;
	// Wide rows run the branch-free inner loop; narrow ones the clamped formula only.
	bool useVectorRows;
};

// The magnitude image with both histograms; a non-gray image or one smaller than 3 x 3 is an internal
// error.
IMAGEALG_API ZObj::CPtr<IImage> CalculateGradientImage(IImage* image, const ZObj::CRect& rect, int* insideHistogram,
													   int* outsideHistogram, bool skipSizeCheck);
IMAGEALG_API ZObj::CPtr<IImage> CalculateGradientImage(IImage* image, bool skipSizeCheck);
// low: first non-empty bin (256 when none); high: last bin above (width * height) / 87500 (-1 when none).
IMAGEALG_API void GetGradientHistogramRange(const int* histogram, const ZObj::CSize& size, int& low, int& high);
// A threshold 1..255 at a share of the histogram's span that falls as more of it sits at the low end.
IMAGEALG_API unsigned char CalculateGradientThreshold(IImage* image, int* histogram, const ZObj::CSize& size,
													  bool raise, bool flattenLowPeak);

} // namespace Image

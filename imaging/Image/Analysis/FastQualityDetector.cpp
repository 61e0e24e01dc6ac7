#include "FastQualityDetector.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

namespace {

// Signed differences of two 8-bit values: -255 to 255.
const int DifferenceBins = 511;
const int ZeroBin = 255;
// Fewer samples than this (scaled by the tail share) give no meaningful tail.
const ZObj::int64 MinScaledSamples = 1000;
const int TooFewSamples = 255;

// The largest level D such that at least `tail` differences have a magnitude above D; -1 when fewer do.
// Both ends are added up at once, from the extremes inwards.
int robustMaximum(const int (&histogram)[DifferenceBins], ZObj::int64 tail)
{
	ZObj::int64 sum = 0;
	for (int j = 1; j <= ZeroBin + 1; j++) {
		const int magnitude = ZeroBin + 1 - j;
		sum += histogram[ZeroBin - magnitude] + histogram[ZeroBin + magnitude];
		if (sum >= tail) {
			return ZeroBin - j;
		}
	}
	return -1;
}

} // namespace

int CFastQualityDetectorOld::CalculateQuality(const IImage* image, int tailPerMille, int step,
											  const ZObj::CRect& region)
{
	if (image == nullptr || image->GetColorType() != CT_Gray) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"fast quality of an image that is not gray", 0);
	}
	if (step < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"fast quality sampling step below 1", step);
	}
	const int left = region.left;
	const int top = region.top;
	const int right = region.right;
	const int bottom = region.bottom;
	if (left >= right || bottom >= top) {
		return TooFewSamples;
	}
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	// Every sample reads its left and upper neighbours, so the region keeps a pixel to spare.
	if (left < 1 || bottom < 1 || right > info->GetWidth() || top > info->GetHeight()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"fast quality region outside the image", 0);
	}
	const ZObj::int64 scaled = ZObj::int64((right - left) / step) * tailPerMille * ZObj::int64((top - bottom) / step);
	if (scaled < MinScaledSamples) {
		return TooFewSamples;
	}

	int horizontal[DifferenceBins] = {};
	int vertical[DifferenceBins] = {};
	int diagonal[DifferenceBins] = {};
	int antiDiagonal[DifferenceBins] = {};
	const ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	for (int y = bottom; y < top; y += step) {
		const CGrayColor* upper = reader->GetLine(y - 1);
		const CGrayColor* row = reader->GetLine(y);
		for (int x = left; x < right; x += step) {
			const int c = row[x];
			const int l = row[x - 1];
			const int u = upper[x];
			const int ul = upper[x - 1];
			horizontal[ZeroBin + c - l]++;
			vertical[ZeroBin + c - u]++;
			diagonal[ZeroBin + c - ul]++;
			antiDiagonal[ZeroBin + l - u]++;
		}
		reader->ReleaseLine(y);
		reader->ReleaseLine(y - 1);
	}

	const ZObj::int64 tail = scaled / MinScaledSamples;
	const int straight = std::min(robustMaximum(horizontal, tail), robustMaximum(vertical, tail));
	const int slanted = std::min(robustMaximum(diagonal, tail), robustMaximum(antiDiagonal, tail));
	return (straight + slanted) / 2;
}

ZObj::CRect CFastQualityDetectorOld::CentralRegion(int width, int height, int marginPercent)
{
	const int mx = std::max(1, static_cast<int>(ZObj::int64(width) * marginPercent / 100));
	const int my = std::max(1, static_cast<int>(ZObj::int64(height) * marginPercent / 100));
	return ZObj::CRect(mx, height - my, width - mx, my);
}

int CFastQualityDetectorOld::CalculateQualityInCenter(const IImage* image, int tailPerMille, int step,
													  int marginPercent)
{
	if (image == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"fast quality of no image", 0);
	}
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	return CalculateQuality(image, tailPerMille, step,
							CentralRegion(info->GetWidth(), info->GetHeight(), marginPercent));
}

} // namespace Image

#include "FrameQualityDetector.h"

#include <ZObj/Exceptions.h>
#include <ZREmbed/Image/Toolset/Nv21Converters.h>

#include <algorithm>

namespace Image_PAVO4 {

namespace {

// Differences -255 .. 255.
const int HistogramSize = 511;

// The level m - 1 of the first m (from 255 down) at which the two tails together reach `threshold`.
int tailPoint(const int* histogram, long long threshold)
{
	const int* zero = histogram + 255;
	long long sum = 0;
	for (int m = 255; m >= 0; m--) {
		sum += zero[-m] + zero[m];
		if (sum >= threshold) {
			return m - 1;
		}
	}
	return -1;
}

} // namespace

int CFrameQualityDetector::Measure(const CZeltImage& image, int percentile, int sparse, const TPavoRect& window)
{
	ZOBJ_ASSERT(image.BitsPerPixel == 8 && image.Image != nullptr && sparse >= 1);
	const int width = image.ImageWidth;
	const int height = image.ImageHeight;
	// The lower bound 1 keeps the left and upper neighbours inside.
	const int x0 = std::max(1, std::min(window.Left, width - 1));
	const int x1 = std::max(1, std::min(window.Right, width));
	const int y0 = std::max(1, std::min(window.Top, height - 1));
	const int y1 = std::max(1, std::min(window.Bottom, height));
	if (x1 <= x0 || y1 <= y0) {
		return FrameQualityUnmeasurable;
	}
	// Sample budget first: nothing to count when it is too small.
	const long long budget = static_cast<long long>((x1 - x0) / sparse) * percentile * ((y1 - y0) / sparse);
	if (budget < 1000) {
		return FrameQualityUnmeasurable;
	}

	// Differences to three neighbours, four directions.
	int horizontal[HistogramSize] = {};
	int vertical[HistogramSize] = {};
	int diagonal[HistogramSize] = {};
	int antiDiagonal[HistogramSize] = {};
	const unsigned char* pixels = static_cast<const unsigned char*>(image.Image);
	const long long stride = image.ImageByteWidth;
	for (int y = y0; y < y1; y += sparse) {
		const unsigned char* row = pixels + y * stride;
		const unsigned char* up = row - stride;
		for (int x = x0; x < x1; x += sparse) {
			const int p = row[x];
			const int l = row[x - 1];
			const int u = up[x];
			horizontal[p - l + 255]++;
			vertical[p - u + 255]++;
			diagonal[p - up[x - 1] + 255]++;
			antiDiagonal[l - u + 255]++;
		}
	}

	// The score: the mean of the straight and the diagonal tails at a thousandth of the budget.
	const long long threshold = budget / 1000;
	const int straight = std::min(tailPoint(horizontal, threshold), tailPoint(vertical, threshold));
	const int diagonals = std::min(tailPoint(diagonal, threshold), tailPoint(antiDiagonal, threshold));
	return (diagonals + straight) / 2;
}

int PavoFrameQualityImpl(const CZeltImage& image, int percentile, int sparse, int borderPercent)
{
	const int mx = std::max(1, static_cast<int>(static_cast<long long>(image.ImageWidth) * borderPercent / 100));
	const int my = std::max(1, static_cast<int>(static_cast<long long>(image.ImageHeight) * borderPercent / 100));
	const TPavoRect window = {mx, my, image.ImageWidth - mx, image.ImageHeight - my};
	return CFrameQualityDetector::Measure(image, percentile, sparse, window);
}

int PavoFrameQualityNv21Impl(const CNV21Image& frame, int percentile, int sparse, const TPavoRect& window)
{
	return CFrameQualityDetector::Measure(GetLumaPlaneRecord(frame), percentile, sparse, window);
}

int PavoFrameQualityNv21BorderImpl(const CNV21Image& frame, int percentile, int sparse, int borderPercent)
{
	return PavoFrameQualityImpl(GetLumaPlaneRecord(frame), percentile, sparse, borderPercent);
}

} // namespace Image_PAVO4

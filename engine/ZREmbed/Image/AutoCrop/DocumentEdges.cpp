#include "DocumentEdges.h"

#include "FastMedianFilter.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Image_PAVO4 {

// Photos at least this long on their longer side get their corners refined at full resolution.
const int CornerAdjustmentMinSide = 1200;

namespace {

// One line of `a` values (`sourceStep` bytes apart) averaged over areas into `n` values (`targetStep` apart),
// in 16.16 fixed point; n <= a.
void resampleLine(const unsigned char* source, long long sourceStep, int a, unsigned char* target, long long targetStep,
				  int n)
{
	const long long step = static_cast<long long>(a) * 65536 / n;
	const long long gain = static_cast<long long>(n) * 65536 / a;
	long long s = 0;
	for (int j = 0; j < n; j++, s += step) {
		const long long e = s + step;
		const long long first = s >> 16;
		const long long last = e >> 16;
		long long sum = (source[first * sourceStep] * (65536 - (s & 65535))) >> 16;
		for (long long i = first + 1; i < last; i++) {
			sum += source[i * sourceStep];
		}
		if (last < a) {
			sum += (source[last * sourceStep] * (e & 65535)) >> 16;
		}
		target[j * targetStep] = static_cast<unsigned char>(std::min<long long>(255, (sum * gain) >> 16));
	}
}

void checkResampleSizes(int width, int height, int targetWidth, int targetHeight)
{
	if (targetWidth < 1 || targetHeight < 1 || targetWidth > width || targetHeight > height) {
		ZObj::GenerateInternalError(0, L"AutoCrop", L"resampling only reduces sizes", __FILE__, __LINE__, 0);
	}
}

} // namespace

void DownscaleGray(const unsigned char* source, int width, int height, int sourceStride, unsigned char* target,
				   int targetWidth, int targetHeight, int targetStride)
{
	checkResampleSizes(width, height, targetWidth, targetHeight);
	std::vector<unsigned char> scratch(static_cast<size_t>(targetWidth) * height);
	for (int y = 0; y < height; y++) {
		resampleLine(source + static_cast<long long>(y) * sourceStride, 1, width,
					 scratch.data() + static_cast<size_t>(y) * targetWidth, 1, targetWidth);
	}
	for (int x = 0; x < targetWidth; x++) {
		resampleLine(scratch.data() + x, targetWidth, height, target + x, targetStride, targetHeight);
	}
}

void DownscaleColor(const unsigned char* source, int bytesPerPixel, int width, int height, int sourceStride,
					unsigned char* targetBgr, unsigned char* targetGray, int targetWidth, int targetHeight,
					int targetBgrStride, int* histRed, int* histGreen, int* histBlue, int* histGray)
{
	checkResampleSizes(width, height, targetWidth, targetHeight);
	const int scratchStride = (3 * targetWidth + 3) / 4 * 4;
	std::vector<unsigned char> scratch(static_cast<size_t>(scratchStride) * height);
	for (int y = 0; y < height; y++) {
		for (int c = 0; c < 3; c++) {
			resampleLine(source + static_cast<long long>(y) * sourceStride + c, bytesPerPixel, width,
						 scratch.data() + static_cast<size_t>(y) * scratchStride + c, 3, targetWidth);
		}
	}
	for (int x = 0; x < targetWidth; x++) {
		for (int c = 0; c < 3; c++) {
			resampleLine(scratch.data() + 3 * x + c, scratchStride, height, targetBgr + 3 * x + c, targetBgrStride,
						 targetHeight);
		}
	}
	for (int y = 0; y < targetHeight; y++) {
		const unsigned char* bgr = targetBgr + static_cast<size_t>(y) * targetBgrStride;
		unsigned char* grey = targetGray + static_cast<size_t>(y) * targetWidth;
		for (int x = 0; x < targetWidth; x++, bgr += 3) {
			grey[x] = static_cast<unsigned char>((29 * bgr[0] + 150 * bgr[1] + 77 * bgr[2]) >> 8);
			if (histGray != nullptr) {
				histBlue[bgr[0]]++;
				histGreen[bgr[1]]++;
				histRed[bgr[2]]++;
				histGray[grey[x]]++;
			}
		}
	}
}

int HistogramVariance(const int* histogram)
{
	long long n = 0;
	long long s1 = 0;
	long long s2 = 0;
	for (int i = 0; i < 256; i++) {
		n += histogram[i];
		s1 += static_cast<long long>(i) * histogram[i];
		s2 += static_cast<long long>(i) * i * histogram[i];
	}
	// An empty histogram has no spread.
	if (n == 0) {
		return 0;
	}
	return static_cast<int>(s2 / n - (s1 * s1) / (n * n));
}

int ChooseContrastChannel(const int* histRed, const int* histGreen, const int* histBlue, const int* histGray,
						  int factor)
{
	const int red = HistogramVariance(histRed);
	const int green = HistogramVariance(histGreen);
	const int blue = HistogramVariance(histBlue);
	const int grey = HistogramVariance(histGray);
	const int g = std::max(green, blue) == green ? green : blue;
	const int m = std::max(g, red);
	if (!(m > factor * factor / 10000.0 * grey)) {
		return 3;
	}
	if (g <= red) {
		return 2;
	}
	return m == green ? 1 : 0;
}

void ScaleQuadrangleToImage(TDocumentQuadrangle& quadrangle, int workingWidth, int workingHeight, int width, int height)
{
	const int offset = (width / workingWidth + height / workingHeight) / 4;
	const int lastX = static_cast<int>(static_cast<long long>(width) * (workingWidth - 1) / workingWidth);
	const int lastY = static_cast<int>(static_cast<long long>(height) * (workingHeight - 1) / workingHeight);
	int* p = quadrangle.Points;
	for (int i = 0; i < 8; i += 2) {
		const int x = static_cast<int>(static_cast<long long>(width) * p[i] / workingWidth);
		const int y = static_cast<int>(static_cast<long long>(height) * p[i + 1] / workingHeight);
		const bool left = i == DQ_TopLeftX || i == DQ_BottomLeftX;
		const bool top = i == DQ_TopLeftX || i == DQ_TopRightX;
		if (left && x == 0) {
			p[i] = 0;
		} else if (!left && x == lastX) {
			p[i] = width - 1;
		} else {
			p[i] = x + offset;
		}
		if (top && y == 0) {
			p[i + 1] = 0;
		} else if (!top && y == lastY) {
			p[i + 1] = height - 1;
		} else {
			p[i + 1] = y + offset;
		}
	}
}

bool IsDocumentQuadrangleValid(const TDocumentQuadrangle& quadrangle)
{
	const int* p = quadrangle.Points;
	return p[DQ_TopLeftX] < p[DQ_TopRightX] && p[DQ_TopLeftY] < p[DQ_BottomLeftY] &&
		   p[DQ_BottomLeftX] < p[DQ_BottomRightX] && p[DQ_TopRightY] < p[DQ_BottomRightY] &&
		   p[DQ_TopLeftX] < p[DQ_BottomRightX] && p[DQ_TopLeftY] < p[DQ_BottomRightY] &&
		   p[DQ_BottomLeftX] < p[DQ_TopRightX] && p[DQ_TopRightY] < p[DQ_BottomLeftY];
}

bool DetectDocumentEdges(const unsigned char* pixels, int bitsPerPixel, int width, int height, int byteWidth,
						 const TDocumentEdgesParams& params, TDocumentQuadrangle& quadrangle)
{
	ZOBJ_ASSERT(pixels != nullptr && width >= 1 && height >= 1 && (bitsPerPixel == 8 || bitsPerPixel == 24));
	ZOBJ_ASSERT(byteWidth >= width * (bitsPerPixel / 8));
	const TDocumentQuadrangle wholePhoto = {{0, 0, width - 1, 0, 0, height - 1, width - 1, height - 1}};

	// Working size. Photos smaller than the working size are searched at their own size, since the
	// resampling only reduces.
	int workingWidth = 0;
	int workingHeight = 0;
	const int workingSize = std::min(params.WorkingSize, std::max(width, height));
	if (width >= height) {
		workingWidth = workingSize;
		workingHeight = static_cast<int>(static_cast<long long>(workingSize) * height / width);
	} else {
		workingHeight = workingSize;
		workingWidth = static_cast<int>(static_cast<long long>(workingSize) * width / height);
	}
	// A working image too small for the median window holds no searchable sheet: the whole photo, not found.
	const int window = 2 * params.MedianRadius + 1;
	if (workingWidth < window || workingHeight < window) {
		quadrangle = wholePhoto;
		return false;
	}

	// Working image, from the colour channel with the most contrast where one stands out.
	std::vector<unsigned char> working(static_cast<size_t>(workingWidth) * workingHeight);
	int channel = 0;
	if (bitsPerPixel == 8) {
		DownscaleGray(pixels, width, height, byteWidth, working.data(), workingWidth, workingHeight, workingWidth);
	} else {
		const int colourStride = (3 * workingWidth + 3) / 4 * 4;
		std::vector<unsigned char> colour(static_cast<size_t>(colourStride) * workingHeight);
		int histRed[256] = {};
		int histGreen[256] = {};
		int histBlue[256] = {};
		int histGray[256] = {};
		DownscaleColor(pixels, bitsPerPixel / 8, width, height, byteWidth, colour.data(), working.data(), workingWidth,
					   workingHeight, colourStride, histRed, histGreen, histBlue, histGray);
		channel = ChooseContrastChannel(histRed, histGreen, histBlue, histGray, params.ChannelContrastFactor);
		if (channel < 3) {
			for (int y = 0; y < workingHeight; y++) {
				for (int x = 0; x < workingWidth; x++) {
					working[static_cast<size_t>(y) * workingWidth + x] =
						colour[static_cast<size_t>(y) * colourStride + 3 * x + channel];
				}
			}
		}
	}

	// Smoothing.
	for (int pass = 0; pass < params.MedianPasses; pass++) {
		ApplyMedianFilter(working.data(), workingWidth, workingHeight, params.MedianRadius);
	}

	// 4 to 6. Side lines of the edge map of the smoothed image, intersected into corners.
	TDocumentQuadrangle corners = {
		{0, 0, workingWidth - 1, 0, 0, workingHeight - 1, workingWidth - 1, workingHeight - 1}};
	const std::vector<unsigned char> smoothed = working;
	BuildEdgeMap(working.data(), workingWidth, workingHeight, params.EdgeMagnitudeThreshold,
				 params.EdgeSupportThreshold);
	FindDocumentSides(working.data(), workingWidth, workingHeight, corners);

	// Both checks always run.
	bool found = CheckSideContrast(smoothed.data(), workingWidth, workingHeight, corners, params.SideContrastPercent,
								   params.SideSearchBand, params.SideSnapPercent, params.SideAcceptPercent);
	if (CheckQuadrangleGeometry(corners, workingWidth, workingHeight, params.MinSideRatioPercent, params.MinAreaPercent,
								params.MaxCentreOffsetPercent, params.MaxAngleDifference) != 0) {
		found = false;
	}

	// Back to the photo.
	ScaleQuadrangleToImage(corners, workingWidth, workingHeight, width, height);

	// Sharper corners for large photos.
	if (found && std::max(width, height) >= CornerAdjustmentMinSide) {
		const int halfSize = params.CornerPatchTenths * width / (10 * workingWidth);
		AdjustCorners(corners, pixels, bitsPerPixel, width, height, byteWidth, channel, halfSize,
					  params.CornerFilterRadius, params.CornerScoreThreshold);
	}

	// The corners found, or the fallback ones.
	quadrangle = corners;
	return found;
}

bool DetectDocumentEdgesWithDefaults(const CZeltImage& image, TDocumentQuadrangle& quadrangle)
{
	return DetectDocumentEdges(static_cast<const unsigned char*>(image.Image), image.BitsPerPixel, image.ImageWidth,
							   image.ImageHeight, image.ImageByteWidth, DefaultDocumentEdgesParams, quadrangle);
}

} // namespace Image_PAVO4

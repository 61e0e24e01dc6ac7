#include "GrayImageDownscaler.h"

#include <ZREmbed/Image/LocalContrast/LocalContrast.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace PAVO4 {

namespace {

// Target long sides of the working image.
const int SmallTarget = 640;
const int LargeTarget = 1000;

const unsigned char* row(const CZeltImage& image, int y)
{
	return static_cast<const unsigned char*>(image.Image) + static_cast<std::ptrdiff_t>(y) * image.ImageByteWidth;
}

void checkRecord(const CZeltImage& image)
{
	ZOBJ_ASSERT(image.ImageWidth > 0 && image.ImageHeight > 0 && image.Image != nullptr);
	ZOBJ_ASSERT(static_cast<long long>(image.ImageByteWidth) * 8 >=
				static_cast<long long>(image.ImageWidth) * image.BitsPerPixel);
}

} // namespace

ZObj::CPtr<Image_PAVO4::CMemoryImage> ConvertColorToGray(const CZeltImage& image)
{
	ZOBJ_ASSERT(image.BitsPerPixel == 24);
	checkRecord(image);
	ZObj::CPtr<Image_PAVO4::CMemoryImage> gray(
		new Image_PAVO4::CMemoryImage(image.ImageWidth, image.ImageHeight, 8, image.Resolution));
	const CZeltImage& target = *gray->GetConstZeltImage();
	for (int y = 0; y < image.ImageHeight; y++) {
		const unsigned char* source = row(image, y);
		unsigned char* output = const_cast<unsigned char*>(row(target, y));
		// The weights sum to 256: no division.
		for (int x = 0; x < image.ImageWidth; x++, source += 3) {
			output[x] = static_cast<unsigned char>((29 * source[0] + 150 * source[1] + 77 * source[2]) >> 8);
		}
	}
	return gray;
}

ZObj::CPtr<Image_PAVO4::CMemoryImage> DownscaleGrayImage(const CZeltImage& image, int k)
{
	ZOBJ_ASSERT(image.BitsPerPixel == 8 && k >= 2);
	checkRecord(image);
	const int width = std::max(1, image.ImageWidth / k);
	const int height = std::max(1, image.ImageHeight / k);
	ZObj::CPtr<Image_PAVO4::CMemoryImage> result(new Image_PAVO4::CMemoryImage(width, height, 8, image.Resolution / k));
	const CZeltImage& target = *result->GetConstZeltImage();
	// An image smaller than one block averages the part it has.
	const int blockWidth = std::min(k, image.ImageWidth);
	const int blockHeight = std::min(k, image.ImageHeight);
	const int count = blockWidth * blockHeight;
	ZObj::CArray<int> sums;
	sums.SetSize(width);
	for (int Y = 0; Y < height; Y++) {
		std::fill(sums.begin(), sums.end(), 0);
		for (int y = Y * k; y < Y * k + blockHeight; y++) {
			const unsigned char* source = row(image, y);
			for (int X = 0; X < width; X++) {
				int sum = 0;
				for (int x = X * k; x < X * k + blockWidth; x++) {
					sum += source[x];
				}
				sums[X] += sum;
			}
		}
		unsigned char* output = const_cast<unsigned char*>(row(target, Y));
		for (int X = 0; X < width; X++) {
			output[X] = static_cast<unsigned char>((sums[X] + count / 2) / count);
		}
	}
	return result;
}

void CGrayImageDownscaler::Downscale(CDownscaledImage& result, const CZeltImage* image, bool largeTarget, int flags)
{
	// 1. No copies yet.
	result.GrayCopy = nullptr;
	result.DownscaledCopy = nullptr;
	result.ContrastCopy = nullptr;
	ZOBJ_ASSERT(image != nullptr);
	// 2. Grey.
	const CZeltImage* working = image;
	if (image->BitsPerPixel == 24) {
		ZObj::CPtr<Image_PAVO4::CMemoryImage> gray = ConvertColorToGray(*image);
		working = gray->GetConstZeltImage();
		result.GrayCopy = gray.Ptr();
	} else {
		ZOBJ_ASSERT(image->BitsPerPixel == 8);
	}
	// 3. Shrink by the rounded ratio of the long side to the target.
	int factor = 1;
	if ((flags & FindTextKeepFullSize) == 0) {
		const int divisor = largeTarget ? LargeTarget : SmallTarget;
		const long long longSide = std::max(working->ImageWidth, working->ImageHeight);
		factor = static_cast<int>((longSide + divisor / 2) / divisor);
		if (factor >= 2) {
			ZObj::CPtr<Image_PAVO4::CMemoryImage> small = DownscaleGrayImage(*working, factor);
			working = small->GetConstZeltImage();
			result.DownscaledCopy = small.Ptr();
		}
	}
	// 4. The working record and factor.
	result.Image = working;
	result.Factor = factor;
	// 5. Local contrast.
	if ((flags & FindTextEnhanceContrast) != 0) {
		Image_PAVO4::CLocalContrastParams params;
		params.SetMaxRadius(80);
		params.SetTargetRange(400);
		params.SetBackgroundLevel(255);
		params.SetKneeBase(110);
		params.SetKneeNoiseFactor(110);
		result.ContrastCopy = Image_PAVO4::EnhanceLocalContrast(Image_PAVO4::CreateImageOverZeltImage(working), params);
		result.Image = result.ContrastCopy->GetConstZeltImage();
	}
}

} // namespace PAVO4

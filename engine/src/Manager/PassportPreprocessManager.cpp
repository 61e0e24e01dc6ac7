#include "PassportPreprocessManager.h"

#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Image/LocalContrast/LocalContrast.h>
#include <ZREmbed/Image/Manager/OutputImages.h>
#include <ZREmbed/Image/MotionEstimation/LaplacianPyramid.h>
#include <ZREmbed/Image/TextureDetector/TextureDetector.h>
#include <ZREmbed/Image/UnsharpMask/UnsharpMask.h>

#include <ZObj/Exceptions.h>

namespace PAVO4 {

namespace {

// Sharpening of the enhanced page: blur radius, strength in percent, and the largest lightening step.
const int SharpenRadius = 3;
const int SharpenAmount = 200;
const int SharpenThreshold = 15;

} // namespace

void PreprocessPassportImage(const CZeltImage* image, CZeltImage** result, bool textureStep)
{
	// 1. The export checked these already; a direct caller gets the internal error.
	ZOBJ_ASSERT(image != nullptr && image->BitsPerPixel >= 2 && result != nullptr);
	ZOBJ_ASSERT(image->Image != nullptr && image->ImageWidth > 0 && image->ImageHeight > 0);
	const int step = image->BitsPerPixel / 8;
	ZOBJ_ASSERT(image->ImageByteWidth >= static_cast<long long>(image->ImageWidth) * (step > 0 ? step : 1));
	// 2. Grey copy, rows packed.
	const long long bytes = static_cast<long long>(image->ImageWidth) * image->ImageHeight;
	if (bytes > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	Image_PAVO4::CByteArray pixels;
	pixels.SetSize(static_cast<int>(bytes));
	for (int y = 0; y < image->ImageHeight; y++) {
		const unsigned char* in =
			static_cast<const unsigned char*>(image->Image) + static_cast<long long>(y) * image->ImageByteWidth;
		unsigned char* out = pixels.GetPtr() + static_cast<long long>(y) * image->ImageWidth;
		if (image->BitsPerPixel < 16) {
			for (int x = 0; x < image->ImageWidth; x++) {
				out[x] = in[x];
			}
		} else {
			for (int x = 0; x < image->ImageWidth; x++, in += step) {
				out[x] = static_cast<unsigned char>((29 * in[0] + 150 * in[1] + 77 * in[2]) >> 8);
			}
		}
	}
	CZeltImage grey{image->ImageWidth, image->ImageHeight, image->ImageWidth, 8, image->Resolution, pixels.GetPtr()};
	// 3. An image that owns its pixels.
	ZObj::CPtr<Image_PAVO4::IImage> current =
		Image_PAVO4::CloneGrayImage(Image_PAVO4::CreateImageOverZeltImage(&grey), false);
	pixels.FreeBuffer();
	if (textureStep) {
		current = Image_PAVO4::DetectTexture(current);
	}
	// 4, 5. Contrast, then sharpening.
	current = Image_PAVO4::EnhanceLocalContrast(current, Image_PAVO4::CLocalContrastParams());
	current = Image_PAVO4::ApplyUnsharpMask(current, SharpenRadius, SharpenAmount, SharpenThreshold);
	// 6. Out through a result buffer.
	COutputBufferHolder holder;
	COutputZeltImage(*current->GetConstZeltImage()).Export(holder);
	*result = static_cast<CZeltImage*>(holder.Detach());
}

} // namespace PAVO4

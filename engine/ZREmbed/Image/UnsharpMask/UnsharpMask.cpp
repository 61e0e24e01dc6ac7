#include "UnsharpMask.h"

#include <ZREmbed/Image/LocalContrast/BoxSmoothFilter.h>
#include <ZREmbed/Image/MotionEstimation/LaplacianPyramid.h>

#include <ZObj/Exceptions.h>

namespace Image_PAVO4 {

namespace {

const int MinimumAmount = 110;

} // namespace

ZObj::CPtr<IImage> ApplyUnsharpMask(const ZObj::CPtr<IImage>& image, int radius, int amount, int threshold)
{
	ZOBJ_ASSERT(image.Ptr() != nullptr && amount >= MinimumAmount);
	if (image->GetColorType() == ICT_RGB) {
		return image;
	}
	// Differences -255 .. 255 to their contribution; only the signed difference is compared.
	int contribution[511];
	for (int d = -255; d <= 255; d++) {
		const long long e = d > threshold ? 0 : d;
		contribution[d + 255] = static_cast<int>(e * amount / 100);
	}
	CBoxSmoothFilter blur(2 * radius + 1, 2 * radius + 1);
	ZObj::CPtr<IImage> blurred = blur.Apply(image);
	ZObj::CPtr<IImage> output = CloneGrayImage(image, false);
	const CZeltImage& in = *image->GetConstZeltImage();
	const CZeltImage& soft = *blurred->GetConstZeltImage();
	CZeltImage& out = *output->GetZeltImage();
	for (int y = 0; y < in.ImageHeight; y++) {
		const unsigned char* p =
			static_cast<const unsigned char*>(in.Image) + static_cast<long long>(y) * in.ImageByteWidth;
		const unsigned char* b =
			static_cast<const unsigned char*>(soft.Image) + static_cast<long long>(y) * soft.ImageByteWidth;
		unsigned char* o = static_cast<unsigned char*>(out.Image) + static_cast<long long>(y) * out.ImageByteWidth;
		for (int x = 0; x < in.ImageWidth; x++) {
			const int v = p[x] + contribution[p[x] - b[x] + 255];
			o[x] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
		}
	}
	return output;
}

} // namespace Image_PAVO4

#include "TextureDetector.h"

#include <ZREmbed/Image/LocalContrast/BoxSmoothFilter.h>
#include <ZREmbed/Image/LocalContrast/MinMaxFilter.h>
#include <ZREmbed/Image/MotionEstimation/LaplacianPyramid.h>

#include <ZObj/Exceptions.h>

namespace Image_PAVO4 {

namespace {

const int MeanWindow = 21;
const int PeakRadius = 7;

const unsigned char* rowOf(const IImage& image, int y)
{
	const CZeltImage& record = *image.GetConstZeltImage();
	return static_cast<const unsigned char*>(record.Image) + static_cast<long long>(y) * record.ImageByteWidth;
}

} // namespace

ZObj::CPtr<IImage> DetectTexture(const ZObj::CPtr<IImage>& image)
{
	ZOBJ_ASSERT(image.Ptr() != nullptr && image->GetColorType() == ICT_Gray);
	CBoxSmoothFilter box(MeanWindow, MeanWindow);
	ZObj::CPtr<IImage> deviation = box.LocalDeviationImage(image);
	ZObj::CPtr<IImage> mean = box.Apply(image);
	CMinMaxFilter maximum(PeakRadius);
	ZObj::CPtr<IImage> peak = CloneGrayImage(deviation, false);
	maximum.ApplyMax(peak);
	return ReplaceTextureByMean(peak, image, deviation, mean);
}

ZObj::CPtr<IImage> ReplaceTextureByMean(const ZObj::CPtr<IImage>& peak, const ZObj::CPtr<IImage>& image,
										const ZObj::CPtr<IImage>& deviation, const ZObj::CPtr<IImage>& mean)
{
	const CZeltImage& info = *deviation->GetConstZeltImage();
	const int w = info.ImageWidth;
	const int h = info.ImageHeight;
	const int x20 = static_cast<int>(0.2 * w);
	const int x50 = static_cast<int>(0.5 * w);
	const int x80 = static_cast<int>(0.8 * w);
	const int y10 = static_cast<int>(0.1 * h);
	const int y50 = static_cast<int>(0.5 * h);
	const int y90 = static_cast<int>(0.9 * h);
	const int thresholds[4] = {
		GetBrightGrayLevel(deviation, x20, y10, x50, y50),
		GetBrightGrayLevel(deviation, x50, y10, x80, y50),
		GetBrightGrayLevel(deviation, x20, y50, x50, y90),
		GetBrightGrayLevel(deviation, x50, y50, x80, y90),
	};
	ZObj::CPtr<IImage> output = CloneGrayImage(image, false);
	CZeltImage& out = *output->GetZeltImage();
	for (int y = 0; y < h; y++) {
		const unsigned char* p = rowOf(*peak, y);
		const unsigned char* m = rowOf(*mean, y);
		unsigned char* o = static_cast<unsigned char*>(out.Image) + static_cast<long long>(y) * out.ImageByteWidth;
		for (int x = 0; x < w; x++) {
			const int t = thresholds[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
			if (p[x] < t) {
				o[x] = m[x];
			}
		}
	}
	return output;
}

} // namespace Image_PAVO4

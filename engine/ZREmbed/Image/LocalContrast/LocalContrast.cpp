#include "LocalContrast.h"

#include "BoxSmoothFilter.h"
#include "MinMaxFilter.h"

#include <ZREmbed/Image/MotionEstimation/LaplacianPyramid.h>

#include <ZObj/Exceptions.h>

namespace Image_PAVO4 {

namespace {

// Images smaller than this in either side (or than twice the radius) are returned as they are.
const int SizeGuard = 50;

void invert(IImage& image)
{
	CZeltImage& record = *image.GetZeltImage();
	for (int y = 0; y < record.ImageHeight; y++) {
		unsigned char* row =
			static_cast<unsigned char*>(record.Image) + static_cast<long long>(y) * record.ImageByteWidth;
		for (int x = 0; x < record.ImageWidth; x++) {
			row[x] = static_cast<unsigned char>(255 - row[x]);
		}
	}
}

const unsigned char* rowOf(const IImage& image, int y)
{
	const CZeltImage& record = *image.GetConstZeltImage();
	return static_cast<const unsigned char*>(record.Image) + static_cast<long long>(y) * record.ImageByteWidth;
}

} // namespace

void BuildContrastGains(int knee, int target, int* gains)
{
	for (int i = 0; i < 256; i++) {
		long long f = 0;
		if (i < knee) {
			f = (static_cast<long long>(i) * ((static_cast<long long>(i) * target) / knee + (knee - i))) / knee;
		} else if (i < target) {
			f = target;
		} else {
			f = i;
		}
		gains[i] = static_cast<int>((f * 256) / (i > 1 ? i : 1));
	}
}

ZObj::CPtr<IImage> EnhanceLocalContrast(const ZObj::CPtr<IImage>& image, const CLocalContrastParams& params)
{
	ZOBJ_ASSERT(image.Ptr() != nullptr);
	if (image->GetColorType() == ICT_RGB) {
		return image;
	}
	const CZeltImage& record = *image->GetConstZeltImage();
	const int width = record.ImageWidth;
	const int height = record.ImageHeight;
	const long long twice = 2LL * params.GetMaxRadius();
	const long long limit = twice < SizeGuard ? twice : SizeGuard;
	if (width < limit || height < limit) {
		return image;
	}
	ZObj::CPtr<IImage> working = CloneGrayImage(image, false);
	invert(*working);
	int r = params.GetMaxRadius();
	const int smaller = (width < height ? width : height) / 2 - 1;
	r = smaller < r ? smaller : r;
	r = r < 1 ? 1 : r;
	ZObj::CPtr<IImage> maxima = CloneGrayImage(working, false);
	ZObj::CPtr<IImage> minima = CloneGrayImage(working, false);
	CMinMaxFilter extrema(r);
	extrema.ApplyMax(maxima);
	extrema.ApplyMin(minima);
	CBoxSmoothFilter smoothing(2 * r + 1, 2 * r + 1);
	ZObj::CPtr<IImage> smoothedMax = smoothing.Apply(maxima);
	ZObj::CPtr<IImage> smoothedMin = smoothing.Apply(minima);
	CBoxSmoothFilter meanFilter(2 * r + 1, 2 * r + 1);
	ZObj::CPtr<IImage> smoothedMean = meanFilter.Apply(working);
	double noise = 0;
	meanFilter.EstimateNoise(working, noise);
	ZObj::CPtr<IImage> result = ApplyContrastGain(working, smoothedMax, smoothedMin, smoothedMean, params, noise);
	invert(*result);
	return result;
}

ZObj::CPtr<IImage> ApplyContrastGain(const ZObj::CPtr<IImage>& working, const ZObj::CPtr<IImage>& smoothedMax,
									 const ZObj::CPtr<IImage>& smoothedMin, const ZObj::CPtr<IImage>& smoothedMean,
									 const CLocalContrastParams& params, double noise)
{
	const long long knee = static_cast<long long>(params.GetKneeBase() + params.GetKneeNoiseFactor() * noise / 10.0);
	const int target = params.GetTargetRange();
	int gains[256];
	if (knee > 0) {
		BuildContrastGains(knee > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(knee), target, gains);
	} else {
		// No knee: the curve is the target below it and the range itself above.
		for (int i = 0; i < 256; i++) {
			const long long f = i < target ? target : i;
			gains[i] = static_cast<int>((f * 256) / (i > 1 ? i : 1));
		}
	}
	ZObj::CPtr<IImage> output = CloneGrayImage(working, false);
	const int weight = params.GetBackgroundWeight();
	const long long lift = static_cast<long long>(weight) * params.GetBackgroundLevel() + weight / 2;
	CZeltImage& out = *output->GetZeltImage();
	for (int y = 0; y < out.ImageHeight; y++) {
		const unsigned char* wRow = rowOf(*working, y);
		const unsigned char* sRow = rowOf(*smoothedMean, y);
		const unsigned char* maxRow = rowOf(*smoothedMax, y);
		const unsigned char* minRow = rowOf(*smoothedMin, y);
		unsigned char* o = static_cast<unsigned char*>(out.Image) + static_cast<long long>(y) * out.ImageByteWidth;
		for (int x = 0; x < out.ImageWidth; x++) {
			const int a = 255 - wRow[x];
			const int m = 255 - sRow[x];
			if (a >= m) {
				o[x] = wRow[x];
				continue;
			}
			const int range = maxRow[x] - minRow[x];
			const long long sum = static_cast<long long>(a - m) * gains[range < 0 ? 0 : range] +
								  static_cast<long long>(m) * (256 - weight) + lift;
			// An arithmetic shift: towards minus infinity.
			long long v = sum >= 0 ? sum >> 8 : -((-sum + 255) >> 8);
			v = v < a ? v : a;
			const long long result = 255 - v;
			o[x] = static_cast<unsigned char>(result < 0 ? 0 : (result > 255 ? 255 : result));
		}
	}
	return output;
}

} // namespace Image_PAVO4

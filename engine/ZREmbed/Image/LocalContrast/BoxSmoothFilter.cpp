#include "BoxSmoothFilter.h"

#include <ZREmbed/Image/MotionEstimation/LaplacianPyramid.h>

#include <ZObj/Exceptions.h>

#include <cmath>

namespace Image_PAVO4 {

namespace {

const int DeviationHalf = CBoxSmoothFilter::DeviationWindow / 2;
const int DeviationArea = CBoxSmoothFilter::DeviationWindow * CBoxSmoothFilter::DeviationWindow;
// Windows of middle brightness (means 52 up to below 204) give the noise figure.
const int NoiseSumLow = 22932;
const int NoiseSumRange = 67032;
const long long NoNoiseWindow = 2147483647;

const CZeltImage& greyRecord(const ZObj::CPtr<IImage>& image)
{
	ZOBJ_ASSERT(image.Ptr() != nullptr && image->GetColorType() == ICT_Gray);
	return *image->GetConstZeltImage();
}

// Window sums of `source` (and of its squares when `squares` is given) with replicated borders.
void windowSums(const CZeltImage& source, int rx, int ry, ZObj::CArray<int>& sums, ZObj::CArray<int>* squares)
{
	const int w = source.ImageWidth;
	const int h = source.ImageHeight;
	const long long count = static_cast<long long>(w) * h;
	if (count > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	ZObj::CArray<int> rowSums;
	ZObj::CArray<int> rowSquares;
	rowSums.SetSize(static_cast<int>(count));
	if (squares != nullptr) {
		rowSquares.SetSize(static_cast<int>(count));
	}
	for (int y = 0; y < h; y++) {
		const unsigned char* p =
			static_cast<const unsigned char*>(source.Image) + static_cast<long long>(y) * source.ImageByteWidth;
		int* out = rowSums.GetPtr() + static_cast<long long>(y) * w;
		int* outSquares = squares != nullptr ? rowSquares.GetPtr() + static_cast<long long>(y) * w : nullptr;
		int s = 0;
		int q = 0;
		for (int j = -rx; j <= rx; j++) {
			const int v = p[j < 0 ? 0 : (j >= w ? w - 1 : j)];
			s += v;
			q += v * v;
		}
		for (int x = 0; x < w; x++) {
			out[x] = s;
			if (outSquares != nullptr) {
				outSquares[x] = q;
			}
			const int entering = p[x + rx + 1 < w ? x + rx + 1 : w - 1];
			const int leaving = p[x - rx > 0 ? x - rx : 0];
			s += entering - leaving;
			q += entering * entering - leaving * leaving;
		}
	}
	sums.SetSize(static_cast<int>(count));
	if (squares != nullptr) {
		squares->SetSize(static_cast<int>(count));
	}
	for (int x = 0; x < w; x++) {
		int s = 0;
		int q = 0;
		for (int j = -ry; j <= ry; j++) {
			const long long at = static_cast<long long>(j < 0 ? 0 : (j >= h ? h - 1 : j)) * w + x;
			s += rowSums[at];
			q += squares != nullptr ? rowSquares[at] : 0;
		}
		for (int y = 0; y < h; y++) {
			const long long at = static_cast<long long>(y) * w + x;
			sums[at] = s;
			if (squares != nullptr) {
				(*squares)[at] = q;
			}
			const long long entering = static_cast<long long>(y + ry + 1 < h ? y + ry + 1 : h - 1) * w + x;
			const long long leaving = static_cast<long long>(y - ry > 0 ? y - ry : 0) * w + x;
			s += rowSums[entering] - rowSums[leaving];
			if (squares != nullptr) {
				q += rowSquares[entering] - rowSquares[leaving];
			}
		}
	}
}

} // namespace

CBoxSmoothFilter::CBoxSmoothFilter(int windowWidth, int windowHeight) : width(0), height(0)
{
	ZOBJ_ASSERT(windowWidth >= 3 && windowHeight >= 3 && windowWidth % 2 == 1 && windowHeight % 2 == 1);
	halfWidth = windowWidth / 2;
	halfHeight = windowHeight / 2;
	windowArea = windowWidth * windowHeight;
}

ZObj::CPtr<IImage> CBoxSmoothFilter::Apply(const ZObj::CPtr<IImage>& image)
{
	greyRecord(image);
	ZObj::CPtr<IImage> copy = CloneGrayImage(image, false);
	SmoothInPlace(copy);
	return copy;
}

void CBoxSmoothFilter::SmoothInPlace(const ZObj::CPtr<IImage>& image)
{
	const CZeltImage& record = greyRecord(image);
	width = record.ImageWidth;
	height = record.ImageHeight;
	ZOBJ_ASSERT(2 * halfWidth < width && 2 * halfHeight < height);
	image->GetGrayWriter();
	ZObj::CArray<int> sums;
	windowSums(record, halfWidth, halfHeight, sums, nullptr);
	CZeltImage& target = *image->GetZeltImage();
	for (int y = 0; y < height; y++) {
		unsigned char* out =
			static_cast<unsigned char*>(target.Image) + static_cast<long long>(y) * target.ImageByteWidth;
		const int* s = sums.GetPtr() + static_cast<long long>(y) * width;
		for (int x = 0; x < width; x++) {
			out[x] = static_cast<unsigned char>((s[x] + windowArea / 2) / windowArea);
		}
	}
}

void CBoxSmoothFilter::windowVariances(const ZObj::CPtr<IImage>& image, ZObj::CArray<long long>& variances,
									   ZObj::CArray<int>& sums)
{
	const CZeltImage& record = greyRecord(image);
	width = record.ImageWidth;
	height = record.ImageHeight;
	ZOBJ_ASSERT(width >= DeviationWindow && height >= DeviationWindow);
	ZObj::CArray<int> squares;
	windowSums(record, DeviationHalf, DeviationHalf, sums, &squares);
	variances.SetSize(sums.Size());
	for (int i = 0; i < sums.Size(); i++) {
		const long long s = sums[i];
		variances[i] = squares[i] - s * (s / DeviationArea);
	}
}

void CBoxSmoothFilter::EstimateNoise(const ZObj::CPtr<IImage>& image, double& noise)
{
	ZObj::CArray<long long> variances;
	ZObj::CArray<int> sums;
	windowVariances(image, variances, sums);
	long long smallest = NoNoiseWindow;
	for (int i = 0; i < sums.Size(); i++) {
		const unsigned int offset = static_cast<unsigned int>(sums[i] - NoiseSumLow);
		if (offset < static_cast<unsigned int>(NoiseSumRange) && variances[i] < smallest) {
			smallest = variances[i];
		}
	}
	const double v = smallest / static_cast<double>(DeviationArea);
	noise = std::sqrt(v > 0 ? v : 0.0);
}

ZObj::CPtr<IImage> CBoxSmoothFilter::LocalDeviationImage(const ZObj::CPtr<IImage>& image)
{
	ZObj::CArray<long long> variances;
	ZObj::CArray<int> sums;
	windowVariances(image, variances, sums);
	ZObj::CArray<double> deviations;
	deviations.SetSize(variances.Size());
	double smallest = 2147483647.0;
	double largest = -1.0;
	for (int i = 0; i < variances.Size(); i++) {
		const double v = variances[i] / static_cast<double>(DeviationArea);
		const double d = std::sqrt(v > 0 ? v : 0.0);
		deviations[i] = d;
		smallest = d < smallest ? d : smallest;
		largest = d > largest ? d : largest;
	}
	ZObj::CPtr<IImage> output = CloneGrayImage(image, false);
	CZeltImage& target = *output->GetZeltImage();
	for (int y = 0; y < height; y++) {
		unsigned char* out =
			static_cast<unsigned char*>(target.Image) + static_cast<long long>(y) * target.ImageByteWidth;
		for (int x = 0; x < width; x++) {
			int value = 0;
			if (largest > smallest) {
				const double stretched = (deviations[y * width + x] - smallest) * 255 / (largest - smallest);
				value = stretched < 0 ? 0 : (stretched > 255 ? 255 : static_cast<int>(stretched));
			}
			out[x] = static_cast<unsigned char>(value);
		}
	}
	return output;
}

} // namespace Image_PAVO4

// Histogram, colour and array helpers of the colour filters.

#include "../FilterColorCommon.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Image {

namespace {

const char* const FilterSource = "Image/Libraries/Algorithms/src/FilterColorCommon";
const int Bins = 256;
const double HueThird = 85.33333333333333;
// A bin holding less than this share of the histogram is negligible.
const double NegligibleShare = 0.0001953125;

int truncClamp(double value)
{
	return static_cast<int>(std::min(255.0, std::max(0.0, value)));
}

double hueChannel(double m1, double m2, double t)
{
	if (t < 42.5) {
		return ((m2 - m1) * t + 21.25) / 42.5 + m1;
	}
	if (t < 128) {
		return m2;
	}
	if (t < 170) {
		return ((m2 - m1) * (170 - t) + 21.25) / 42.5 + m1;
	}
	return m1;
}

template <class TCondition> int scanForward(const int* values, int from, int to, TCondition meets)
{
	int i = from;
	while (i < to && meets(values[i])) {
		i++;
	}
	return i;
}

template <class TCondition> int scanBackward(const int* values, int low, int high, TCondition meets)
{
	int i = high;
	while (i > low && meets(values[i - 1])) {
		i--;
	}
	return i - 1;
}

template <class TCondition> int stepScanForward(const int* values, int from, int to, TCondition meets)
{
	int i = from + 1;
	while (i < to && meets(values[i] - values[i - 1])) {
		i++;
	}
	return i;
}

template <class TCondition> int stepScanBackward(const int* values, int low, int high, TCondition meets)
{
	int i = high - 1;
	while (i > low && meets(values[i] - values[i - 1])) {
		i--;
	}
	return i;
}

} // namespace

int GetFirstNonEmptyBin(const int* histogram)
{
	for (int i = 0; i < Bins; i++) {
		if (histogram[i] != 0) {
			return i;
		}
	}
	return Bins - 1;
}

int GetLastNonEmptyBin(const int* histogram)
{
	for (int i = Bins - 1; i >= 0; i--) {
		if (histogram[i] != 0) {
			return i;
		}
	}
	return 0;
}

int GetHistogramMean(const int* histogram, int total)
{
	if (total == 0) {
		ZObj::GenerateInternalError(0, L"histogram mean of no samples", L"", FilterSource, __LINE__, 0);
	}
	int sum = 0;
	for (int i = 0; i < Bins; i++) {
		sum += i * histogram[i];
	}
	return sum / total;
}

float GetHistogramDeviation(const int* histogram, int mean, int total)
{
	if (total < 2) {
		return 0;
	}
	int sum = 0;
	for (int i = 0; i < Bins; i++) {
		sum += histogram[i] * (i * i - mean * mean);
	}
	return std::sqrt(static_cast<float>(sum) / static_cast<float>(total - 1));
}

int FindWeightedSumForward(const int* values, int from, int to, int target)
{
	int sum = 0;
	for (int a = from; a < to; a++) {
		sum += a * values[a];
		if (sum >= target) {
			return a;
		}
	}
	return std::max(from, to);
}

int FindWeightedSumBackward(const int* values, int low, int high, int target)
{
	if (high <= low) {
		return high - 1;
	}
	int sum = 0;
	for (int a = high - 1; a >= low; a--) {
		sum += a * values[a];
		if (sum >= target) {
			return a;
		}
	}
	return low - 1;
}

bool IsSizeUsable(const ZObj::CSize& size)
{
	return size.cx > 2 && size.cy > 2;
}

int GetPixelLightness(const CRGBColor& pixel)
{
	const int high = std::max({pixel.Blue, pixel.Green, pixel.Red});
	const int low = std::min({pixel.Blue, pixel.Green, pixel.Red});
	return (high + low) / 2;
}

void ConvertBgrToHsl(const CRGBColor& pixel, CHslColor& hsl)
{
	const int b = pixel.Blue;
	const int g = pixel.Green;
	const int r = pixel.Red;
	const int high = std::max({b, g, r});
	const int low = std::min({b, g, r});
	const int s = high + low;
	const int d = high - low;
	const int lightness = s / 2;
	if (d == 0) {
		hsl.Hue = 255;
		hsl.Saturation = 0;
		hsl.Lightness = static_cast<unsigned char>(lightness);
		return;
	}
	const int saturation = s <= 257 ? (255 * d + s / 2) / s : (255 * d + (510 - s) / 2) / (510 - s);
	const double half = s / 2.0;
	const double db = ((high - b) * 255 / 6.0 + half) / d;
	const double dg = ((high - g) * 255 / 6.0 + half) / d;
	const double dr = ((high - r) * 255 / 6.0 + half) / d;
	double hue = 0;
	if (r >= std::max(b, g)) {
		hue = db - dg;
	} else if (g == high) {
		hue = 85 + dr - db;
	} else {
		hue = 170 + dg - dr;
	}
	int h = static_cast<int>(hue);
	if (h < 0) {
		h += 255;
	} else if (h > 255) {
		h -= 255;
	}
	hsl.Hue = static_cast<unsigned char>(h);
	hsl.Saturation = static_cast<unsigned char>(truncClamp(saturation));
	hsl.Lightness = static_cast<unsigned char>(truncClamp(lightness));
}

void ConvertHslToBgr(const CHslColor& hsl, CRGBColor& pixel)
{
	if (hsl.Saturation == 0) {
		pixel.Blue = pixel.Green = pixel.Red = hsl.Lightness;
		return;
	}
	const double l = hsl.Lightness;
	const double s = hsl.Saturation;
	const double m2 = hsl.Lightness <= 128 ? l * (255 + s) / 255 : l + s - l * s / 255;
	const double m1 = 2 * l - m2;
	double tr = hsl.Hue + HueThird;
	if (tr > 255) {
		tr -= 255;
	}
	double tb = hsl.Hue - HueThird;
	if (tb < 0) {
		tb += 255;
	}
	pixel.Red = static_cast<unsigned char>(truncClamp(hueChannel(m1, m2, tr)));
	pixel.Green = static_cast<unsigned char>(truncClamp(hueChannel(m1, m2, hsl.Hue)));
	pixel.Blue = static_cast<unsigned char>(truncClamp(hueChannel(m1, m2, tb)));
}

int GetHalfChroma(const CHslColor& hsl)
{
	const int l = hsl.Lightness < 129 ? hsl.Lightness : 255 - hsl.Lightness;
	return truncClamp(hsl.Saturation * static_cast<double>(l) / 255);
}

CRGBColor RgbToBgr(const CRGBColor& pixel)
{
	CRGBColor result;
	result.Blue = pixel.Red;
	result.Green = pixel.Green;
	result.Red = pixel.Blue;
	return result;
}

CRGBColor BgrToRgb(const CRGBColor& pixel)
{
	return RgbToBgr(pixel);
}

bool IsInValueClass(int value, int valueClass)
{
	switch (valueClass) {
	case 0:
		return value <= 15 || value >= 212;
	case 1:
		return value >= 50 && value <= 140;
	case 2:
		return value >= 120 && value <= 230;
	case 3:
		return value >= 16 && value <= 82;
	default:
		ZObj::GenerateInternalError(0, L"unknown value class", L"", FilterSource, __LINE__, valueClass);
	}
}

void BuildLightnessHistogram(IImage* colorImage, IImage* classImage, IRegion* region, int valueClass, int* histogram)
{
	std::fill(histogram, histogram + Bins, 0);
	if (colorImage == nullptr || classImage == nullptr || region == nullptr) {
		ZObj::GenerateInternalError(0, L"empty pointer", L"", FilterSource, __LINE__, 0);
	}
	ZObj::CPtr<IRGBImageReader> colors = colorImage->GetImageReader<IRGBImageReader>();
	ZObj::CPtr<IRGBImageReader> classes = classImage->GetImageReader<IRGBImageReader>();
	const ZObj::CRect box = region->GetBoundingRect();
	for (int y = box.top; y < box.bottom; y++) {
		const CRleStroke* line = region->GetRLELine(y);
		const CRGBColor* colorRow = colors->GetLine(y);
		const CRGBColor* classRow = classes->GetLine(y);
		for (; !IsRleTerminator(*line); line++) {
			for (int x = line->Start; x < line->End; x++) {
				if (valueClass == 4 || IsInValueClass(classRow[x].Red, valueClass)) {
					histogram[GetPixelLightness(colorRow[x])]++;
				}
			}
		}
		colors->ReleaseLine(y);
		classes->ReleaseLine(y);
	}
	SmoothHistogram(histogram);
}

void SmoothHistogram(int* histogram)
{
	int copy[Bins];
	for (int pass = 0; pass < 5; pass++) {
		std::memcpy(copy, histogram, sizeof(copy));
		SmoothHistogramOnce(copy, histogram);
	}
}

int SmoothHistogramOnce(const int* h, int* target)
{
	target[0] = (2 * h[0] + h[1]) / 3;
	for (int i = 1; i < Bins - 1; i++) {
		target[i] = (h[i - 1] + 2 * h[i] + h[i + 1]) / 4;
	}
	target[Bins - 1] = (h[Bins - 2] + 2 * h[Bins - 1]) / 3;
	return target[Bins - 1];
}

void RemoveNegligibleBins(int* histogram)
{
	int total = 0;
	for (int i = 0; i < Bins; i++) {
		total += histogram[i];
	}
	if (total == 0) {
		return;
	}
	for (int i = 0; i < Bins; i++) {
		double share = static_cast<double>(histogram[i]) / total;
		if (share > 0 && share < NegligibleShare) {
			share = 0;
		}
		histogram[i] = static_cast<int>(share * total);
	}
}

int FindMinimumForward(const int* values, int from, int to)
{
	int best = from;
	for (int i = from + 1; i < to; i++) {
		if (values[i] < values[best]) {
			best = i;
		}
	}
	return best;
}

int FindMaximumForward(const int* values, int from, int to)
{
	int best = from;
	for (int i = from + 1; i < to; i++) {
		if (values[i] > values[best]) {
			best = i;
		}
	}
	return best;
}

int FindMinimumBackward(const int* values, int low, int high)
{
	int best = high - 1;
	for (int i = high - 2; i >= low; i--) {
		if (values[i] < values[best]) {
			best = i;
		}
	}
	return best;
}

int FindMaximumBackward(const int* values, int low, int high)
{
	int best = high - 1;
	for (int i = high - 2; i >= low; i--) {
		if (values[i] > values[best]) {
			best = i;
		}
	}
	return best;
}

#define IMAGE_DEFINE_SCANS(Name, op)                                                                                   \
	int SkipWhile##Name##Forward(const int* values, int from, int to, int v)                                           \
	{                                                                                                                  \
		return scanForward(values, from, to, [v](int value) { return value op v; });                                   \
	}                                                                                                                  \
	int SkipWhile##Name##Backward(const int* values, int low, int high, int v)                                         \
	{                                                                                                                  \
		return scanBackward(values, low, high, [v](int value) { return value op v; });                                 \
	}                                                                                                                  \
	int SkipStepsWhile##Name##Forward(const int* values, int from, int to, int v)                                      \
	{                                                                                                                  \
		return stepScanForward(values, from, to, [v](int step) { return step op v; });                                 \
	}                                                                                                                  \
	int SkipStepsWhile##Name##Backward(const int* values, int low, int high, int v)                                    \
	{                                                                                                                  \
		return stepScanBackward(values, low, high, [v](int step) { return step op v; });                               \
	}
IMAGE_DEFINE_SCANS(Equal, ==)
IMAGE_DEFINE_SCANS(NotEqual, !=)
IMAGE_DEFINE_SCANS(Less, <)
IMAGE_DEFINE_SCANS(Greater, >)
IMAGE_DEFINE_SCANS(LessOrEqual, <=)
IMAGE_DEFINE_SCANS(GreaterOrEqual, >=)
#undef IMAGE_DEFINE_SCANS

} // namespace Image

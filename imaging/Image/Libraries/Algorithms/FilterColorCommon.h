#pragma once
// Histogram statistics, colour conversions and small array searches of the colour filters. Histograms are
// arrays of signed 32-bit counts; the histogram functions assume 256 bins indexed by grey level. Ranges
// are a lower index and an excluded upper index.

#include "AlgorithmsApi.h"

#include <Image/Image.h>
#include <Image/ImageRegion.h>

#include <ZObj/Rect.h>

namespace Image {

// Hue, saturation, lightness on 0..255; hue 255 marks a pixel without hue.
struct CHslColor {
	unsigned char Hue;
	unsigned char Saturation;
	unsigned char Lightness;
};

// Histogram range and statistics.
IMAGEALG_API int GetFirstNonEmptyBin(const int* histogram);
IMAGEALG_API int GetLastNonEmptyBin(const int* histogram);
// total must not be 0.
IMAGEALG_API int GetHistogramMean(const int* histogram, int total);
IMAGEALG_API float GetHistogramDeviation(const int* histogram, int mean, int total);
IMAGEALG_API int FindWeightedSumForward(const int* values, int from, int to, int target);
IMAGEALG_API int FindWeightedSumBackward(const int* values, int low, int high, int target);
IMAGEALG_API bool IsSizeUsable(const ZObj::CSize& size);

// Pixel colour.
IMAGEALG_API int GetPixelLightness(const CRGBColor& pixel);
IMAGEALG_API void ConvertBgrToHsl(const CRGBColor& pixel, CHslColor& hsl);
IMAGEALG_API void ConvertHslToBgr(const CHslColor& hsl, CRGBColor& pixel);
IMAGEALG_API int GetHalfChroma(const CHslColor& hsl);
IMAGEALG_API CRGBColor RgbToBgr(const CRGBColor& pixel);
IMAGEALG_API CRGBColor BgrToRgb(const CRGBColor& pixel);
// Classes 0 (extremes 0..15, 212..255), 1 (50..140), 2 (120..230), 3 (16..82).
IMAGEALG_API bool IsInValueClass(int value, int valueClass);

// Lightness histogram of the region's pixels whose class image byte (red) is of the class (4: every
// pixel), smoothed five times.
IMAGEALG_API void BuildLightnessHistogram(IImage* colorImage, IImage* classImage, IRegion* region, int valueClass,
										  int* histogram);
IMAGEALG_API void SmoothHistogram(int* histogram);
// One (1 2 1) pass from source into target; returns the new last bin.
IMAGEALG_API int SmoothHistogramOnce(const int* source, int* target);
// Shares below 1/5120 of the total become 0.
IMAGEALG_API void RemoveNegligibleBins(int* histogram);

// Extremes in a range: lowest index on ties forwards, highest backwards.
IMAGEALG_API int FindMinimumForward(const int* values, int from, int to);
IMAGEALG_API int FindMaximumForward(const int* values, int from, int to);
IMAGEALG_API int FindMinimumBackward(const int* values, int low, int high);
IMAGEALG_API int FindMaximumBackward(const int* values, int low, int high);

// Scans return the first position, in their direction, at which their condition fails. Value scans test
// values[i]; step scans test values[i] - values[i-1].
#define IMAGE_DECLARE_SCANS(Name)                                                                                      \
	IMAGEALG_API int SkipWhile##Name##Forward(const int* values, int from, int to, int v);                             \
	IMAGEALG_API int SkipWhile##Name##Backward(const int* values, int low, int high, int v);                           \
	IMAGEALG_API int SkipStepsWhile##Name##Forward(const int* values, int from, int to, int v);                        \
	IMAGEALG_API int SkipStepsWhile##Name##Backward(const int* values, int low, int high, int v);
IMAGE_DECLARE_SCANS(Equal)
IMAGE_DECLARE_SCANS(NotEqual)
IMAGE_DECLARE_SCANS(Less)
IMAGE_DECLARE_SCANS(Greater)
IMAGE_DECLARE_SCANS(LessOrEqual)
IMAGE_DECLARE_SCANS(GreaterOrEqual)
#undef IMAGE_DECLARE_SCANS

} // namespace Image

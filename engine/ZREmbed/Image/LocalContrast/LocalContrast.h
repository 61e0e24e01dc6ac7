#pragma once
// Local contrast enhancement of grey images: pixels clearly darker than their neighbourhood are darkened by
// an amount that grows with the local range, through a gain curve whose knee rises with the image's
// noise. Pixels at or above their local mean are left alone; no pixel becomes lighter.

#include <ZREmbed/Image/Toolset/Image.h>

namespace Image_PAVO4 {

class CLocalContrastParams {
public:
	int GetMaxRadius() const { return maxRadius; }
	int SetMaxRadius(int value) { return maxRadius = value; }
	int GetTargetRange() const { return targetRange; }
	int SetTargetRange(int value) { return targetRange = value; }
	int GetBackgroundWeight() const { return backgroundWeight; }
	int SetBackgroundWeight(int value) { return backgroundWeight = value; }
	int GetBackgroundLevel() const { return backgroundLevel; }
	int SetBackgroundLevel(int value) { return backgroundLevel = value; }
	int GetKneeBase() const { return kneeBase; }
	int SetKneeBase(int value) { return kneeBase = value; }
	int GetKneeNoiseFactor() const { return kneeNoiseFactor; }
	int SetKneeNoiseFactor(int value) { return kneeNoiseFactor = value; }

private:
	// Half-window of the extrema and smoothing; also the size guard (images below min(2r, 50) pass).
	int maxRadius = 80;
	// The range a local range at the knee is stretched to.
	int targetRange = 400;
	// How far (in 1/256) the reference level moves from the local mean towards the background level.
	int backgroundWeight = 76;
	int backgroundLevel = 255;
	// Knee of the gain curve for no noise, and its growth per 10 units of noise.
	int kneeBase = 110;
	int kneeNoiseFactor = 110;
};

// The enhanced grey image, or the input itself for a colour image or one too small.
ZObj::CPtr<IImage> EnhanceLocalContrast(const ZObj::CPtr<IImage>& image, const CLocalContrastParams& params);
// The per-pixel step on the inverted working image and its smoothed extrema and mean.
ZObj::CPtr<IImage> ApplyContrastGain(const ZObj::CPtr<IImage>& working, const ZObj::CPtr<IImage>& smoothedMax,
									 const ZObj::CPtr<IImage>& smoothedMin, const ZObj::CPtr<IImage>& smoothedMean,
									 const CLocalContrastParams& params, double noise);
// The 256 gains (8.8 fixed point) of the curve with knee `knee`.
void BuildContrastGains(int knee, int targetRange, int* gains);

} // namespace Image_PAVO4

#pragma once
// Running window sums over 8-bit grey images with replicated borders: the box mean of an odd window, the
// noise figure of an image (the smallest 21 x 21 standard deviation among windows of middle brightness),
// and the local 21 x 21 deviation stretched to 0 .. 255.

#include <ZREmbed/Image/Toolset/Image.h>

#include <ZObj/Array.h>

namespace Image_PAVO4 {

class CBoxSmoothFilter {
public:
	// Odd sides of at least 3.
	CBoxSmoothFilter(int windowWidth, int windowHeight);

	// A smoothed copy; the input is not changed.
	ZObj::CPtr<IImage> Apply(const ZObj::CPtr<IImage>& image);
	// Mean of the window to the nearest integer, halves up; the window must be narrower and lower.
	void SmoothInPlace(const ZObj::CPtr<IImage>& image);
	void EstimateNoise(const ZObj::CPtr<IImage>& image, double& noise);
	ZObj::CPtr<IImage> LocalDeviationImage(const ZObj::CPtr<IImage>& image);

	static const int DeviationWindow = 21;

private:
	int width;
	int height;
	int halfWidth;
	int halfHeight;
	int windowArea;
	ZObj::CArray<unsigned char> quotients;

	// 441 x the variance of the 21 x 21 window around every pixel, and the window sums.
	void windowVariances(const ZObj::CPtr<IImage>& image, ZObj::CArray<long long>& variances, ZObj::CArray<int>& sums);
};

} // namespace Image_PAVO4

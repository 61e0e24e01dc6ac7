#pragma once
// A quick measure of how sharp and contrasted a gray image region is: the typical strength of its sharpest
// neighbour-to-neighbour brightness steps. Camera frames are scored with it before any heavier analysis.

#include <Image/Image.h>
#include <Image/ImageApi.h>

#include <ZObj/Rect.h>

namespace Image {

class IMAGE_API CFastQualityDetectorOld {
public:
	// The score of a region of a gray image: -1 for a flat region up to 254, or 255 when the region holds too
	// few samples (fewer than 1000 once scaled by `tailPerMille`).
	//
	// The region's four values are read in their field order as left, top, right, bottom, where columns run
	// over [left, right) and rows over [bottom, top): `top` is the exclusive upper row, so a region with
	// samples has top > bottom. Such a region must keep one pixel to spare before its first row and column
	// (left >= 1, bottom >= 1, right <= width, top <= height); a region without samples scores 255.
	// `tailPerMille` (0-1000) is the share of the most extreme steps the score is taken over; `step` (at least
	// 1) is the sampling distance in both directions. Any other colour type, a region outside the image and a
	// step below 1 are internal errors.
	static int CalculateQuality(const IImage* image, int tailPerMille, int step, const ZObj::CRect& region);

	// The score of the central part: a margin of `marginPercent` of each side, at least one pixel.
	static int CalculateQualityInCenter(const IImage* image, int tailPerMille, int step, int marginPercent);

	// The region CalculateQualityInCenter measures in an image of the given size.
	static ZObj::CRect CentralRegion(int width, int height, int marginPercent);
};

} // namespace Image

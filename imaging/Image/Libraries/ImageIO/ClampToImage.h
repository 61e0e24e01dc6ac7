#pragma once
// Pulls a point into the pixel area of an image of the given size, in place. Integer points end in
// 0 .. n - 1; double points in -0.5 .. n - 0.50000000000001, a hair below the last pixel's outer edge so that
// rounding never leaves the image. A coordinate that is not a number passes unchanged.

#include "Morvane/Geometry/GeometryTypes.h"

#include <ZObj/Rect.h>

namespace Image {

inline void ClampToImage(ZObj::CPoint& point, int width, int height)
{
	point.x = point.x < 0 ? 0 : point.x;
	point.x = point.x > width - 1 ? width - 1 : point.x;
	point.y = point.y < 0 ? 0 : point.y;
	point.y = point.y > height - 1 ? height - 1 : point.y;
}

inline void ClampToImage(Morvane::Geometry::CFPoint& point, int width, int height)
{
	const double lowest = -0.5;
	const double belowEdge = -0.50000000000001;
	if (lowest > point.x) {
		point.x = lowest;
	}
	const double right = width + belowEdge;
	if (right < point.x) {
		point.x = right;
	}
	if (lowest > point.y) {
		point.y = lowest;
	}
	const double bottom = height + belowEdge;
	if (bottom < point.y) {
		point.y = bottom;
	}
}

} // namespace Image

#pragma once
// Overlap ratios: the area of the intersection divided by the area of the union.

#include "Morvane/Geometry/Polygon.h"

namespace Morvane {
namespace Geometry {

// In [0, 1]; 0 when exactly one rectangle is empty, an internal error when both are.
double GetOverlapRatio(const ZObj::CRect& rect1, const ZObj::CRect& rect2);
double GetOverlapRatio(const CSRect& rect1, const CSRect& rect2);
double GetOverlapRatio(const CFRect& rect1, const CFRect& rect2);
// Two convex, positively oriented polygons; NaN when both have zero area.
double GetOverlapRatio(const CFPolygon& polygon1, const CFPolygon& polygon2);

} // namespace Geometry
} // namespace Morvane

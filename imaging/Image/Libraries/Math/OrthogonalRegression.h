#pragma once
// Total least squares: the line through a point set that minimises the sum of squared perpendicular
// distances, as a x + b y + c = 0 with a^2 + b^2 = 1.

#include "MathApi.h"

#include "Morvane/Geometry/GeometryTypes.h"
#include "Morvane/Geometry/HomogeneousPoint.h"

#include <ZObj/Array.h>

namespace Image {
namespace Math {

// An empty set is an internal error; one point gives the vertical line through it; two coinciding points
// are an internal error.
IMAGEMATH_API Morvane::Geometry::CHomogeneousPoint
OrthogonalRegression(const ZObj::CArray<Morvane::Geometry::CFPoint>& points, Morvane::Geometry::CFPoint& centre);
IMAGEMATH_API Morvane::Geometry::CHomogeneousPoint
OrthogonalRegression(const ZObj::CArray<Morvane::Geometry::CFPoint>& points);

} // namespace Math
} // namespace Image

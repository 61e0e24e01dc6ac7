#pragma once
// The signed distance between two convex integer polygons with a line that separates them, measured on
// their Minkowski difference: the gap between convex outlines when they are apart, 0 when they touch, minus
// the depth of their overlap when they overlap.

#include "Morvane/Geometry/TwoDimensionalPolygons.h"
#include "Morvane/Geometry/HomogeneousPoint.h"
#include "Morvane/src/MorvaneApi.h"

#include <ZObj/Array.h>

namespace Morvane {
namespace TwoDimensionalGeometry {

extern const char* const PolygonsSignedDistanceSource;

// Both polygons convex, in positive turning order (the cross product of each edge with the next is not
// negative), with at least two vertices each; anything less is an internal error. `separatingLine`
// receives a unit line (a, b, c), a² + b² = 1, through the middle of the closest pair of boundary points;
// its normal points to A's side, so polygons that are apart have A on the positive side and B on the
// negative one.
MORVANE_API double PolygonsSignedDistance(const CIntegerPolygon& polygonA, const CIntegerPolygon& polygonB,
										  Geometry::CHomogeneousPoint& separatingLine);
MORVANE_API double PolygonsSignedDistance(const ZObj::CArray<ZObj::CPoint>& polygonA,
										  const ZObj::CArray<ZObj::CPoint>& polygonB,
										  Geometry::CHomogeneousPoint& separatingLine);

} // namespace TwoDimensionalGeometry
} // namespace Morvane

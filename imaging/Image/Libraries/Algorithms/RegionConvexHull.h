#pragma once
// Convex hulls over integer pixel positions. Every returned hull turns with a positive cross product
// (x2-x1)*(y3-y2) - (y2-y1)*(x3-x2) at each vertex in raw image coordinates (clockwise on the screen, y
// downwards) and has no vertex on the segment between its neighbours. Output arrays are emptied first.

#include "AlgorithmsApi.h"

#include <Image/ImageRegion.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rect.h>

namespace Image {

typedef ZObj::CFastArray<ZObj::CPoint, 4> CHullPoints;

// The region's hull as a new region, or the region itself when it is one pixel wide or high.
IMAGEALG_API ZObj::CPtr<IRegion> CalculateRegionConvexHull(IRegion* region);
// The first and the last pixel of every non-empty row, top to bottom, without the inner points of
// vertical straight stretches.
IMAGEALG_API void CalculateRegionSideBorders(IRegion* region, ZObj::CArray<ZObj::CPoint>& leftBorder,
											 ZObj::CArray<ZObj::CPoint>& rightBorder);
// Hull of a closed polygon given right border downwards, then left border upwards.
IMAGEALG_API void CalculateConvexHullOfPolygon(const ZObj::CArray<ZObj::CPoint>& points, CHullPoints& hull);
// Hull of an unordered set of points, duplicates allowed; three or more distinct collinear points are an
// internal error.
IMAGEALG_API void CalculateConvexHullOfPointSet(const ZObj::CArray<ZObj::CPoint>& points, CHullPoints& hull);

} // namespace Image

#pragma once
// Tests and constructions on convex polygons in hull form (see ConvexHull.h): point and segment
// containment, contact of two convex polygons, Minkowski sums, reflection through the origin, and the
// split of a double polygon by a line. Inputs that are not in hull form give results without meaning.

#include "Morvane/Geometry/ConvexHull.h"

namespace Morvane {
namespace Geometry {

extern const char* const MinkowskiCalculatorSource;

// O(log n). With `strict` no point of the boundary counts as inside.
bool IsPointInConvexPolygon(const ZObj::CPoint& point, const CPolygon& hull, bool strict);
bool IsPointInConvexPolygon(const CFPoint& point, const CFPolygon& hull, bool strict);
bool IsPointInConvexPolygon(const CSPoint& point, const CSPolygon& hull, bool strict);

// Both ends inside or on the boundary.
bool IsSegmentInConvexPolygon(const CPolygon& hull, const CSegment& segment);
bool IsSegmentInConvexPolygon(const CFPolygon& hull, const CFSegment& segment);
bool IsSegmentInConvexPolygon(const CSPolygon& hull, const CSSegment& segment);

// The hulls share at least one point (touching counts).
bool HasIntersection(const CPolygon& hull1, const CPolygon& hull2);
bool HasIntersection(const CFPolygon& hull1, const CFPolygon& hull2);
bool HasIntersection(const CSPolygon& hull1, const CSPolygon& hull2);
bool HasIntersection(const ZObj::CRect& rect, const CPolygon& hull);
bool HasIntersection(const CFRect& rect, const CFPolygon& hull);
bool HasIntersection(const CSRect& rect, const CSPolygon& hull);

// The hull of all sums; both hulls need at least two vertices. Parallel sides merge into one.
CPolygon MinkowskiSum(const CPolygon& hull1, const CPolygon& hull2);
CFPolygon MinkowskiSum(const CFPolygon& hull1, const CFPolygon& hull2);
CSPolygon MinkowskiSum(const CSPolygon& hull1, const CSPolygon& hull2);

// Every vertex negated, restarted at the new lowest vertex.
CPolygon Reflect(const CPolygon& hull);
CFPolygon Reflect(const CFPolygon& hull);
CSPolygon Reflect(const CSPolygon& hull);

// Both outputs are refilled: vertices with a positive signed distance go to `positive`, the others
// (distance 0 included) to `other`, and every crossing of a side with the line to both. True when some side
// crosses the line.
bool SplitByLine(const CFPolygon& polygon, const CFloatLine& line, CFPolygon& positive, CFPolygon& other);

} // namespace Geometry
} // namespace Morvane

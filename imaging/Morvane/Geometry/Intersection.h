#pragma once
// Whether and where shapes meet: intersection tests of segments, lines, rectangles and polygons in the
// three coordinate types, meeting points and chords in doubles, clipping of double polygons by half-planes
// and rectangles, and the point-in-polygon test by crossing count.
//
// FindIntersection reports a missing intersection by its result and leaves its out argument untouched;
// GetIntersection returns the value and treats a missing intersection as an internal error.

#include "Morvane/Geometry/FloatLine.h"

namespace Morvane {
namespace Geometry {

// The closed segments share a point (crossing, touching and collinear overlap all count).
bool HasIntersection(const CFSegment& segment1, const CFSegment& segment2);
bool HasIntersection(const CSegment& segment1, const CSegment& segment2);
bool HasIntersection(const CSSegment& segment1, const CSSegment& segment2);
// The segment touches or crosses the line.
bool HasIntersection(const CFSegment& segment, const CFloatLine& line);
bool HasIntersection(const CSegment& segment, const CLine& line);
bool HasIntersection(const CSSegment& segment, const CShortLine& line);
// The lines are not parallel.
bool HasIntersection(const CFloatLine& line1, const CFloatLine& line2);
bool HasIntersection(const CLine& line1, const CLine& line2);
bool HasIntersection(const CShortLine& line1, const CShortLine& line2);
// The line touches or crosses the outline; only vertices are tested.
bool HasIntersection(const CFloatLine& line, const CFPolygon& polygon);
bool HasIntersection(const CLine& line, const CPolygon& polygon);
bool HasIntersection(const CShortLine& line, const CSPolygon& polygon);
bool HasIntersection(const CFloatLine& line, const CFRect& rect);
bool HasIntersection(const CLine& line, const ZObj::CRect& rect);
bool HasIntersection(const CShortLine& line, const CSRect& rect);

bool FindIntersection(const CFSegment& segment1, const CFSegment& segment2, CFPoint& point);
bool FindIntersection(const CFSegment& segment, const CFloatLine& line, CFPoint& point);
bool FindIntersection(const CFloatLine& line, const CFSegment& segment, CFPoint& point);
// The chord that the line cuts from the polygon.
bool FindIntersection(const CFloatLine& line, const CFPolygon& polygon, CFSegment& chord);
bool FindIntersection(const CFPolygon& polygon, const CFloatLine& line, CFSegment& chord);
bool FindIntersection(const CFloatLine& line, const CFRect& rect, CFSegment& chord);
bool FindIntersection(const CFRect& rect, const CFloatLine& line, CFSegment& chord);

CFPoint GetIntersection(const CFSegment& segment1, const CFSegment& segment2);
CFPoint GetIntersection(const CFSegment& segment, const CFloatLine& line);
CFPoint GetIntersection(const CFloatLine& line, const CFSegment& segment);
CFSegment GetIntersection(const CFloatLine& line, const CFRect& rect);
CFSegment GetIntersection(const CFRect& rect, const CFloatLine& line);
CFSegment GetIntersection(const CFloatLine& line, const CFPolygon& polygon);
CFSegment GetIntersection(const CFPolygon& polygon, const CFloatLine& line);

// The part with signed distance >= 0, without repeated consecutive vertices.
CFPolygon ClipByHalfPlane(const CFPolygon& polygon, const CFloatLine& line);
// The part inside the rectangle; empty for an empty or inverted rectangle.
CFPolygon ClipToRect(const CFRect& rect, const CFPolygon& polygon);
CFPolygon ClipToRect(const CFPolygon& polygon, const CFRect& rect);
// The clipped polygon in `result`; true when it has a vertex.
bool IntersectWithRect(const CFRect& rect, const CFPolygon& polygon, CFPolygon& result);
bool IntersectWithRect(const CFPolygon& polygon, const CFRect& rect, CFPolygon& result);

// Odd crossing count of the horizontal line to the right of the point; a crossing at a vertex counts on the
// side that starts there, never on the side that ends there.
bool IsPointInside(const CFPoint& point, const CFPolygon& polygon);
bool IsPointInside(const CFPolygon& polygon, const CFPoint& point);
bool IsPointInside(const ZObj::CPoint& point, const CPolygon& polygon);
bool IsPointInside(const CPolygon& polygon, const ZObj::CPoint& point);
bool IsPointInside(const CSPoint& point, const CSPolygon& polygon);
bool IsPointInside(const CSPolygon& polygon, const CSPoint& point);

} // namespace Geometry
} // namespace Morvane

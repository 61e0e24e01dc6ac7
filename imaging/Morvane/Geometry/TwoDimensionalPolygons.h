#pragma once
// Polygon operations of the two-dimensional geometry on plain point arrays (vertex i joined to vertex
// (i + 1) mod n): chords, splits by a line, clipping to rectangles, containment, bounding rectangles,
// distances to the boundary, quadrangle overlap, convexity and orientation of integer polygons, and the
// Minkowski difference of convex integer polygons with the overlap test built on it.
//
// An integer polygon is positively oriented when every turn from the incoming to the outgoing edge has a
// positive cross product.

#include "Morvane/Geometry/TwoDimensionalGeometry.h"

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>

namespace Morvane {
namespace TwoDimensionalGeometry {

typedef ZObj::CFastArray<CFPoint, 4, ZObj::CurrentMemoryManager> CDoublePolygon;
typedef ZObj::CFastArray<ZObj::CPoint, 4, ZObj::CurrentMemoryManager> CIntegerPolygon;

// From the first point of least to the first point of greatest d.y·x − d.x·y; needs two points.
CSegment GetExtremePoints(const CDoublePolygon& polygon, const CFPoint& direction);

// The segment a unit line cuts from the polygon; false when the line meets it in fewer than two points.
bool GetChord(const CLine& line, const CDoublePolygon& polygon, CSegment& chord);
bool GetChord(const CLine& line, const CIntegerPolygon& polygon, CSegment& chord);
// On the pixel rectangle: right and bottom are one past the last pixel.
bool GetChord(const CLine& line, const ZObj::CRect& rect, CSegment& chord);

// Appends vertices with a positive line value to `positive`, the others to `other`, and each crossing to
// both; true when some crossing was appended.
bool SplitByLine(const CLine& line, const CDoublePolygon& polygon, CDoublePolygon& positive, CDoublePolygon& other);
bool SplitByLine(const CLine& line, const CIntegerPolygon& polygon, CDoublePolygon& positive, CDoublePolygon& other);
bool SplitByLine(const CLine& line, const ZObj::CRect& rect, CDoublePolygon& positive, CDoublePolygon& other);

// The part inside the inclusive rectangle in `result`; a ZObj::CRect counts as (left, top, right − 1,
// bottom − 1). True when a vertex remains.
bool ClipToRectangle(const CDoublePolygon& polygon, const CFRect& rect, CDoublePolygon& result);
bool ClipToRectangle(const CDoublePolygon& polygon, const ZObj::CRect& rect, CDoublePolygon& result);
bool ClipToRectangle(const CIntegerPolygon& polygon, const CFRect& rect, CDoublePolygon& result);
bool ClipToRectangle(const CIntegerPolygon& polygon, const ZObj::CRect& rect, CDoublePolygon& result);

// Crossing count along the ray to +x; the integer form decides exactly, without division.
bool IsPointInside(const CFPoint& point, const CDoublePolygon& polygon);
bool IsPointInside(const ZObj::CPoint& point, const CIntegerPolygon& polygon);

// (least x, least y, greatest x + 1, greatest y + 1); zeros for an empty polygon.
ZObj::CRect GetBoundingRect(const CIntegerPolygon& polygon);
// (⌊least x⌋, ⌊least y⌋, ⌈greatest x⌉, ⌈greatest y⌉), all zero unless strictly wider and higher than zero.
ZObj::CRect GetBoundingRect(const CDoublePolygon& polygon);
// (least x, least y, greatest x, greatest y); (0, 0, −1, −1) for an empty polygon.
void GetBoundingRect(const CDoublePolygon& polygon, CFRect& rect);

// The least distance to a side; the largest finite double for an empty polygon.
double DistanceToBoundary(const CFPoint& point, const CDoublePolygon& polygon);
// Both must have four vertices.
bool QuadranglesOverlap(const CDoublePolygon& quadrangle1, const CDoublePolygon& quadrangle2);
// With a `positive` out flag, receives whether the turns are positive (not written for fewer than three
// vertices or a flat outline).
bool IsConvex(const CIntegerPolygon& polygon, bool* positive = nullptr);
// `result` may be `polygon` itself.
void OrientPositively(const CIntegerPolygon& polygon, CIntegerPolygon& result);
// The vertices of A ⊕ (−B), nA + nB of them, collinear ones kept; provenance[k] tells the edge leaving
// vertex k: v < nA is edge v of A, v >= nA edge v − nA of −B.
void MinkowskiDifference(const CIntegerPolygon& polygonA, const CIntegerPolygon& polygonB, CIntegerPolygon& result,
						 ZObj::CArray<int>& provenance);
bool ConvexPolygonsOverlap(const CIntegerPolygon& polygonA, const CIntegerPolygon& polygonB);

} // namespace TwoDimensionalGeometry
} // namespace Morvane

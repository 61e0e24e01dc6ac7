#pragma once
// Intersection and union of two convex double polygons by one linear walk along both boundaries: the walk
// advances along one polygon or the other by which edge aims at the other, and emits the inner chain
// (intersection) or the outer chain (union). Shared vertices, touching vertices and collinear edges are
// resolved by explicit contact rules; a bound on the steps guards against a walk that does not close.
//
// Both polygons must be convex, without repeated vertices, and positively oriented (every turn from the
// incoming to the outgoing edge has a positive cross product). Other input is not detected up front and
// ends in an internal error or a wrong result.

#include "Morvane/Geometry/Polygon.h"
#include "Morvane/Geometry/ConvexPolygonIntersector.h"

#include <ZObj/Array.h>

namespace Morvane {
namespace Geometry {

extern const char* const ConvexPolygonAlgorithmsSource;

class CConvexPolygonOverlay {
public:
	// Shares both polygons' bodies.
	CConvexPolygonOverlay(const CFPolygon& p, const CFPolygon& q);

	// Empty when the polygons do not overlap in area.
	CFPolygon GetIntersection();
	// Appends the union to `result`, which must be empty: one outline, or both polygons when they are
	// disjoint or only touch.
	void GetUnion(ZObj::CArray<CFPolygon>& result);
	// One walk in the current mode; true when it produced a closed boundary.
	bool Run();

private:
	// Polygons, step counters, current edges, inside state and output of the walk. Its exchange flag is
	// set in union mode, where the outer chain is traced; its two work flags tell whether P and Q have
	// wrapped past their last vertex.
	CConvexPolygonIntersector walk;

	void reset(bool intersection);
	bool isClosed() const;
	void append(const CFPoint& point) { walk.Output.Add(point); }
	bool Aims(const CFSegment& edge1, const CFSegment& edge2) const;
	void Advance(int side);
	bool HandleIntersection(const CFPoint& crossing, int side);
	bool HandleOppositeOverlap();
	bool HandleVertexContact(const CFPoint& crossing);
	bool handleBothStart();
	// Every vertex of both polygons lies inside or on the outline in the walk's output.
	bool enclosesBoth() const;
	// Removes the repeated first point of a closed output.
	void openOutput();
};

CFPolygon IntersectConvexPolygons(const CFPolygon& polygon1, const CFPolygon& polygon2);
void UniteConvexPolygons(const CFPolygon& polygon1, const CFPolygon& polygon2, ZObj::CArray<CFPolygon>& result);

} // namespace Geometry
} // namespace Morvane

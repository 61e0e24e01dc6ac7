#pragma once
// Convex hulls in the canonical hull form that the convex operations rely on:
//   - vertex 0 is the lowest vertex (smallest y, then smallest x);
//   - the other vertices follow in increasing angle around it, every turn strictly positive;
//   - no vertex repeats and no three consecutive vertices are collinear.
// Hulls of 0, 1 and 2 vertices are valid (empty, a point, a segment).

#include "Morvane/Geometry/PolygonTraits.h"

namespace Morvane {
namespace Geometry {

CPolygon ConvexHull(const ZObj::CPoint* points, int count);
CFPolygon ConvexHull(const CFPoint* points, int count);
CSPolygon ConvexHull(const CSPoint* points, int count);
// The vertices rounded half away from zero, then the integer hull.
CPolygon ConvexHull(const CFPolygon& polygon);
CPolygon ConvexHull(const CSPolygon& polygon);

// `hull` becomes the hull of both.
void UniteHulls(CPolygon& hull, const CPolygon& other);
void UniteHulls(CFPolygon& hull, const CFPolygon& other);
void UniteHulls(CSPolygon& hull, const CSPolygon& other);

// True when `inner` lies within `hull` (vertices on the boundary count as inside).
bool ContainsHull(const CPolygon& hull, const CPolygon& inner);
bool ContainsHull(const CFPolygon& hull, const CFPolygon& inner);
bool ContainsHull(const CSPolygon& hull, const CSPolygon& inner);

// The same count and equal vertices at every index; no rotation is tried.
bool IsSameHull(const CPolygon& hull1, const CPolygon& hull2);
bool IsSameHull(const CFPolygon& hull1, const CFPolygon& hull2);
bool IsSameHull(const CSPolygon& hull1, const CSPolygon& hull2);

// The hull of the transposed points, in hull form again.
void TransposeHull(CPolygon& hull);
void TransposeHull(CFPolygon& hull);
void TransposeHull(CSPolygon& hull);

namespace HullDetail {

// The angular order around a pivot: nothing precedes the pivot, the pivot precedes every other point,
// and of two points in one direction the nearer comes first.
template <class TPolygon>
bool PrecedesAroundPivot(const typename CPolygonTraits<TPolygon>::TPoint& pivot,
						 const typename CPolygonTraits<TPolygon>::TPoint& a,
						 const typename CPolygonTraits<TPolygon>::TPoint& b)
{
	typedef CPolygonTraits<TPolygon> T;
	if (T::Equal(b, pivot)) {
		return false;
	}
	const int side = T::Side(pivot, b, a);
	if (side != 0) {
		return side < 0;
	}
	return T::SquaredLength(a, pivot) < T::SquaredLength(b, pivot);
}

} // namespace HullDetail

} // namespace Geometry
} // namespace Morvane

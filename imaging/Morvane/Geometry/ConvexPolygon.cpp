#include "Morvane/Geometry/ConvexPolygon.h"

#include "Morvane/Geometry/Distance.h"
#include "Morvane/Geometry/Intersection.h"

namespace Morvane {
namespace Geometry {

using HullDetail::PrecedesAroundPivot;

const char* const MinkowskiCalculatorSource = "Morvane/Core/../src/Geometry.MinkowskiCalculator";

namespace {

// On the segment: a squared distance of exactly 0 for integer points, below 1e-16 for doubles.
bool isOnSegment(const ZObj::CPoint& point, const ZObj::CPoint& from, const ZObj::CPoint& to)
{
	return SquaredDistance(point, CSegment(from, to)).numerator == 0;
}
bool isOnSegment(const CFPoint& point, const CFPoint& from, const CFPoint& to)
{
	return SquaredDistance(point, CFSegment(from, to)) < GeometryTolerance * GeometryTolerance;
}
bool isOnSegment(const CSPoint& point, const CSPoint& from, const CSPoint& to)
{
	return SquaredDistance(point, CSSegment(from, to)).numerator == 0;
}

template <class TPolygon>
bool isPointInConvexPolygon(const typename CPolygonTraits<TPolygon>::TPoint& point, const TPolygon& hull, bool strict)
{
	typedef CPolygonTraits<TPolygon> T;
	const int n = hull.GetVertexCount();
	if (n == 0 || IsLowerPoint(point, hull[0])) {
		return false;
	}
	if (n == 1) {
		return !strict && T::Equal(point, hull[0]);
	}
	if (n == 2) {
		return !strict && isOnSegment(point, hull[0], hull[1]);
	}
	// Bisection over the fan around vertex 0 for the side that faces the point.
	int lo = 0;
	int hi = n;
	while (lo < hi) {
		const int mid = lo + (hi - lo) / 2;
		if (PrecedesAroundPivot<TPolygon>(hull[0], point, hull[mid])) {
			hi = mid;
		} else {
			lo = mid + 1;
		}
	}
	const auto& from = hull[lo - 1];
	const auto& to = hull[lo % n];
	if (T::Side(from, to, point) == 1) {
		return !(strict && isOnSegment(point, hull[n - 1], hull[0]));
	}
	return !strict && isOnSegment(point, from, to);
}

template <class TPolygon, class TSegment> bool isSegmentInConvexPolygon(const TPolygon& hull, const TSegment& segment)
{
	return isPointInConvexPolygon(segment.start, hull, false) && isPointInConvexPolygon(segment.end, hull, false);
}

template <class TPolygon> TPolygon reflect(const TPolygon& hull)
{
	typedef CPolygonTraits<TPolygon> T;
	ZObj::CFastArray<typename T::TPoint, 4> vertices;
	vertices.SetBufferSize(hull.GetVertexCount());
	int lowest = 0;
	for (int i = 0; i < hull.GetVertexCount(); i++) {
		vertices.Add(T::Negate(hull[i]));
		if (i > 0 && IsLowerPoint(vertices[i], vertices[lowest])) {
			lowest = i;
		}
	}
	// A point reflection keeps the turns positive: restarting at the lowest vertex is enough.
	RotateLeft(vertices, lowest);
	return TPolygon(vertices.GetPtr(), vertices.Size());
}

// 0: y >= 0, x >= 0; 1: y >= 0, x < 0; 2: y < 0, x <= 0; 3: y < 0, x > 0.
template <class TPoint> int GetQuadrant(const TPoint& vector)
{
	if (vector.y >= 0) {
		return vector.x >= 0 ? 0 : 1;
	}
	return vector.x <= 0 ? 2 : 3;
}

template <class TPolygon> TPolygon minkowskiSum(const TPolygon& hull1, const TPolygon& hull2)
{
	typedef CPolygonTraits<TPolygon> T;
	typedef typename T::TPoint TPoint;
	const int n1 = hull1.GetVertexCount();
	const int n2 = hull2.GetVertexCount();
	MORVANE_GEOMETRY_CHECK(n1 >= 2 && n2 >= 2, MinkowskiCalculatorSource);
	ZObj::CFastArray<TPoint, 4> sum;
	sum.SetBufferSize(n1 + n2 + 1);
	sum.Add(T::Add(hull1[0], hull2[0]));
	int i = 0;
	int j = 0;
	for (;;) {
		if (i == n1 && j == n2) {
			sum.DeleteLast();
			break;
		}
		const TPoint side1 = i < n1 ? T::Sub(hull1[(i + 1) % n1], hull1[i]) : TPoint();
		const TPoint side2 = j < n2 ? T::Sub(hull2[(j + 1) % n2], hull2[j]) : TPoint();
		TPoint step;
		if (i == n1) {
			step = side2;
			j++;
		} else if (j == n2) {
			step = side1;
			i++;
		} else {
			const int quadrant1 = GetQuadrant(side1);
			const int quadrant2 = GetQuadrant(side2);
			if (quadrant1 < quadrant2) {
				step = side1;
				i++;
			} else if (quadrant2 < quadrant1) {
				step = side2;
				j++;
			} else {
				const int side = T::SideOfVector(side1, side2);
				if (side > 0) {
					step = side1;
					i++;
				} else if (side < 0) {
					step = side2;
					j++;
				} else {
					step = T::Add(side1, side2);
					i++;
					j++;
				}
			}
		}
		sum.Add(T::Add(sum.Last(), step));
	}
	return TPolygon(sum.GetPtr(), sum.Size());
}

template <class TPolygon> bool hullsIntersect(const TPolygon& hull1, const TPolygon& hull2)
{
	if (hull1.IsEmpty() || hull2.IsEmpty()) {
		return false;
	}
	if (hull2.GetVertexCount() == 1) {
		return isPointInConvexPolygon(hull2[0], hull1, false);
	}
	if (hull1.GetVertexCount() == 1) {
		return isPointInConvexPolygon(hull1[0], hull2, false);
	}
	// The hulls meet exactly when the origin lies in A ⊕ (−B).
	return isPointInConvexPolygon(typename TPolygon::TVertex(), minkowskiSum(hull1, reflect(hull2)), false);
}

} // namespace

bool IsPointInConvexPolygon(const ZObj::CPoint& point, const CPolygon& hull, bool strict)
{
	return isPointInConvexPolygon(point, hull, strict);
}

bool IsPointInConvexPolygon(const CFPoint& point, const CFPolygon& hull, bool strict)
{
	return isPointInConvexPolygon(point, hull, strict);
}

bool IsPointInConvexPolygon(const CSPoint& point, const CSPolygon& hull, bool strict)
{
	return isPointInConvexPolygon(point, hull, strict);
}

bool IsSegmentInConvexPolygon(const CPolygon& hull, const CSegment& segment)
{
	return isSegmentInConvexPolygon(hull, segment);
}

bool IsSegmentInConvexPolygon(const CFPolygon& hull, const CFSegment& segment)
{
	return isSegmentInConvexPolygon(hull, segment);
}

bool IsSegmentInConvexPolygon(const CSPolygon& hull, const CSSegment& segment)
{
	return isSegmentInConvexPolygon(hull, segment);
}

bool HasIntersection(const CPolygon& hull1, const CPolygon& hull2)
{
	return hullsIntersect(hull1, hull2);
}

bool HasIntersection(const CFPolygon& hull1, const CFPolygon& hull2)
{
	return hullsIntersect(hull1, hull2);
}

bool HasIntersection(const CSPolygon& hull1, const CSPolygon& hull2)
{
	return hullsIntersect(hull1, hull2);
}

bool HasIntersection(const ZObj::CRect& rect, const CPolygon& hull)
{
	return hullsIntersect(CPolygon(rect), hull);
}

bool HasIntersection(const CFRect& rect, const CFPolygon& hull)
{
	return hullsIntersect(CFPolygon(rect), hull);
}

bool HasIntersection(const CSRect& rect, const CSPolygon& hull)
{
	return hullsIntersect(CSPolygon(rect), hull);
}

CPolygon MinkowskiSum(const CPolygon& hull1, const CPolygon& hull2)
{
	return minkowskiSum(hull1, hull2);
}

CFPolygon MinkowskiSum(const CFPolygon& hull1, const CFPolygon& hull2)
{
	return minkowskiSum(hull1, hull2);
}

CSPolygon MinkowskiSum(const CSPolygon& hull1, const CSPolygon& hull2)
{
	return minkowskiSum(hull1, hull2);
}

CPolygon Reflect(const CPolygon& hull)
{
	return reflect(hull);
}

CFPolygon Reflect(const CFPolygon& hull)
{
	return reflect(hull);
}

CSPolygon Reflect(const CSPolygon& hull)
{
	return reflect(hull);
}

bool SplitByLine(const CFPolygon& polygon, const CFloatLine& line, CFPolygon& positive, CFPolygon& other)
{
	positive.DeleteAllVertices();
	other.DeleteAllVertices();
	bool crossed = false;
	for (int i = 0; i < polygon.GetVertexCount(); i++) {
		const CFSegment side = polygon.GetSide(i);
		const double startDistance = line.SignedDistance(side.start);
		const double endDistance = line.SignedDistance(side.end);
		(startDistance > 0 ? positive : other).AddVertex(side.start);
		if ((startDistance > 0) != (endDistance > 0)) {
			const CFPoint crossing = GetIntersection(side, line);
			positive.AddVertex(crossing);
			other.AddVertex(crossing);
			crossed = true;
		}
	}
	return crossed;
}

} // namespace Geometry
} // namespace Morvane

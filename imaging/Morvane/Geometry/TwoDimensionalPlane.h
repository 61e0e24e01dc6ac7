#pragma once
// The steps the double and the Q15 builds of the two-dimensional geometry share, written once over the
// arithmetic of the build: CDoublePlane works in doubles, CFixedPlane in Q15 fractions with 64-bit sign
// tests. Only the sources of the two builds include this header.

#include "Morvane/Geometry/TwoDimensionalGeometryFixed.h"
#include "Morvane/Geometry/TwoDimensionalPolygons.h"

#include <cfloat>
#include <cmath>

namespace Morvane {
namespace TwoDimensionalGeometry {
namespace Plane {

inline double lesser(double a, double b)
{
	return std::fmin(a, b);
}

inline double greater(double a, double b)
{
	return std::fmax(a, b);
}

inline ZObj::int32 lesser(ZObj::int32 a, ZObj::int32 b)
{
	return b < a ? b : a;
}

inline ZObj::int32 greater(ZObj::int32 a, ZObj::int32 b)
{
	return b > a ? b : a;
}

struct CDoublePlane {
	typedef double TNumber;
	typedef double TProduct;
	typedef CFPoint TPoint;
	typedef CLine TLine;
	typedef CPoint3 TPoint3;
	typedef CSegment TSegment;
	typedef CDoublePolygon TPolygon;
	typedef CRotation TRotation;

	static TNumber Largest() { return DBL_MAX; }
	static TNumber Mul(TNumber a, TNumber b) { return a * b; }
	static TNumber Div(TNumber a, TNumber b) { return a / b; }
	static TNumber Absolute(TNumber value) { return std::fabs(value); }
	static TNumber Length(TNumber x, TNumber y) { return std::sqrt(x * x + y * y); }
	static TProduct Product(TNumber a, TNumber b) { return a * b; }
	static bool IsSmall(TNumber value) { return std::fabs(value) <= TwoDimensionalTolerance; }
};

struct CFixedPlane {
	typedef Fixed::TFixed TNumber;
	// Sign tests multiply two Q15 values in full.
	typedef ZObj::int64 TProduct;
	typedef Fixed::CFixedPoint TPoint;
	typedef Fixed::CFixedLine TLine;
	typedef Fixed::CFixedPoint3 TPoint3;
	typedef Fixed::CFixedSegment TSegment;
	typedef Fixed::CFixedPolygon TPolygon;
	typedef Fixed::CFixedRotation TRotation;

	static TNumber Largest() { return Fixed::FixedSaturation; }
	static TNumber Mul(TNumber a, TNumber b) { return Fixed::FixedMul(a, b); }
	static TNumber Div(TNumber a, TNumber b) { return Fixed::FixedDiv(a, b); }
	static TNumber Absolute(TNumber value) { return value < 0 ? -value : value; }
	static TNumber Length(TNumber x, TNumber y) { return Fixed::FixedLength(x, y); }
	static TProduct Product(TNumber a, TNumber b) { return static_cast<TProduct>(a) * b; }
	static bool IsSmall(TNumber value) { return value > -Fixed::FixedTolerance && value < Fixed::FixedTolerance; }
};

template <class TNumber> void negate(TNumber& x, TNumber& y, TNumber& z)
{
	x = -x;
	y = -y;
	z = -z;
}

// --- lines, points, segments

template <class P> void normalize(typename P::TLine& line, bool flip)
{
	const typename P::TNumber length = P::Length(line.a, line.b);
	MORVANE_GEOMETRY_CHECK(length > 0, TwoDimensionalGeometrySource);
	line.a = P::Div(line.a, length);
	line.b = P::Div(line.b, length);
	line.c = P::Div(line.c, length);
	if (flip && line.b < 0) {
		negate(line.a, line.b, line.c);
	}
}

template <class P> typename P::TLine lineThroughPoints(const typename P::TPoint& p1, const typename P::TPoint& p2)
{
	typename P::TLine line(p1.y - p2.y, p2.x - p1.x, 0);
	MORVANE_GEOMETRY_CHECK(!P::IsSmall(P::Absolute(line.a) + P::Absolute(line.b)), TwoDimensionalGeometrySource);
	line.Normalize(false);
	line.c = -(P::Mul(line.a, p1.x) + P::Mul(line.b, p1.y));
	return line;
}

template <class P> typename P::TNumber signedDistance(const typename P::TPoint& point, const typename P::TLine& line)
{
	return P::Mul(line.a, point.x) + P::Mul(line.b, point.y) + line.c;
}

template <class P> typename P::TPoint projectOnLine(const typename P::TPoint& point, const typename P::TLine& line)
{
	const typename P::TNumber t = P::Mul(line.b, point.x) - P::Mul(line.a, point.y);
	return typename P::TPoint(P::Mul(line.b, t) - P::Mul(line.a, line.c), -P::Mul(line.b, line.c) - P::Mul(line.a, t));
}

template <class P> typename P::TPoint3 cross(const typename P::TPoint3& u, const typename P::TPoint3& v)
{
	const typename P::TPoint3 r(P::Mul(u.y, v.w) - P::Mul(u.w, v.y), P::Mul(u.w, v.x) - P::Mul(u.x, v.w),
								P::Mul(u.x, v.y) - P::Mul(u.y, v.x), true);
	if (P::IsSmall(r.x) && P::IsSmall(r.y) && P::IsSmall(r.w)) {
		return typename P::TPoint3(-u.y, u.x, 0, false);
	}
	return r;
}

template <class P> typename P::TPoint3 cross(const typename P::TLine& line1, const typename P::TLine& line2)
{
	typedef typename P::TPoint3 TPoint3;
	return cross<P>(TPoint3(line1.a, line1.b, line1.c, false), TPoint3(line2.a, line2.b, line2.c, false));
}

template <class P> bool areEqual(const typename P::TPoint& p1, const typename P::TPoint& p2)
{
	return P::IsSmall(P::Absolute(p1.x - p2.x) + P::Absolute(p1.y - p2.y));
}

// --- rotations: M = [[c, s], [−s, c]], then the shift

template <class P> typename P::TPoint turn(const typename P::TRotation& rotation, const typename P::TPoint& vector)
{
	const typename P::TNumber s = rotation.s;
	const typename P::TNumber c = rotation.c;
	return typename P::TPoint(P::Mul(c, vector.x) + P::Mul(s, vector.y), -P::Mul(s, vector.x) + P::Mul(c, vector.y));
}

template <class P> typename P::TPoint turnBack(const typename P::TRotation& rotation, const typename P::TPoint& vector)
{
	const typename P::TNumber s = rotation.s;
	const typename P::TNumber c = rotation.c;
	return typename P::TPoint(P::Mul(c, vector.x) - P::Mul(s, vector.y), P::Mul(s, vector.x) + P::Mul(c, vector.y));
}

template <class P>
typename P::TPoint applyRotation(const typename P::TRotation& rotation, const typename P::TPoint& point)
{
	const typename P::TPoint turned = turn<P>(rotation, point);
	return typename P::TPoint(turned.x + rotation.tx, turned.y + rotation.ty);
}

template <class P>
typename P::TPoint applyInverseRotation(const typename P::TRotation& rotation, const typename P::TPoint& point)
{
	return turnBack<P>(rotation, typename P::TPoint(point.x - rotation.tx, point.y - rotation.ty));
}

// --- intersections and distances

template <class P>
bool findIntersection(const typename P::TLine& line, const typename P::TSegment& segment, typename P::TPoint& point)
{
	if (P::Product(SignedDistance(segment.start, line), SignedDistance(segment.end, line)) > 0) {
		return false;
	}
	const typename P::TPoint3 meeting = Cross(LineThroughPoints(segment.start, segment.end), line);
	if (P::IsSmall(meeting.w)) {
		return false;
	}
	point = typename P::TPoint(P::Div(meeting.x, meeting.w), P::Div(meeting.y, meeting.w));
	return true;
}

template <class P> bool hasIntersection(const typename P::TSegment& segment1, const typename P::TSegment& segment2)
{
	const typename P::TLine line1 = LineThroughPoints(segment1.start, segment1.end);
	if (P::Product(SignedDistance(segment2.start, line1), SignedDistance(segment2.end, line1)) > 0) {
		return false;
	}
	const typename P::TLine line2 = LineThroughPoints(segment2.start, segment2.end);
	return P::Product(SignedDistance(segment1.start, line2), SignedDistance(segment1.end, line2)) <= 0;
}

template <class P>
typename P::TNumber distanceToSegment(const typename P::TPoint& point, const typename P::TSegment& segment)
{
	typedef typename P::TNumber TNumber;
	const typename P::TLine line = LineThroughPoints(segment.start, segment.end);
	// Positions along the segment's direction (b, −a).
	auto along = [&line](const typename P::TPoint& p) { return P::Mul(line.b, p.x) + P::Mul(-line.a, p.y); };
	const TNumber d = SignedDistance(point, line);
	const TNumber t = along(point);
	const TNumber t1 = along(segment.start) - t;
	const TNumber t2 = along(segment.end) - t;
	if (P::Product(t1, t2) <= 0) {
		return P::Absolute(d);
	}
	return P::Length(lesser(P::Absolute(t1), P::Absolute(t2)), d);
}

// --- polygons

template <class P> typename P::TSegment sideOf(const typename P::TPolygon& polygon, int i)
{
	const int n = polygon.Size();
	return typename P::TSegment(polygon[i], polygon[i + 1 < n ? i + 1 : 0]);
}

// From the first point of least to the first point of greatest dy·x − dx·y; two points are taken as they are.
template <class P>
typename P::TSegment extremePoints(const typename P::TPolygon& points, typename P::TNumber dx, typename P::TNumber dy)
{
	if (points.Size() == 2) {
		return typename P::TSegment(points[0], points[1]);
	}
	auto value = [dx, dy](const typename P::TPoint& p) { return P::Mul(dy, p.x) - P::Mul(dx, p.y); };
	int least = 0;
	int greatest = 0;
	for (int i = 1; i < points.Size(); i++) {
		if (value(points[i]) < value(points[least])) {
			least = i;
		}
		if (value(points[i]) > value(points[greatest])) {
			greatest = i;
		}
	}
	return typename P::TSegment(points[least], points[greatest]);
}

template <class P>
bool chordOf(const typename P::TLine& line, const typename P::TPolygon& polygon, typename P::TSegment& chord)
{
	typename P::TPolygon found;
	for (int i = 0; i < polygon.Size(); i++) {
		typename P::TPoint point;
		if (FindIntersection(line, sideOf<P>(polygon, i), point)) {
			found.Add(point);
		}
	}
	if (found.Size() < 2) {
		return false;
	}
	// The outermost crossings along the line.
	chord = extremePoints<P>(found, line.a, line.b);
	return true;
}

template <class P> bool isPointInside(const typename P::TPoint& point, const typename P::TPolygon& polygon)
{
	typedef typename P::TNumber TNumber;
	const int n = polygon.Size();
	int count = 0;
	for (int i = 0; i < n; i++) {
		const typename P::TPoint& vi = polygon[i];
		const typename P::TPoint& vj = polygon[i + 1 < n ? i + 1 : 0];
		const TNumber dyi = vi.y - point.y;
		const TNumber dyj = vj.y - point.y;
		if ((dyi < 0) == (dyj < 0)) {
			continue;
		}
		if (point.x <= vi.x && point.x <= vj.x) {
			count++;
		} else if (!(point.x > vi.x && point.x > vj.x) &&
				   point.x <= P::Div(P::Mul(vi.x, dyj) - P::Mul(vj.x, dyi), dyj - dyi)) {
			count++;
		}
	}
	return count % 2 == 1;
}

template <class P>
typename P::TNumber distanceToBoundary(const typename P::TPoint& point, const typename P::TPolygon& polygon)
{
	typename P::TNumber nearest = P::Largest();
	for (int i = 0; i < polygon.Size(); i++) {
		nearest = lesser(nearest, DistanceToSegment(point, sideOf<P>(polygon, i)));
	}
	return nearest;
}

template <class P>
bool quadranglesOverlap(const typename P::TPolygon& quadrangle1, const typename P::TPolygon& quadrangle2)
{
	const int corners = 4;
	MORVANE_GEOMETRY_CHECK(quadrangle1.Size() == corners && quadrangle2.Size() == corners,
						   TwoDimensionalGeometrySource);
	for (int i = 0; i < corners; i++) {
		if (IsPointInside(quadrangle1[i], quadrangle2) || IsPointInside(quadrangle2[i], quadrangle1)) {
			return true;
		}
	}
	for (int i = 0; i < corners; i++) {
		const typename P::TSegment side1 = sideOf<P>(quadrangle1, i);
		for (int j = 0; j < corners; j++) {
			if (HasIntersection(side1, sideOf<P>(quadrangle2, j))) {
				return true;
			}
		}
	}
	return false;
}

// (least x, least y, greatest x, greatest y) of a polygon with at least one vertex.
template <class TRect, class TPolygon> TRect extremesOf(const TPolygon& polygon)
{
	TRect rect(polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y);
	for (int i = 1; i < polygon.Size(); i++) {
		rect.left = lesser(rect.left, polygon[i].x);
		rect.top = lesser(rect.top, polygon[i].y);
		rect.right = greater(rect.right, polygon[i].x);
		rect.bottom = greater(rect.bottom, polygon[i].y);
	}
	return rect;
}

// Rounded bounds count only when wider and higher than zero.
inline ZObj::CRect nonEmptyOrZero(const ZObj::CRect& rect)
{
	return rect.IsEmpty() ? ZObj::CRect() : rect;
}

} // namespace Plane
} // namespace TwoDimensionalGeometry
} // namespace Morvane

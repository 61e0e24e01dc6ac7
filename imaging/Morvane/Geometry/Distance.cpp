#include "Morvane/Geometry/Distance.h"

#include "Morvane/Geometry/ConvexPolygon.h"
#include "Morvane/Geometry/Intersection.h"

namespace Morvane {
namespace Geometry {

using ZObj::CPoint;
using ZObj::int32;
using ZObj::int64;
using ZObj::uint32;
using ZObj::uint64;

const char* const DistanceSource = "Morvane.Geometry.Distance";
const char* const ShortDistanceSource = "Morvane.Geometry.ShortDistance";

namespace {

// Wider products than the stated limits need: results inside the limits stay as they are, and results
// beyond them compare correctly instead of wrapping.
bool isLessCrossMultiplied(uint64 numerator1, uint64 denominator1, uint64 numerator2, uint64 denominator2)
{
	return static_cast<unsigned __int128>(numerator1) * denominator2 <
		   static_cast<unsigned __int128>(numerator2) * denominator1;
}

} // namespace

bool CSquaredDistance::operator<(const CSquaredDistance& other) const
{
	return isLessCrossMultiplied(numerator, denominator, other.numerator, other.denominator);
}

bool CShortSquaredDistance::operator<(const CShortSquaredDistance& other) const
{
	return isLessCrossMultiplied(numerator, denominator, other.numerator, other.denominator);
}

namespace {

uint64 squareOf(int64 value)
{
	return static_cast<uint64>(value) * static_cast<uint64>(value);
}

// --- the three arithmetics

struct CDoubleDistance {
	typedef double TDistance;
	typedef CFPoint TPoint;
	typedef CFSegment TSegment;
	typedef CFloatLine TLine;
	typedef CFPolygon TPolygon;

	static TDistance Zero() { return 0; }
	static bool Less(TDistance d1, TDistance d2) { return d1 < d2; }
	static TDistance PointPoint(const TPoint& p, const TPoint& q)
	{
		const double dx = p.x - q.x;
		const double dy = p.y - q.y;
		return dx * dx + dy * dy;
	}
	static TDistance PointLine(const TPoint& p, const TLine& line)
	{
		const double d = line.SignedDistance(p);
		return d * d;
	}
	static TDistance PointSegment(const TPoint& p, const TSegment& s)
	{
		const CFloatVector ab(s.end - s.start);
		const double t = DotProduct(CFloatVector(p - s.start), ab);
		if (t <= 0) {
			return PointPoint(p, s.start);
		}
		if (t < DotProduct(ab, ab)) {
			return PointLine(p, CFloatLine(s));
		}
		return PointPoint(p, s.end);
	}
	static TDistance SegmentLine(const TSegment& s, const TLine& line)
	{
		const double d = line.SignedDistance(s);
		return d * d;
	}
	static TLine LineThrough(const TPoint& p, const TPoint& q) { return TLine(p, q); }
	static TLine Perpendicular(const TLine& line, const TPoint& p) { return line.GetPerpendicular(p); }
	static int Side(const TLine& line, const TPoint& p) { return line.GetSide(p); }
};

// What the two exact arithmetics share: rational distances, integer lines and the nearer end of a segment
// that stays on one side of a line.
template <class TDistance_, class TPoint_, class TSegment_, class TLine_, class TPolygon_> struct CExactDistance {
	typedef TDistance_ TDistance;
	typedef TPoint_ TPoint;
	typedef TSegment_ TSegment;
	typedef TLine_ TLine;
	typedef TPolygon_ TPolygon;

	static TDistance Zero() { return TDistance(0, 1); }
	static bool Less(const TDistance& d1, const TDistance& d2) { return d1 < d2; }
	static TLine LineThrough(const TPoint& p, const TPoint& q) { return TLine(p, q); }
	static TLine Perpendicular(const TLine& line, const TPoint& p) { return TLine::FromDirection(p, line.GetNormal()); }
	static int Side(const TLine& line, const TPoint& p) { return line.Side(p); }
};

template <class A> typename A::TDistance nearerEndOrZero(const typename A::TSegment& s, const typename A::TLine& line)
{
	if (line.Side(s.start) != line.Side(s.end)) {
		return A::Zero();
	}
	const typename A::TDistance d1 = A::PointLine(s.start, line);
	const typename A::TDistance d2 = A::PointLine(s.end, line);
	return d2 < d1 ? d2 : d1;
}

struct CIntegerDistance : CExactDistance<CSquaredDistance, CPoint, CSegment, CLine, CPolygon> {
	static TDistance PointPoint(const TPoint& p, const TPoint& q)
	{
		return TDistance(squareOf(WrapSub(p.x, q.x)) + squareOf(WrapSub(p.y, q.y)), 1);
	}
	static TDistance PointLine(const TPoint& p, const TLine& line)
	{
		const uint32 denominator = static_cast<uint32>(line.a) * static_cast<uint32>(line.a) +
								   static_cast<uint32>(line.b) * static_cast<uint32>(line.b);
		MORVANE_GEOMETRY_CHECK(denominator != 0, DistanceSource);
		return TDistance(squareOf(line.Value(p)), denominator);
	}
	static TDistance PointSegment(const TPoint& p, const TSegment& s)
	{
		const CPoint ab(WrapSub(s.end.x, s.start.x), WrapSub(s.end.y, s.start.y));
		const CPoint ap(WrapSub(p.x, s.start.x), WrapSub(p.y, s.start.y));
		const int64 t = DotProduct(ap, ab);
		if (t <= 0) {
			return PointPoint(p, s.start);
		}
		if (static_cast<double>(t) < static_cast<double>(DotProduct(ab, ab))) {
			return PointLine(p, CLine(s));
		}
		return PointPoint(p, s.end);
	}
	static TDistance SegmentLine(const TSegment& s, const TLine& line)
	{
		return nearerEndOrZero<CIntegerDistance>(s, line);
	}
};

struct CShortDistance : CExactDistance<CShortSquaredDistance, CSPoint, CSSegment, CShortLine, CSPolygon> {
	static TDistance PointPoint(const TPoint& p, const TPoint& q)
	{
		const CSPoint d = p - q;
		return TDistance(squareOf(d.x) + squareOf(d.y), 1);
	}
	static TDistance PointLine(const TPoint& p, const TLine& line)
	{
		const uint32 denominator = static_cast<uint32>(line.a * line.a) + static_cast<uint32>(line.b * line.b);
		MORVANE_GEOMETRY_CHECK(denominator != 0, ShortDistanceSource);
		return TDistance(squareOf(line.Value(p)), denominator);
	}
	static TDistance PointSegment(const TPoint& p, const TSegment& s)
	{
		const CSPoint ab = s.end - s.start;
		const int32 t = DotProduct(p - s.start, ab);
		if (t <= 0) {
			return PointPoint(p, s.start);
		}
		if (t < DotProduct(ab, ab)) {
			return PointLine(p, CShortLine(s));
		}
		return PointPoint(p, s.end);
	}
	static TDistance SegmentLine(const TSegment& s, const TLine& line)
	{
		return nearerEndOrZero<CShortDistance>(s, line);
	}
};

// --- the forms, told once

// The least of count distances, the first of equal ones.
template <class A, class TDistanceOf> typename A::TDistance smallestOf(int count, TDistanceOf distanceOf)
{
	typename A::TDistance best = distanceOf(0);
	for (int i = 1; i < count; i++) {
		const typename A::TDistance candidate = distanceOf(i);
		if (A::Less(candidate, best)) {
			best = candidate;
		}
	}
	return best;
}

template <class A> typename A::TSegment sideOf(const typename A::TPolygon& polygon, int i)
{
	const int n = polygon.GetVertexCount();
	return typename A::TSegment(polygon[i], polygon[i + 1 < n ? i + 1 : 0]);
}

template <class A>
typename A::TDistance segmentToSegment(const typename A::TSegment& s1, const typename A::TSegment& s2)
{
	if (HasIntersection(s1, s2)) {
		return A::Zero();
	}
	const typename A::TDistance candidates[] = {A::PointSegment(s2.start, s1), A::PointSegment(s2.end, s1),
												A::PointSegment(s1.start, s2), A::PointSegment(s1.end, s2)};
	return smallestOf<A>(4, [&candidates](int i) { return candidates[i]; });
}

template <class A>
typename A::TDistance pointToPolygon(const typename A::TPoint& p, const typename A::TPolygon& polygon)
{
	typedef typename A::TLine TLine;
	const int n = polygon.GetVertexCount();
	MORVANE_GEOMETRY_CHECK(n > 0, GeometrySource);
	if (n == 1) {
		return A::PointPoint(p, polygon[0]);
	}
	TLine previous = A::LineThrough(polygon[n - 1], polygon[0]);
	for (int i = 0; i < n; i++) {
		const auto& vertex = polygon[i];
		const auto& next = polygon[i + 1 < n ? i + 1 : 0];
		const TLine line = A::LineThrough(vertex, next);
		// Past the end of the previous side and before the start of this one: the vertex is nearest.
		if (A::Side(A::Perpendicular(previous, vertex), p) != 1 && A::Side(A::Perpendicular(line, vertex), p) != -1) {
			return A::PointPoint(p, vertex);
		}
		// On or behind this side and between its ends: the side's line is nearest.
		if (A::Side(line, p) != 1 && A::Side(A::Perpendicular(line, vertex), p) != 1 &&
			A::Side(A::Perpendicular(line, next), p) != -1) {
			return A::PointLine(p, line);
		}
		previous = line;
	}
	return A::Zero();
}

template <class A>
typename A::TDistance lineToPolygon(const typename A::TLine& line, const typename A::TPolygon& polygon)
{
	MORVANE_GEOMETRY_CHECK(polygon.GetVertexCount() > 0, GeometrySource);
	if (HasIntersection(line, polygon)) {
		return A::Zero();
	}
	return smallestOf<A>(polygon.GetVertexCount(), [&](int i) { return A::PointLine(polygon[i], line); });
}

template <class A>
typename A::TDistance segmentToPolygon(const typename A::TSegment& segment, const typename A::TPolygon& polygon)
{
	MORVANE_GEOMETRY_CHECK(polygon.GetVertexCount() > 0, GeometrySource);
	if (IsSegmentInConvexPolygon(polygon, segment)) {
		return A::Zero();
	}
	return smallestOf<A>(polygon.GetVertexCount(),
						 [&](int i) { return segmentToSegment<A>(segment, sideOf<A>(polygon, i)); });
}

template <class A>
typename A::TDistance polygonToPolygon(const typename A::TPolygon& polygon1, const typename A::TPolygon& polygon2)
{
	MORVANE_GEOMETRY_CHECK(polygon1.GetVertexCount() > 0 && polygon2.GetVertexCount() > 0, GeometrySource);
	if (polygon1.GetVertexCount() == 1) {
		return pointToPolygon<A>(polygon1[0], polygon2);
	}
	if (polygon2.GetVertexCount() == 1) {
		return pointToPolygon<A>(polygon2[0], polygon1);
	}
	if (polygon1.GetVertexCount() == 2) {
		return segmentToPolygon<A>(sideOf<A>(polygon1, 0), polygon2);
	}
	if (polygon2.GetVertexCount() == 2) {
		return segmentToPolygon<A>(sideOf<A>(polygon2, 0), polygon1);
	}
	// The polygons are as far apart as the origin is from their difference A ⊕ (−B).
	return pointToPolygon<A>(typename A::TPoint(), MinkowskiSum(polygon1, Reflect(polygon2)));
}

} // namespace

// One form of one pair of shapes, and of two different shapes in either order.
#define MORVANE_DISTANCE_FORM(A, T1, name1, T2, name2, distance)                                                       \
	A::TDistance SquaredDistance(const T1& name1, const T2& name2)                                                     \
	{                                                                                                                  \
		return distance;                                                                                               \
	}

#define MORVANE_DISTANCE_FORMS(A, T1, name1, T2, name2, distance)                                                      \
	MORVANE_DISTANCE_FORM(A, T1, name1, T2, name2, distance)                                                           \
	MORVANE_DISTANCE_FORM(A, T2, name2, T1, name1, distance)

#define MORVANE_DEFINE_SQUARED_DISTANCES(A, TRect)                                                                     \
	MORVANE_DISTANCE_FORM(A, A::TPoint, point1, A::TPoint, point2, A::PointPoint(point1, point2))                      \
	MORVANE_DISTANCE_FORMS(A, A::TPoint, point, A::TSegment, segment, A::PointSegment(point, segment))                 \
	MORVANE_DISTANCE_FORMS(A, A::TPoint, point, A::TLine, line, A::PointLine(point, line))                             \
	MORVANE_DISTANCE_FORMS(A, A::TPoint, point, TRect, rect, pointToPolygon<A>(point, A::TPolygon(rect)))              \
	MORVANE_DISTANCE_FORMS(A, A::TPoint, point, A::TPolygon, polygon, pointToPolygon<A>(point, polygon))               \
	MORVANE_DISTANCE_FORM(A, A::TSegment, segment1, A::TSegment, segment2, segmentToSegment<A>(segment1, segment2))    \
	MORVANE_DISTANCE_FORMS(A, A::TSegment, segment, A::TLine, line, A::SegmentLine(segment, line))                     \
	MORVANE_DISTANCE_FORMS(A, A::TLine, line, TRect, rect, lineToPolygon<A>(line, A::TPolygon(rect)))                  \
	MORVANE_DISTANCE_FORMS(A, A::TLine, line, A::TPolygon, polygon, lineToPolygon<A>(line, polygon))                   \
	MORVANE_DISTANCE_FORMS(A, A::TSegment, segment, TRect, rect, segmentToPolygon<A>(segment, A::TPolygon(rect)))      \
	MORVANE_DISTANCE_FORMS(A, A::TSegment, segment, A::TPolygon, polygon, segmentToPolygon<A>(segment, polygon))       \
	MORVANE_DISTANCE_FORM(A, TRect, rect1, TRect, rect2, polygonToPolygon<A>(A::TPolygon(rect1), A::TPolygon(rect2)))  \
	MORVANE_DISTANCE_FORMS(A, TRect, rect, A::TPolygon, polygon, polygonToPolygon<A>(A::TPolygon(rect), polygon))      \
	MORVANE_DISTANCE_FORM(A, A::TPolygon, polygon1, A::TPolygon, polygon2, polygonToPolygon<A>(polygon1, polygon2))

MORVANE_DEFINE_SQUARED_DISTANCES(CDoubleDistance, CFRect)
MORVANE_DEFINE_SQUARED_DISTANCES(CIntegerDistance, ZObj::CRect)
MORVANE_DEFINE_SQUARED_DISTANCES(CShortDistance, CSRect)

#undef MORVANE_DEFINE_SQUARED_DISTANCES
#undef MORVANE_DISTANCE_FORMS
#undef MORVANE_DISTANCE_FORM

} // namespace Geometry
} // namespace Morvane

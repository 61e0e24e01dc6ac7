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

// Wider products than the stated limits need: results inside the limits stay as they are, and results
// beyond them compare correctly instead of wrapping.
bool CSquaredDistance::operator<(const CSquaredDistance& other) const
{
	return static_cast<unsigned __int128>(numerator) * other.denominator <
		static_cast<unsigned __int128>(other.numerator) * denominator;
}

bool CShortSquaredDistance::operator<(const CShortSquaredDistance& other) const
{
	return static_cast<unsigned __int128>(numerator) * other.denominator <
		static_cast<unsigned __int128>(other.numerator) * denominator;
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

struct CIntegerDistance {
	typedef CSquaredDistance TDistance;
	typedef CPoint TPoint;
	typedef CSegment TSegment;
	typedef CLine TLine;
	typedef CPolygon TPolygon;

	static TDistance Zero() { return TDistance(0, 1); }
	static bool Less(const TDistance& d1, const TDistance& d2) { return d1 < d2; }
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
		if (line.Side(s.start) != line.Side(s.end)) {
			return Zero();
		}
		const TDistance d1 = PointLine(s.start, line);
		const TDistance d2 = PointLine(s.end, line);
		return d2 < d1 ? d2 : d1;
	}
	static TLine LineThrough(const TPoint& p, const TPoint& q) { return TLine(p, q); }
	static TLine Perpendicular(const TLine& line, const TPoint& p) { return CLine::FromDirection(p, line.GetNormal()); }
	static int Side(const TLine& line, const TPoint& p) { return line.Side(p); }
};

struct CShortDistance {
	typedef CShortSquaredDistance TDistance;
	typedef CSPoint TPoint;
	typedef CSSegment TSegment;
	typedef CShortLine TLine;
	typedef CSPolygon TPolygon;

	static TDistance Zero() { return TDistance(0, 1); }
	static bool Less(const TDistance& d1, const TDistance& d2) { return d1 < d2; }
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
		if (line.Side(s.start) != line.Side(s.end)) {
			return Zero();
		}
		const TDistance d1 = PointLine(s.start, line);
		const TDistance d2 = PointLine(s.end, line);
		return d2 < d1 ? d2 : d1;
	}
	static TLine LineThrough(const TPoint& p, const TPoint& q) { return TLine(p, q); }
	static TLine Perpendicular(const TLine& line, const TPoint& p)
	{
		return CShortLine::FromDirection(p, line.GetNormal());
	}
	static int Side(const TLine& line, const TPoint& p) { return line.Side(p); }
};

// --- the forms, told once

template <class A>
typename A::TSegment sideOf(const typename A::TPolygon& polygon, int i)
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
	typename A::TDistance best = A::PointSegment(s2.start, s1);
	const typename A::TDistance candidates[] = {A::PointSegment(s2.end, s1), A::PointSegment(s1.start, s2),
		A::PointSegment(s1.end, s2)};
	for (const auto& candidate : candidates) {
		if (A::Less(candidate, best)) {
			best = candidate;
		}
	}
	return best;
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
	typename A::TDistance best = A::PointLine(polygon[0], line);
	for (int i = 1; i < polygon.GetVertexCount(); i++) {
		const typename A::TDistance candidate = A::PointLine(polygon[i], line);
		if (A::Less(candidate, best)) {
			best = candidate;
		}
	}
	return best;
}

template <class A>
typename A::TDistance segmentToPolygon(const typename A::TSegment& segment, const typename A::TPolygon& polygon)
{
	MORVANE_GEOMETRY_CHECK(polygon.GetVertexCount() > 0, GeometrySource);
	if (IsSegmentInConvexPolygon(polygon, segment)) {
		return A::Zero();
	}
	typename A::TDistance best = segmentToSegment<A>(segment, sideOf<A>(polygon, 0));
	for (int i = 1; i < polygon.GetVertexCount(); i++) {
		const typename A::TDistance candidate = segmentToSegment<A>(segment, sideOf<A>(polygon, i));
		if (A::Less(candidate, best)) {
			best = candidate;
		}
	}
	return best;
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

#define MORVANE_DEFINE_SQUARED_DISTANCES(A, TRect)                                                            \
	A::TDistance SquaredDistance(const A::TPoint& point1, const A::TPoint& point2)                            \
	{                                                                                                         \
		return A::PointPoint(point1, point2);                                                                 \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPoint& point, const A::TSegment& segment)                          \
	{                                                                                                         \
		return A::PointSegment(point, segment);                                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TSegment& segment, const A::TPoint& point)                          \
	{                                                                                                         \
		return A::PointSegment(point, segment);                                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPoint& point, const A::TLine& line)                                \
	{                                                                                                         \
		return A::PointLine(point, line);                                                                     \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TLine& line, const A::TPoint& point)                                \
	{                                                                                                         \
		return A::PointLine(point, line);                                                                     \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPoint& point, const TRect& rect)                                   \
	{                                                                                                         \
		return pointToPolygon<A>(point, A::TPolygon(rect));                                                   \
	}                                                                                                         \
	A::TDistance SquaredDistance(const TRect& rect, const A::TPoint& point)                                   \
	{                                                                                                         \
		return pointToPolygon<A>(point, A::TPolygon(rect));                                                   \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPoint& point, const A::TPolygon& polygon)                          \
	{                                                                                                         \
		return pointToPolygon<A>(point, polygon);                                                             \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPolygon& polygon, const A::TPoint& point)                          \
	{                                                                                                         \
		return pointToPolygon<A>(point, polygon);                                                             \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TSegment& segment1, const A::TSegment& segment2)                    \
	{                                                                                                         \
		return segmentToSegment<A>(segment1, segment2);                                                       \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TSegment& segment, const A::TLine& line)                            \
	{                                                                                                         \
		return A::SegmentLine(segment, line);                                                                 \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TLine& line, const A::TSegment& segment)                            \
	{                                                                                                         \
		return A::SegmentLine(segment, line);                                                                 \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TLine& line, const TRect& rect)                                     \
	{                                                                                                         \
		return lineToPolygon<A>(line, A::TPolygon(rect));                                                     \
	}                                                                                                         \
	A::TDistance SquaredDistance(const TRect& rect, const A::TLine& line)                                     \
	{                                                                                                         \
		return lineToPolygon<A>(line, A::TPolygon(rect));                                                     \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TLine& line, const A::TPolygon& polygon)                            \
	{                                                                                                         \
		return lineToPolygon<A>(line, polygon);                                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPolygon& polygon, const A::TLine& line)                            \
	{                                                                                                         \
		return lineToPolygon<A>(line, polygon);                                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TSegment& segment, const TRect& rect)                               \
	{                                                                                                         \
		return segmentToPolygon<A>(segment, A::TPolygon(rect));                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const TRect& rect, const A::TSegment& segment)                               \
	{                                                                                                         \
		return segmentToPolygon<A>(segment, A::TPolygon(rect));                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TSegment& segment, const A::TPolygon& polygon)                      \
	{                                                                                                         \
		return segmentToPolygon<A>(segment, polygon);                                                         \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPolygon& polygon, const A::TSegment& segment)                      \
	{                                                                                                         \
		return segmentToPolygon<A>(segment, polygon);                                                         \
	}                                                                                                         \
	A::TDistance SquaredDistance(const TRect& rect1, const TRect& rect2)                                      \
	{                                                                                                         \
		return polygonToPolygon<A>(A::TPolygon(rect1), A::TPolygon(rect2));                                   \
	}                                                                                                         \
	A::TDistance SquaredDistance(const TRect& rect, const A::TPolygon& polygon)                               \
	{                                                                                                         \
		return polygonToPolygon<A>(A::TPolygon(rect), polygon);                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPolygon& polygon, const TRect& rect)                               \
	{                                                                                                         \
		return polygonToPolygon<A>(A::TPolygon(rect), polygon);                                               \
	}                                                                                                         \
	A::TDistance SquaredDistance(const A::TPolygon& polygon1, const A::TPolygon& polygon2)                    \
	{                                                                                                         \
		return polygonToPolygon<A>(polygon1, polygon2);                                                       \
	}

MORVANE_DEFINE_SQUARED_DISTANCES(CDoubleDistance, CFRect)
MORVANE_DEFINE_SQUARED_DISTANCES(CIntegerDistance, ZObj::CRect)
MORVANE_DEFINE_SQUARED_DISTANCES(CShortDistance, CSRect)

#undef MORVANE_DEFINE_SQUARED_DISTANCES

} // namespace Geometry
} // namespace Morvane

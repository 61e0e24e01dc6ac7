#include "Morvane/Geometry/Intersection.h"

#include <cfloat>
#include <cmath>

namespace Morvane {
namespace Geometry {

using ZObj::CPoint;
using ZObj::int32;
using ZObj::int64;

namespace {

template <class TValue> bool bothSameStrictSign(TValue c1, TValue c2)
{
	return (c1 > 0 && c2 > 0) || (c1 < 0 && c2 < 0);
}

// The closed coordinate ranges of the two segments overlap on both axes.
template <class TPoint> bool rangesOverlap(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d)
{
	const double minX1 = std::fmin(a.x, b.x), maxX1 = std::fmax(a.x, b.x);
	const double minX2 = std::fmin(c.x, d.x), maxX2 = std::fmax(c.x, d.x);
	const double minY1 = std::fmin(a.y, b.y), maxY1 = std::fmax(a.y, b.y);
	const double minY2 = std::fmin(c.y, d.y), maxY2 = std::fmax(c.y, d.y);
	return std::fmax(minX1, minX2) <= std::fmin(maxX1, maxX2) && std::fmax(minY1, minY2) <= std::fmin(maxY1, maxY2);
}

int64 cross64(const CPoint& u, const CPoint& v)
{
	return WrapSub64(static_cast<int64>(u.x) * v.y, static_cast<int64>(u.y) * v.x);
}

int32 cross32(const CSPoint& u, const CSPoint& v)
{
	return WrapSub(u.x * v.y, u.y * v.x);
}

int sideOf(const CFloatLine& line, const CFPoint& point)
{
	return line.GetSide(point);
}
int sideOf(const CLine& line, const CPoint& point)
{
	return line.Side(point);
}
int sideOf(const CShortLine& line, const CSPoint& point)
{
	return line.Side(point);
}

template <class TLine, class TPolygon> bool lineMeetsPolygon(const TLine& line, const TPolygon& polygon)
{
	const int n = polygon.GetVertexCount();
	if (n == 0) {
		return false;
	}
	const int first = sideOf(line, polygon[0]);
	if (first == 0) {
		return true;
	}
	for (int i = 1; i < n; i++) {
		if (sideOf(line, polygon[i]) != first) {
			return true;
		}
	}
	return false;
}

CFPoint midPoint(const CFPoint& p, const CFPoint& q)
{
	return (p + q) * 0.5;
}

bool isDegenerate(const CFSegment& segment)
{
	return std::fabs(segment.end.x - segment.start.x) + std::fabs(segment.end.y - segment.start.y) <= GeometryTolerance;
}

// The homogeneous product of two lines with the replacement Cross makes for a line given twice.
CHomogeneousPoint meetingPoint(const CFloatLine& line1, const CFloatLine& line2)
{
	return Cross(line1, line2);
}

} // namespace

// --- tests

bool HasIntersection(const CFSegment& s1, const CFSegment& s2)
{
	const CFPoint &a = s1.start, &b = s1.end, &c = s2.start, &d = s2.end;
	if (!rangesOverlap(a, b, c, d)) {
		return false;
	}
	const CFloatVector ab(b - a), cd(d - c);
	if (bothSameStrictSign(CrossProduct(ab, CFloatVector(c - a)), CrossProduct(ab, CFloatVector(d - a)))) {
		return false;
	}
	return !bothSameStrictSign(CrossProduct(cd, CFloatVector(a - c)), CrossProduct(cd, CFloatVector(b - c)));
}

bool HasIntersection(const CSegment& s1, const CSegment& s2)
{
	const CPoint &a = s1.start, &b = s1.end, &c = s2.start, &d = s2.end;
	if (!rangesOverlap(a, b, c, d)) {
		return false;
	}
	const CPoint ab(WrapSub(b.x, a.x), WrapSub(b.y, a.y)), cd(WrapSub(d.x, c.x), WrapSub(d.y, c.y));
	const CPoint ac(WrapSub(c.x, a.x), WrapSub(c.y, a.y)), ad(WrapSub(d.x, a.x), WrapSub(d.y, a.y));
	const CPoint ca(WrapSub(a.x, c.x), WrapSub(a.y, c.y)), cb(WrapSub(b.x, c.x), WrapSub(b.y, c.y));
	if (bothSameStrictSign(cross64(ab, ac), cross64(ab, ad))) {
		return false;
	}
	return !bothSameStrictSign(cross64(cd, ca), cross64(cd, cb));
}

bool HasIntersection(const CSSegment& s1, const CSSegment& s2)
{
	const CSPoint &a = s1.start, &b = s1.end, &c = s2.start, &d = s2.end;
	if (!rangesOverlap(a, b, c, d)) {
		return false;
	}
	if (bothSameStrictSign(cross32(b - a, c - a), cross32(b - a, d - a))) {
		return false;
	}
	return !bothSameStrictSign(cross32(d - c, a - c), cross32(d - c, b - c));
}

bool HasIntersection(const CFSegment& segment, const CFloatLine& line)
{
	const double d1 = line.SignedDistance(segment.start);
	const double d2 = line.SignedDistance(segment.end);
	return std::fabs(d1) < GeometryTolerance || std::fabs(d2) < GeometryTolerance || d1 * d2 < 0;
}

bool HasIntersection(const CSegment& segment, const CLine& line)
{
	return line.Side(segment.start) * line.Side(segment.end) <= 0;
}

bool HasIntersection(const CSSegment& segment, const CShortLine& line)
{
	return line.Side(segment.start) * line.Side(segment.end) <= 0;
}

bool HasIntersection(const CFloatLine& line1, const CFloatLine& line2)
{
	return !line1.IsParallel(line2);
}

bool HasIntersection(const CLine& line1, const CLine& line2)
{
	return !line1.IsParallel(line2);
}

bool HasIntersection(const CShortLine& line1, const CShortLine& line2)
{
	return cross32(line1.GetDirection(), line2.GetDirection()) != 0;
}

bool HasIntersection(const CFloatLine& line, const CFPolygon& polygon)
{
	return lineMeetsPolygon(line, polygon);
}

bool HasIntersection(const CLine& line, const CPolygon& polygon)
{
	return lineMeetsPolygon(line, polygon);
}

bool HasIntersection(const CShortLine& line, const CSPolygon& polygon)
{
	return lineMeetsPolygon(line, polygon);
}

bool HasIntersection(const CFloatLine& line, const CFRect& rect)
{
	return lineMeetsPolygon(line, CFPolygon(rect));
}

bool HasIntersection(const CLine& line, const ZObj::CRect& rect)
{
	return lineMeetsPolygon(line, CPolygon(rect));
}

bool HasIntersection(const CShortLine& line, const CSRect& rect)
{
	return lineMeetsPolygon(line, CSPolygon(rect));
}

// --- meeting points

bool FindIntersection(const CFSegment& s1, const CFSegment& s2, CFPoint& point)
{
	if (!HasIntersection(s1, s2)) {
		return false;
	}
	if (isDegenerate(s1)) {
		point = midPoint(s1.start, s1.end);
		return true;
	}
	if (isDegenerate(s2)) {
		point = midPoint(s2.start, s2.end);
		return true;
	}
	const CFloatLine line1(s1);
	const CFloatLine line2(s2);
	const CHomogeneousPoint meeting = meetingPoint(line1, line2);
	if (meeting.W > GeometryTolerance) {
		point = CFPoint(meeting.X / meeting.W, meeting.Y / meeting.W);
		return true;
	}
	// Parallel and, having passed the test above, collinear: the middle of the overlap.
	MORVANE_GEOMETRY_CHECK(line1.IsCoincident(line2), GeometrySource);
	const CProjectionInterval interval1 = line1.GetProjectionInterval(s1);
	const CProjectionInterval interval2 = line1.GetProjectionInterval(s2);
	const double low = std::fmax(interval1.first, interval2.first);
	const double high = std::fmin(interval1.second, interval2.second);
	const CFSegment overlap = line1.GetSegment(low, high);
	point = midPoint(overlap.start, overlap.end);
	return true;
}

bool FindIntersection(const CFSegment& segment, const CFloatLine& line, CFPoint& point)
{
	const double d1 = line.SignedDistance(segment.start);
	const double d2 = line.SignedDistance(segment.end);
	if (d1 * d2 >= 0 && std::fabs(d1) >= GeometryTolerance && std::fabs(d2) >= GeometryTolerance) {
		return false;
	}
	const CHomogeneousPoint meeting = meetingPoint(CFloatLine(segment), line);
	if (!(meeting.W > GeometryTolerance)) {
		point = midPoint(segment.start, segment.end);
	} else {
		point = CFPoint(meeting.X / meeting.W, meeting.Y / meeting.W);
	}
	return true;
}

bool FindIntersection(const CFloatLine& line, const CFSegment& segment, CFPoint& point)
{
	return FindIntersection(segment, line, point);
}

bool FindIntersection(const CFloatLine& line, const CFPolygon& polygon, CFSegment& chord)
{
	ZObj::CFastArray<CFPoint, 4> found;
	for (int i = 0; i < polygon.GetVertexCount(); i++) {
		CFPoint point;
		if (FindIntersection(polygon.GetSide(i), line, point)) {
			found.Add(point);
		}
	}
	if (found.Size() == 0) {
		return false;
	}
	if (found.Size() <= 2) {
		chord = CFSegment(found[0], found.Last());
		return true;
	}
	double least = DBL_MAX;
	double greatest = -DBL_MAX;
	int leastIndex = 0;
	int greatestIndex = 0;
	for (int i = 0; i < found.Size(); i++) {
		const double position = line.GetPosition(found[i]);
		if (position < least) {
			least = position;
			leastIndex = i;
		}
		if (position > greatest) {
			greatest = position;
			greatestIndex = i;
		}
	}
	chord = CFSegment(found[leastIndex], found[greatestIndex]);
	return true;
}

bool FindIntersection(const CFPolygon& polygon, const CFloatLine& line, CFSegment& chord)
{
	return FindIntersection(line, polygon, chord);
}

bool FindIntersection(const CFloatLine& line, const CFRect& rect, CFSegment& chord)
{
	return FindIntersection(line, CFPolygon(rect), chord);
}

bool FindIntersection(const CFRect& rect, const CFloatLine& line, CFSegment& chord)
{
	return FindIntersection(line, CFPolygon(rect), chord);
}

CFPoint GetIntersection(const CFSegment& segment1, const CFSegment& segment2)
{
	CFPoint point;
	MORVANE_GEOMETRY_CHECK(FindIntersection(segment1, segment2, point), GeometrySource);
	return point;
}

CFPoint GetIntersection(const CFSegment& segment, const CFloatLine& line)
{
	CFPoint point;
	MORVANE_GEOMETRY_CHECK(FindIntersection(segment, line, point), GeometrySource);
	return point;
}

CFPoint GetIntersection(const CFloatLine& line, const CFSegment& segment)
{
	return GetIntersection(segment, line);
}

CFSegment GetIntersection(const CFloatLine& line, const CFPolygon& polygon)
{
	CFSegment chord;
	MORVANE_GEOMETRY_CHECK(FindIntersection(line, polygon, chord), GeometrySource);
	return chord;
}

CFSegment GetIntersection(const CFPolygon& polygon, const CFloatLine& line)
{
	return GetIntersection(line, polygon);
}

CFSegment GetIntersection(const CFloatLine& line, const CFRect& rect)
{
	return GetIntersection(line, CFPolygon(rect));
}

CFSegment GetIntersection(const CFRect& rect, const CFloatLine& line)
{
	return GetIntersection(line, CFPolygon(rect));
}

// --- clipping

CFPolygon ClipByHalfPlane(const CFPolygon& polygon, const CFloatLine& line)
{
	ZObj::CFastArray<CFPoint, 4> out;
	const int n = polygon.GetVertexCount();
	for (int i = 0; i < n; i++) {
		const CFSegment side = polygon.GetSide(i);
		const double d1 = line.SignedDistance(side.start);
		const double d2 = line.SignedDistance(side.end);
		if (d1 >= 0) {
			out.Add(side.start);
		}
		if (d1 * d2 < 0 || std::fabs(d1) < GeometryTolerance || std::fabs(d2) < GeometryTolerance) {
			out.Add(GetIntersection(side, line));
		}
	}
	// A side that starts on the line gives its start and a nearly equal crossing: keep one of them.
	if (out.Size() >= 2) {
		for (int i = out.Size() - 1; i >= 1; i--) {
			if (AreEqual(out[i - 1], out[i])) {
				out.DeleteAt(i);
			}
		}
		if (out.Size() >= 2 && AreEqual(out.Last(), out[0])) {
			out.DeleteLast();
		}
	}
	return CFPolygon(out.GetPtr(), out.Size());
}

CFPolygon ClipToRect(const CFRect& rect, const CFPolygon& polygon)
{
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return CFPolygon();
	}
	const CFPoint leftTop(rect.left, rect.top), rightTop(rect.right, rect.top);
	const CFPoint rightBottom(rect.right, rect.bottom), leftBottom(rect.left, rect.bottom);
	CFPolygon clipped = polygon;
	clipped = ClipByHalfPlane(clipped, CFloatLine(leftTop, rightTop));
	clipped = ClipByHalfPlane(clipped, CFloatLine(rightTop, rightBottom));
	clipped = ClipByHalfPlane(clipped, CFloatLine(rightBottom, leftBottom));
	clipped = ClipByHalfPlane(clipped, CFloatLine(leftBottom, leftTop));
	return clipped;
}

CFPolygon ClipToRect(const CFPolygon& polygon, const CFRect& rect)
{
	return ClipToRect(rect, polygon);
}

bool IntersectWithRect(const CFRect& rect, const CFPolygon& polygon, CFPolygon& result)
{
	result = ClipToRect(rect, polygon);
	return result.GetVertexCount() > 0;
}

bool IntersectWithRect(const CFPolygon& polygon, const CFRect& rect, CFPolygon& result)
{
	return IntersectWithRect(rect, polygon, result);
}

// --- crossing count

namespace {

template <class TSideAt> bool countCrossings(const CFPoint& point, const CFloatLine& ray, int n, TSideAt sideAt)
{
	int count = 0;
	for (int i = 0; i < n; i++) {
		const CFSegment side = sideAt(i);
		if (!HasIntersection(side, ray)) {
			continue;
		}
		const CFPoint crossing = GetIntersection(side, ray);
		if (!AreEqual(crossing, side.end) && point.x <= crossing.x) {
			count++;
		}
	}
	return count % 2 == 1;
}

template <class TPolygon> CFSegment doubleSide(const TPolygon& polygon, int i)
{
	const int n = polygon.GetVertexCount();
	const auto& start = polygon[i];
	const auto& end = polygon[i + 1 < n ? i + 1 : 0];
	return CFSegment(CFPoint(start.x, start.y), CFPoint(end.x, end.y));
}

} // namespace

bool IsPointInside(const CFPoint& point, const CFPolygon& polygon)
{
	const CFloatLine ray(point, CFPoint(point.x + 1, point.y));
	return countCrossings(point, ray, polygon.GetVertexCount(), [&polygon](int i) { return polygon.GetSide(i); });
}

bool IsPointInside(const CFPolygon& polygon, const CFPoint& point)
{
	return IsPointInside(point, polygon);
}

bool IsPointInside(const CPoint& point, const CPolygon& polygon)
{
	const CFloatLine ray(CLine::FromDirection(point, CPoint(1, 0)));
	return countCrossings(CFPoint(point), ray, polygon.GetVertexCount(),
						  [&polygon](int i) { return doubleSide(polygon, i); });
}

bool IsPointInside(const CPolygon& polygon, const CPoint& point)
{
	return IsPointInside(point, polygon);
}

bool IsPointInside(const CSPoint& point, const CSPolygon& polygon)
{
	const CShortLine horizontal = CShortLine::FromDirection(point, CSPoint(1, 0));
	const CFloatLine ray(horizontal.a, horizontal.b, horizontal.c);
	return countCrossings(CFPoint(point.x, point.y), ray, polygon.GetVertexCount(),
						  [&polygon](int i) { return doubleSide(polygon, i); });
}

bool IsPointInside(const CSPolygon& polygon, const CSPoint& point)
{
	return IsPointInside(point, polygon);
}

} // namespace Geometry
} // namespace Morvane

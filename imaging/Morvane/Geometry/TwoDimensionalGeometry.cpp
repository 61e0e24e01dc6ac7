#include "Morvane/Geometry/TwoDimensionalGeometry.h"

#include <cmath>

namespace Morvane {
namespace TwoDimensionalGeometry {

using Geometry::WrapAdd;
using Geometry::WrapMul;
using Geometry::WrapSub;

const char* const TwoDimensionalGeometrySource = "Morvane/src/TwoDimensionalGeometry";

#define TWO_D_CHECK(condition) MORVANE_GEOMETRY_CHECK(condition, TwoDimensionalGeometrySource)

namespace {

bool isSmall(double value)
{
	return std::fabs(value) <= TwoDimensionalTolerance;
}

double valueAt(const CLine& line, const CFPoint& point)
{
	return line.a * point.x + line.b * point.y + line.c;
}

void checkUnitPair(double s, double c)
{
	TWO_D_CHECK(std::fabs(s * s + c * c - 1) <= TwoDimensionalTolerance);
}

} // namespace

// --- lines, points, segments

void CLine::Normalize(bool flip)
{
	const double length = std::sqrt(a * a + b * b);
	TWO_D_CHECK(length > 0);
	a /= length;
	b /= length;
	c /= length;
	if (flip && b < 0) {
		a = -a;
		b = -b;
		c = -c;
	}
}

CPoint3::CPoint3(double x_, double y_, double w_, bool keepWNonNegative) : x(x_), y(y_), w(w_)
{
	if (keepWNonNegative && w < 0) {
		x = -x;
		y = -y;
		w = -w;
	}
}

CFPoint CPoint3::ToCartesian() const
{
	TWO_D_CHECK(!IsAtInfinity());
	return CFPoint(x / w, y / w);
}

bool CPoint3::IsAtInfinity() const
{
	return isSmall(w);
}

double CSegment::Length() const
{
	return Distance(start, end);
}

CLine LineThroughPoints(const CFPoint& p1, const CFPoint& p2)
{
	CLine line(p1.y - p2.y, p2.x - p1.x, 0);
	TWO_D_CHECK(std::fabs(line.a) + std::fabs(line.b) > TwoDimensionalTolerance);
	line.Normalize(false);
	line.c = -(line.a * p1.x + line.b * p1.y);
	return line;
}

CLine LineThroughPoints(const CSegment& segment)
{
	return LineThroughPoints(segment.start, segment.end);
}

CLine LineThroughPoints(int x1, int y1, int x2, int y2)
{
	return LineThroughPoints(CFPoint(x1, y1), CFPoint(x2, y2));
}

CLine LineThroughPoints(const ZObj::CPoint& p1, const ZObj::CPoint& p2)
{
	return LineThroughPoints(CFPoint(p1), CFPoint(p2));
}

CLine LineThroughPoints(const CPoint3& u, const CPoint3& v)
{
	TWO_D_CHECK(!(isSmall(u.w) && isSmall(v.w)));
	CLine line(u.y * v.w - u.w * v.y, v.x * u.w - v.w * u.x, 0);
	TWO_D_CHECK(std::fabs(line.a) + std::fabs(line.b) > TwoDimensionalTolerance);
	const double length = std::sqrt(line.a * line.a + line.b * line.b);
	line.a /= length;
	line.b /= length;
	const CFPoint finite = (!isSmall(u.w) ? u : v).ToCartesian();
	line.c = -(line.a * finite.x + line.b * finite.y);
	return line;
}

CLine LineWithNormal(const CFPoint& normal, const CFPoint& point)
{
	return CLine(normal.x, normal.y, -(normal.x * point.x + normal.y * point.y));
}

CLine LineWithNormal(const CFPoint& normal, const ZObj::CPoint& point)
{
	return LineWithNormal(normal, CFPoint(point));
}

CLine LineWithDirection(const CFPoint& direction, const CFPoint& point)
{
	return CLine(direction.y, -direction.x, -(direction.y * point.x - direction.x * point.y));
}

CLine LineWithDirection(const CFPoint& direction, const ZObj::CPoint& point)
{
	return LineWithDirection(direction, CFPoint(point));
}

double SignedDistance(const CFPoint& point, const CLine& line)
{
	return valueAt(line, point);
}

double SignedDistance(const ZObj::CPoint& point, const CLine& line)
{
	return valueAt(line, CFPoint(point));
}

double GetAngleCosine(const CLine& line1, const CLine& line2)
{
	const double cosine = std::fabs(line1.a * line2.a + line1.b * line2.b);
	return cosine < 1 ? cosine : 1.0;
}

CFPoint ProjectOnLine(const CFPoint& point, const CLine& line)
{
	const double t = line.b * point.x - line.a * point.y;
	return CFPoint(line.b * t - line.a * line.c, -line.b * line.c - line.a * t);
}

CFPoint ProjectOnLine(const ZObj::CPoint& point, const CLine& line)
{
	return ProjectOnLine(CFPoint(point), line);
}

CLine Bisector(const CLine& line1, const CLine& line2, bool oriented)
{
	const double sign = oriented && line1.a * line2.a + line1.b * line2.b < 0 ? -1.0 : 1.0;
	CLine line(line1.a + sign * line2.a, line1.b + sign * line2.b, line1.c + sign * line2.c);
	if (isSmall(line.a) && isSmall(line.b)) {
		line = line1;
	}
	line.Normalize(false);
	return line;
}

bool IsUnitVector(double x, double y)
{
	return std::fabs(x * x + y * y - 1) <= TwoDimensionalTolerance;
}

CPoint3 Cross(const CPoint3& u, const CPoint3& v)
{
	CPoint3 r(u.y * v.w - u.w * v.y, u.w * v.x - u.x * v.w, u.x * v.y - u.y * v.x, true);
	if (isSmall(r.x) && isSmall(r.y) && isSmall(r.w)) {
		return CPoint3(-u.y, u.x, 0, false);
	}
	return r;
}

CPoint3 Cross(const CLine& line1, const CLine& line2)
{
	return Cross(CPoint3(line1.a, line1.b, line1.c, false), CPoint3(line2.a, line2.b, line2.c, false));
}

CFPoint MidPoint(const CFPoint& p1, const CFPoint& p2)
{
	return CFPoint((p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5);
}

CFPoint MidPoint(const CSegment& segment)
{
	return MidPoint(segment.start, segment.end);
}

double Distance(const CFPoint& p1, const CFPoint& p2)
{
	return std::sqrt(SquaredDistance(p1, p2));
}

double Distance(const ZObj::CPoint& p1, const ZObj::CPoint& p2)
{
	const ZObj::int32 dx = WrapSub(p1.x, p2.x);
	const ZObj::int32 dy = WrapSub(p1.y, p2.y);
	return std::sqrt(static_cast<double>(WrapAdd(WrapMul(dx, dx), WrapMul(dy, dy))));
}

double SquaredDistance(const CFPoint& p1, const CFPoint& p2)
{
	const double dx = p1.x - p2.x;
	const double dy = p1.y - p2.y;
	return dx * dx + dy * dy;
}

bool AreEqual(const CFPoint& p1, const CFPoint& p2)
{
	return std::fabs(p1.x - p2.x) + std::fabs(p1.y - p2.y) <= TwoDimensionalTolerance;
}

double CrossProduct(const CFPoint& u, const CFPoint& v)
{
	return u.x * v.y - u.y * v.x;
}

double CrossProduct(const ZObj::CPoint& u, const CFPoint& v)
{
	return CrossProduct(CFPoint(u), v);
}

// --- rotations

CRotation::CRotation(double s_, double c_, const CFPoint& shift) : s(s_), c(c_), tx(shift.x), ty(shift.y)
{
	checkUnitPair(s, c);
}

CRotation::CRotation(double s_, double c_, const CFPoint& centre, const CFPoint& target)
	: s(s_), c(c_), tx(0), ty(0)
{
	checkUnitPair(s, c);
	const CFPoint turned = ApplyToVector(centre);
	tx = target.x - turned.x;
	ty = target.y - turned.y;
}

CRotation CRotation::AroundCentre(double s, double c, const CFPoint& centre)
{
	return CRotation(s, c, centre, CFPoint());
}

CFPoint CRotation::Apply(const CFPoint& point) const
{
	return CFPoint(c * point.x + s * point.y + tx, -s * point.x + c * point.y + ty);
}

CFPoint CRotation::ApplyToVector(const CFPoint& vector) const
{
	return CFPoint(c * vector.x + s * vector.y, -s * vector.x + c * vector.y);
}

CFPoint CRotation::ApplyInverse(const CFPoint& point) const
{
	return ApplyInverseToVector(CFPoint(point.x - tx, point.y - ty));
}

CFPoint CRotation::ApplyInverseToVector(const CFPoint& vector) const
{
	return CFPoint(c * vector.x - s * vector.y, s * vector.x + c * vector.y);
}

CLine CRotation::Apply(const CLine& line) const
{
	CLine image(c * line.a + s * line.b, c * line.b - s * line.a,
		line.c - line.a * (c * tx - s * ty) - line.b * (c * ty + s * tx));
	image.Normalize(false);
	return image;
}

CLine CRotation::ApplyInverse(const CLine& line) const
{
	CLine image(c * line.a - s * line.b, c * line.b + s * line.a, line.c + line.a * tx + line.b * ty);
	image.Normalize(false);
	return image;
}

// --- intersections and distances

bool FindIntersection(const CLine& line, const CSegment& segment, CFPoint& point)
{
	if (valueAt(line, segment.start) * valueAt(line, segment.end) > 0) {
		return false;
	}
	const CPoint3 meeting = Cross(LineThroughPoints(segment), line);
	if (isSmall(meeting.w)) {
		return false;
	}
	point = CFPoint(meeting.x / meeting.w, meeting.y / meeting.w);
	return true;
}

bool HasIntersection(const CSegment& segment1, const CSegment& segment2)
{
	const CLine line1 = LineThroughPoints(segment1);
	if (valueAt(line1, segment2.start) * valueAt(line1, segment2.end) > 0) {
		return false;
	}
	const CLine line2 = LineThroughPoints(segment2);
	return valueAt(line2, segment1.start) * valueAt(line2, segment1.end) <= 0;
}

bool FindIntersection(const CSegment& segment1, const CSegment& segment2, CFPoint& point)
{
	if (!HasIntersection(segment1, segment2)) {
		return false;
	}
	const CPoint3 meeting = Cross(LineThroughPoints(segment1), LineThroughPoints(segment2));
	TWO_D_CHECK(!isSmall(meeting.w));
	point = CFPoint(meeting.x / meeting.w, meeting.y / meeting.w);
	return true;
}

bool HasIntersection(const CLine& line, const CSegment& segment)
{
	return valueAt(line, segment.start) * valueAt(line, segment.end) <= 0;
}

double DistanceToSegment(const CFPoint& point, const CSegment& segment)
{
	const CLine line = LineThroughPoints(segment);
	const CFPoint along(line.b, -line.a);
	const double d = valueAt(line, point);
	const double t = along.x * point.x + along.y * point.y;
	const double t1 = along.x * segment.start.x + along.y * segment.start.y - t;
	const double t2 = along.x * segment.end.x + along.y * segment.end.y - t;
	if (t1 * t2 <= 0) {
		return std::fabs(d);
	}
	const double nearer = std::fmin(std::fabs(t1), std::fabs(t2));
	return std::sqrt(nearer * nearer + d * d);
}

double LimitedDistanceToSegment(const CFPoint& point, const CSegment& segment, double limit)
{
	const double d = valueAt(LineThroughPoints(segment), point);
	if (d > limit) {
		return d;
	}
	return DistanceToSegment(point, segment);
}

CLine SeparatingLine(const ZObj::CPoint& point, const Geometry::CSegment& segment, bool towardsNormal)
{
	const CFPoint p(point);
	const CFPoint a(segment.start);
	const CFPoint b(segment.end);
	const CLine line = LineThroughPoints(a, b);
	const CFPoint normal(line.a, line.b);
	const CFPoint along(line.b, -line.a);
	const double tp = along.x * p.x + along.y * p.y;
	const double tA = along.x * a.x + along.y * a.y - tp;
	const double tB = along.x * b.x + along.y * b.y - tp;
	CFPoint nearest;
	if (tA * tB <= 0) {
		nearest = ProjectOnLine(p, line);
	} else {
		nearest = std::fabs(tB) > std::fabs(tA) ? a : b;
	}
	CFPoint m = normal;
	if (std::fabs(nearest.x - p.x) + std::fabs(nearest.y - p.y) > TwoDimensionalTolerance) {
		const double length = Distance(nearest, p);
		m = CFPoint((nearest.x - p.x) / length, (nearest.y - p.y) / length);
	}
	const double facing = normal.x * m.x + normal.y * m.y;
	if ((facing < 0 && towardsNormal) || (facing > 0 && !towardsNormal)) {
		m = CFPoint(-m.x, -m.y);
	}
	const CFPoint middle = MidPoint(p, nearest);
	return CLine(m.x, m.y, -(m.x * middle.x + m.y * middle.y));
}

} // namespace TwoDimensionalGeometry
} // namespace Morvane

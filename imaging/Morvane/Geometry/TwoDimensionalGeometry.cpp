#include "Morvane/Geometry/TwoDimensionalGeometry.h"

#include "Morvane/Geometry/TwoDimensionalPlane.h"

#include <cmath>

namespace Morvane {
namespace TwoDimensionalGeometry {

using Geometry::WrapAdd;
using Geometry::WrapMul;
using Geometry::WrapSub;
using Plane::CDoublePlane;

const char* const TwoDimensionalGeometrySource = "Morvane/src/TwoDimensionalGeometry";

#define TWO_D_CHECK(condition) MORVANE_GEOMETRY_CHECK(condition, TwoDimensionalGeometrySource)

namespace {

void checkUnitPair(double s, double c)
{
	TWO_D_CHECK(IsUnitVector(s, c));
}

} // namespace

// --- lines, points, segments

void CLine::Normalize(bool flip)
{
	Plane::normalize<CDoublePlane>(*this, flip);
}

CPoint3::CPoint3(double x_, double y_, double w_, bool keepWNonNegative) : x(x_), y(y_), w(w_)
{
	if (keepWNonNegative && w < 0) {
		Plane::negate(x, y, w);
	}
}

CFPoint CPoint3::ToCartesian() const
{
	TWO_D_CHECK(!IsAtInfinity());
	return CFPoint(x / w, y / w);
}

bool CPoint3::IsAtInfinity() const
{
	return CDoublePlane::IsSmall(w);
}

double CSegment::Length() const
{
	return Distance(start, end);
}

CLine LineThroughPoints(const CFPoint& p1, const CFPoint& p2)
{
	return Plane::lineThroughPoints<CDoublePlane>(p1, p2);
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
	TWO_D_CHECK(!(CDoublePlane::IsSmall(u.w) && CDoublePlane::IsSmall(v.w)));
	CLine line(u.y * v.w - u.w * v.y, v.x * u.w - v.w * u.x, 0);
	TWO_D_CHECK(std::fabs(line.a) + std::fabs(line.b) > TwoDimensionalTolerance);
	const double length = std::sqrt(line.a * line.a + line.b * line.b);
	line.a /= length;
	line.b /= length;
	const CFPoint finite = (!CDoublePlane::IsSmall(u.w) ? u : v).ToCartesian();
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
	return Plane::signedDistance<CDoublePlane>(point, line);
}

double SignedDistance(const ZObj::CPoint& point, const CLine& line)
{
	return SignedDistance(CFPoint(point), line);
}

double GetAngleCosine(const CLine& line1, const CLine& line2)
{
	const double cosine = std::fabs(line1.a * line2.a + line1.b * line2.b);
	return cosine < 1 ? cosine : 1.0;
}

CFPoint ProjectOnLine(const CFPoint& point, const CLine& line)
{
	return Plane::projectOnLine<CDoublePlane>(point, line);
}

CFPoint ProjectOnLine(const ZObj::CPoint& point, const CLine& line)
{
	return ProjectOnLine(CFPoint(point), line);
}

CLine Bisector(const CLine& line1, const CLine& line2, bool oriented)
{
	const double sign = oriented && line1.a * line2.a + line1.b * line2.b < 0 ? -1.0 : 1.0;
	CLine line(line1.a + sign * line2.a, line1.b + sign * line2.b, line1.c + sign * line2.c);
	if (CDoublePlane::IsSmall(line.a) && CDoublePlane::IsSmall(line.b)) {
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
	return Plane::cross<CDoublePlane>(u, v);
}

CPoint3 Cross(const CLine& line1, const CLine& line2)
{
	return Plane::cross<CDoublePlane>(line1, line2);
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
	return Plane::areEqual<CDoublePlane>(p1, p2);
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

CRotation::CRotation(double s_, double c_, const CFPoint& centre, const CFPoint& target) : s(s_), c(c_), tx(0), ty(0)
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
	return Plane::applyRotation<CDoublePlane>(*this, point);
}

CFPoint CRotation::ApplyToVector(const CFPoint& vector) const
{
	return Plane::turn<CDoublePlane>(*this, vector);
}

CFPoint CRotation::ApplyInverse(const CFPoint& point) const
{
	return Plane::applyInverseRotation<CDoublePlane>(*this, point);
}

CFPoint CRotation::ApplyInverseToVector(const CFPoint& vector) const
{
	return Plane::turnBack<CDoublePlane>(*this, vector);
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
	return Plane::findIntersection<CDoublePlane>(line, segment, point);
}

bool HasIntersection(const CSegment& segment1, const CSegment& segment2)
{
	return Plane::hasIntersection<CDoublePlane>(segment1, segment2);
}

bool FindIntersection(const CSegment& segment1, const CSegment& segment2, CFPoint& point)
{
	if (!HasIntersection(segment1, segment2)) {
		return false;
	}
	const CPoint3 meeting = Cross(LineThroughPoints(segment1), LineThroughPoints(segment2));
	TWO_D_CHECK(!CDoublePlane::IsSmall(meeting.w));
	point = CFPoint(meeting.x / meeting.w, meeting.y / meeting.w);
	return true;
}

bool HasIntersection(const CLine& line, const CSegment& segment)
{
	return SignedDistance(segment.start, line) * SignedDistance(segment.end, line) <= 0;
}

double DistanceToSegment(const CFPoint& point, const CSegment& segment)
{
	return Plane::distanceToSegment<CDoublePlane>(point, segment);
}

double LimitedDistanceToSegment(const CFPoint& point, const CSegment& segment, double limit)
{
	const double d = SignedDistance(point, LineThroughPoints(segment));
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

#include "Morvane/Geometry/FloatLine.h"

#include <cfloat>
#include <cmath>

namespace Morvane {
namespace Geometry {

const char* const FloatLineSource = "Morvane/src/Geometry.FloatLine";
const char* const HomogeneousPointSource = "Morvane.Geometry.HomogeneousPoint";

namespace {

bool isSmall(double value)
{
	return std::fabs(value) <= GeometryTolerance;
}

} // namespace

// --- meeting points

CFPoint ToCartesian(const CHomogeneousPoint& point)
{
	MORVANE_GEOMETRY_CHECK(point.W > GeometryTolerance || point.W < -GeometryTolerance, HomogeneousPointSource);
	return CFPoint(point.X / point.W, point.Y / point.W);
}

CHomogeneousPoint Cross(const CFloatLine& line1, const CFloatLine& line2)
{
	const CHomogeneousPoint point(line1.b * line2.c - line1.c * line2.b, line1.c * line2.a - line2.c * line1.a,
								  line2.b * line1.a - line1.b * line2.a);
	if (isSmall(point.X) && isSmall(point.Y) && isSmall(point.W)) {
		return CHomogeneousPoint(-line1.b, line1.a, 0);
	}
	return point;
}

// --- CFloatLine: construction

CFloatLine::CFloatLine(double a_, double b_, double c_) : a(a_), b(b_), c(c_)
{
	MORVANE_GEOMETRY_CHECK(std::fabs(a) + std::fabs(b) > GeometryTolerance, FloatLineSource);
	Normalize();
}

CFloatLine::CFloatLine(const CFPoint& p1, const CFPoint& p2) : a(p1.y - p2.y), b(p2.x - p1.x), c(0)
{
	MORVANE_GEOMETRY_CHECK(std::fabs(a) + std::fabs(b) > GeometryTolerance, FloatLineSource);
	c = -(p1.x * a) - p1.y * b;
	Normalize();
}

CFloatLine::CFloatLine(const CFPoint& point, const CFloatVector& direction)
	: CFloatLine(point, CFPoint(point.x + direction.x, point.y + direction.y))
{}

CFloatLine::CFloatLine(const CFSegment& segment) : CFloatLine(segment.start, segment.end) {}

CFloatLine::CFloatLine(const CHomogeneousPoint& p, const CHomogeneousPoint& q)
{
	MORVANE_GEOMETRY_CHECK(p.W > GeometryTolerance || q.W > GeometryTolerance, FloatLineSource);
	a = p.Y * q.W - p.W * q.Y;
	b = q.X * p.W - p.X * q.W;
	MORVANE_GEOMETRY_CHECK(std::fabs(a) + std::fabs(b) > GeometryTolerance, FloatLineSource);
	const CFPoint finite = ToCartesian(p.W > GeometryTolerance ? p : q);
	c = -finite.x * a - b * finite.y;
	Normalize();
}

CFloatLine::CFloatLine(const CLine& line)
	: CFloatLine(static_cast<double>(line.a), static_cast<double>(line.b), static_cast<double>(line.c))
{}

void CFloatLine::Normalize()
{
	const double s = std::sqrt(a * a + b * b);
	MORVANE_GEOMETRY_CHECK(s > 0, FloatLineSource);
	a /= s;
	b /= s;
	c /= s;
}

void CFloatLine::MakeBNonNegative()
{
	if (b < 0) {
		a = -a;
		b = -b;
		c = -c;
	}
}

CFloatLine CFloatLine::GetPerpendicular(const CFPoint& point) const
{
	return CFloatLine(point, CFPoint(point.x + a, point.y + b));
}

CFloatLine CFloatLine::GetParallel(const CFPoint& point) const
{
	return CFloatLine(point, CFPoint(point.x + b, point.y - a));
}

CFloatLine CFloatLine::GetBisector(const CFloatLine& line1, const CFloatLine& line2, bool oriented)
{
	const double sign = oriented && line1.a * line2.a + line1.b * line2.b < 0 ? -1.0 : 1.0;
	const double a = line1.a + sign * line2.a;
	const double b = line1.b + sign * line2.b;
	const double c = line1.c + sign * line2.c;
	if (isSmall(a) && isSmall(b)) {
		return line1;
	}
	return CFloatLine(a, b, c);
}

// --- relations

bool CFloatLine::IsParallel(const CFloatLine& other) const
{
	return isSmall(a * other.b - b * other.a);
}

bool CFloatLine::IsPerpendicular(const CFloatLine& other) const
{
	return isSmall(a * other.a + b * other.b);
}

double CFloatLine::GetAngleCosine(const CFloatLine& other) const
{
	const double cosine = std::fabs(a * other.a + b * other.b);
	return cosine < 1 ? cosine : 1.0;
}

bool CFloatLine::IsCoincident(const CFloatLine& other) const
{
	if (!IsParallel(other)) {
		return false;
	}
	if (isSmall(b)) {
		return isSmall(a * other.c - other.a * c);
	}
	return isSmall(b * other.c - other.b * c);
}

bool CFloatLine::IsEqualOriented(const CFloatLine& other) const
{
	return IsCoincident(other) && a * other.a >= 0 && b * other.b >= 0;
}

// --- points, segments and polygons against the line

int CFloatLine::GetSide(const CFPoint& point) const
{
	const double distance = SignedDistance(point);
	if (isSmall(distance)) {
		return 0;
	}
	return distance > 0 ? 1 : -1;
}

bool CFloatLine::Contains(const CFPoint& point) const
{
	return isSmall(SignedDistance(point));
}

bool CFloatLine::Contains(const CFSegment& segment) const
{
	return Contains(segment.start) && Contains(segment.end);
}

double CFloatLine::SignedDistance(const CFSegment& segment) const
{
	const double d1 = SignedDistance(segment.start);
	const double d2 = SignedDistance(segment.end);
	if (d1 * d2 < 0) {
		return 0;
	}
	return std::fabs(d1) < std::fabs(d2) ? d1 : d2;
}

double CFloatLine::SignedDistance(const CFPolygon& polygon) const
{
	double nearest = DBL_MAX;
	for (int i = 0; i < polygon.GetVertexCount(); i++) {
		const double distance = SignedDistance(polygon.GetSide(i));
		if (std::fabs(distance) < std::fabs(nearest)) {
			nearest = distance;
		}
	}
	return nearest;
}

CFPoint CFloatLine::GetPoint(double position) const
{
	MORVANE_GEOMETRY_CHECK(a != 0 || b != 0, FloatLineSource);
	return CFPoint(b * position - a * c, -b * c - a * position);
}

CFSegment CFloatLine::GetSegment(double position1, double position2) const
{
	return CFSegment(GetPoint(position1), GetPoint(position2));
}

CProjectionInterval CFloatLine::GetProjectionInterval(const CFSegment& segment) const
{
	const double t1 = GetPosition(segment.start);
	const double t2 = GetPosition(segment.end);
	return t1 <= t2 ? CProjectionInterval(t1, t2) : CProjectionInterval(t2, t1);
}

CProjectionInterval CFloatLine::GetProjectionInterval(const CFPolygon& polygon) const
{
	MORVANE_GEOMETRY_CHECK(polygon.GetVertexCount() > 0, FloatLineSource);
	CProjectionInterval interval(GetPosition(polygon[0]), GetPosition(polygon[0]));
	for (int i = 1; i < polygon.GetVertexCount(); i++) {
		const double position = GetPosition(polygon[i]);
		if (position < interval.first) {
			interval.first = position;
		} else if (position > interval.second) {
			interval.second = position;
		}
	}
	return interval;
}

CFSegment CFloatLine::GetExtremeVertices(const CFPolygon& polygon) const
{
	MORVANE_GEOMETRY_CHECK(polygon.GetVertexCount() > 0, FloatLineSource);
	int least = 0;
	int greatest = 0;
	double leastPosition = GetPosition(polygon[0]);
	double greatestPosition = leastPosition;
	for (int i = 1; i < polygon.GetVertexCount(); i++) {
		const double position = GetPosition(polygon[i]);
		if (position < leastPosition) {
			leastPosition = position;
			least = i;
		}
		if (position > greatestPosition) {
			greatestPosition = position;
			greatest = i;
		}
	}
	return CFSegment(polygon[least], polygon[greatest]);
}

CFPoint CFloatLine::Project(const CFPoint& point) const
{
	return ToCartesian(Cross(GetPerpendicular(point), *this));
}

CFSegment CFloatLine::Project(const CFSegment& segment) const
{
	return CFSegment(Project(segment.start), Project(segment.end));
}

bool FindIntersection(const CFloatLine& line1, const CFloatLine& line2, CFPoint& point)
{
	// The raw product, without the replacement Cross makes for a line given twice: w decides alone.
	const CHomogeneousPoint meeting(line1.b * line2.c - line1.c * line2.b, line1.c * line2.a - line2.c * line1.a,
									line2.b * line1.a - line1.b * line2.a);
	if (!(meeting.W > GeometryTolerance)) {
		return false;
	}
	point = CFPoint(meeting.X / meeting.W, meeting.Y / meeting.W);
	return true;
}

} // namespace Geometry
} // namespace Morvane

#include "Morvane/Geometry/GeometryTypes.h"

#include <cmath>

namespace Morvane {
namespace Geometry {

const char* const GeometrySource = "Morvane/src/Geometry";
const char* const FloatVectorSource = "Morvane/src/Geometry.FloatVector";

CFloatVector CFloatVector::Normalized() const
{
	const double length = std::sqrt(x * x + y * y);
	if (length > GeometryTolerance) {
		return CFloatVector(x / length, y / length);
	}
	return *this;
}

ZObj::CPoint ToPoint(const CFloatVector& vector)
{
	return ZObj::CPoint(RoundHalfAway(vector.x), RoundHalfAway(vector.y));
}

bool AreEqual(const CFPoint& p1, const CFPoint& p2)
{
	return std::fabs(p1.x - p2.x) + std::fabs(p1.y - p2.y) <= GeometryTolerance;
}

double AngleCosine(const CFloatVector& u, const CFloatVector& v)
{
	const double r = std::sqrt((u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y));
	// Written as a negated comparison so that a NaN is refused too.
	MORVANE_GEOMETRY_CHECK(r > 0, FloatVectorSource);
	const double cosine = DotProduct(u, v) / r;
	return cosine < -1 ? -1.0 : (cosine > 1 ? 1.0 : cosine);
}

double SignedAngle(const CFloatVector& u, const CFloatVector& v)
{
	const double angle = std::acos(AngleCosine(u, v));
	return CrossProduct(u, v) >= 0 ? angle : -angle;
}

} // namespace Geometry
} // namespace Morvane

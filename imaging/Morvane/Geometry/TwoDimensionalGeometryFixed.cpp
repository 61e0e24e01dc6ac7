#include "Morvane/Geometry/TwoDimensionalGeometryFixed.h"

#include "Morvane/Geometry/TwoDimensionalPlane.h"

namespace Morvane {
namespace TwoDimensionalGeometry {
namespace Fixed {

using Plane::CFixedPlane;
using ZObj::int64;
using ZObj::uint64;

#define FIXED_CHECK(condition) MORVANE_GEOMETRY_CHECK(condition, TwoDimensionalGeometrySource)

namespace {

TFixed narrow(int64 value)
{
	return static_cast<TFixed>(static_cast<ZObj::uint32>(static_cast<uint64>(value)));
}

// The largest r with r² <= value.
uint64 integerRoot(uint64 value)
{
	uint64 root = 0;
	uint64 bit = uint64(1) << 62;
	while (bit > value) {
		bit >>= 2;
	}
	while (bit != 0) {
		if (value >= root + bit) {
			value -= root + bit;
			root = (root >> 1) + bit;
		} else {
			root >>= 1;
		}
		bit >>= 2;
	}
	return root;
}

} // namespace

TFixed FixedMul(TFixed a, TFixed b)
{
	// Arithmetic shift: the product rounds towards minus infinity, as the engine's build does.
	return narrow((static_cast<int64>(a) * b) >> 15);
}

TFixed FixedDiv(TFixed a, TFixed b)
{
	FIXED_CHECK(b != 0);
	const int64 quotient = static_cast<int64>(a) * FixedOne / b;
	if (quotient > FixedSaturation) {
		return FixedSaturation;
	}
	if (quotient < -FixedSaturation) {
		return -FixedSaturation;
	}
	return static_cast<TFixed>(quotient);
}

TFixed FixedLength(TFixed x, TFixed y)
{
	const TFixed ax = CFixedPlane::Absolute(x);
	const TFixed ay = CFixedPlane::Absolute(y);
	const TFixed larger = ax > ay ? ax : ay;
	const TFixed smaller = ax > ay ? ay : ax;
	if (larger == 0) {
		return 0;
	}
	const TFixed ratio = FixedDiv(smaller, larger);
	const uint64 scaled = static_cast<uint64>(FixedOne + FixedMul(ratio, ratio)) * FixedOne;
	return FixedMul(larger, static_cast<TFixed>(integerRoot(scaled)));
}

void CFixedLine::Normalize(bool flip)
{
	Plane::normalize<CFixedPlane>(*this, flip);
}

CFixedPoint3::CFixedPoint3(TFixed x_, TFixed y_, TFixed w_, bool keepWNonNegative) : x(x_), y(y_), w(w_)
{
	if (keepWNonNegative && w < 0) {
		Plane::negate(x, y, w);
	}
}

bool CFixedPoint3::IsAtInfinity() const
{
	if (CFixedPlane::IsSmall(w)) {
		return true;
	}
	return CFixedPlane::Absolute(FixedDiv(x, w)) > FixedInfinityLimit ||
		   CFixedPlane::Absolute(FixedDiv(y, w)) > FixedInfinityLimit;
}

CFixedPoint CFixedPoint3::ToCartesian() const
{
	FIXED_CHECK(!IsAtInfinity());
	return CFixedPoint(FixedDiv(x, w), FixedDiv(y, w));
}

CFixedRotation::CFixedRotation(TFixed s_, TFixed c_, const CFixedPoint& shift) : s(s_), c(c_), tx(shift.x), ty(shift.y)
{
	FIXED_CHECK(CFixedPlane::Absolute(s) <= FixedOne && CFixedPlane::Absolute(c) <= FixedOne &&
				CFixedPlane::IsSmall(FixedMul(s, s) + FixedMul(c, c) - FixedOne));
}

CFixedRotation CFixedRotation::AroundCentre(TFixed s, TFixed c, const CFixedPoint& centre)
{
	CFixedRotation rotation(s, c, CFixedPoint());
	const CFixedPoint turned = rotation.Apply(centre);
	rotation.tx = -turned.x;
	rotation.ty = -turned.y;
	return rotation;
}

CFixedPoint CFixedRotation::Apply(const CFixedPoint& point) const
{
	return Plane::applyRotation<CFixedPlane>(*this, point);
}

CFixedPoint CFixedRotation::ApplyInverse(const CFixedPoint& point) const
{
	return Plane::applyInverseRotation<CFixedPlane>(*this, point);
}

bool AreEqual(const CFixedPoint& p1, const CFixedPoint& p2)
{
	return Plane::areEqual<CFixedPlane>(p1, p2);
}

bool IsUnitVector(TFixed x, TFixed y)
{
	const TFixed limit = 2 * FixedOne;
	return CFixedPlane::Absolute(x) <= limit && CFixedPlane::Absolute(y) <= limit &&
		   CFixedPlane::IsSmall(FixedMul(x, x) + FixedMul(y, y) - FixedOne);
}

CFixedLine LineThroughPoints(const CFixedPoint& p1, const CFixedPoint& p2)
{
	return Plane::lineThroughPoints<CFixedPlane>(p1, p2);
}

TFixed SignedDistance(const CFixedPoint& point, const CFixedLine& line)
{
	return Plane::signedDistance<CFixedPlane>(point, line);
}

CFixedPoint ProjectOnLine(const CFixedPoint& point, const CFixedLine& line)
{
	return Plane::projectOnLine<CFixedPlane>(point, line);
}

CFixedPoint3 Cross(const CFixedPoint3& u, const CFixedPoint3& v)
{
	return Plane::cross<CFixedPlane>(u, v);
}

CFixedPoint3 Cross(const CFixedLine& line1, const CFixedLine& line2)
{
	return Plane::cross<CFixedPlane>(line1, line2);
}

CFixedPoint MidPoint(const CFixedPoint& p1, const CFixedPoint& p2)
{
	return CFixedPoint(static_cast<TFixed>((static_cast<int64>(p1.x) + p2.x) / 2),
					   static_cast<TFixed>((static_cast<int64>(p1.y) + p2.y) / 2));
}

double SquaredDistance(const CFixedPoint& p1, const CFixedPoint& p2)
{
	const double dx = (static_cast<double>(p1.x) - p2.x) / FixedOne;
	const double dy = (static_cast<double>(p1.y) - p2.y) / FixedOne;
	return dx * dx + dy * dy;
}

bool FindIntersection(const CFixedLine& line, const CFixedSegment& segment, CFixedPoint& point)
{
	return Plane::findIntersection<CFixedPlane>(line, segment, point);
}

bool HasIntersection(const CFixedSegment& segment1, const CFixedSegment& segment2)
{
	return Plane::hasIntersection<CFixedPlane>(segment1, segment2);
}

TFixed DistanceToSegment(const CFixedPoint& point, const CFixedSegment& segment)
{
	return Plane::distanceToSegment<CFixedPlane>(point, segment);
}

CFixedSegment GetExtremePoints(const CFixedPolygon& polygon, const CFixedPoint& direction)
{
	FIXED_CHECK(polygon.Size() >= 2);
	return Plane::extremePoints<CFixedPlane>(polygon, direction.x, direction.y);
}

bool GetChord(const CFixedLine& line, const CFixedPolygon& polygon, CFixedSegment& chord)
{
	return Plane::chordOf<CFixedPlane>(line, polygon, chord);
}

bool IsPointInside(const CFixedPoint& point, const CFixedPolygon& polygon)
{
	return Plane::isPointInside<CFixedPlane>(point, polygon);
}

ZObj::CRect GetBoundingRect(const CFixedPolygon& polygon)
{
	if (polygon.Size() == 0) {
		return ZObj::CRect();
	}
	const ZObj::CRect extremes = Plane::extremesOf<ZObj::CRect>(polygon);
	// Floor and ceiling of Q15 values by arithmetic shifts.
	return Plane::nonEmptyOrZero(
		ZObj::CRect(extremes.left >> 15, extremes.top >> 15, -((-extremes.right) >> 15), -((-extremes.bottom) >> 15)));
}

TFixed DistanceToBoundary(const CFixedPoint& point, const CFixedPolygon& polygon)
{
	return Plane::distanceToBoundary<CFixedPlane>(point, polygon);
}

bool QuadranglesOverlap(const CFixedPolygon& quadrangle1, const CFixedPolygon& quadrangle2)
{
	return Plane::quadranglesOverlap<CFixedPlane>(quadrangle1, quadrangle2);
}

} // namespace Fixed
} // namespace TwoDimensionalGeometry
} // namespace Morvane

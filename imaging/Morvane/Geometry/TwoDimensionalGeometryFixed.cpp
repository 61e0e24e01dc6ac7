#include "Morvane/Geometry/TwoDimensionalGeometryFixed.h"

namespace Morvane {
namespace TwoDimensionalGeometry {
namespace Fixed {

using ZObj::int64;
using ZObj::uint64;

#define FIXED_CHECK(condition) MORVANE_GEOMETRY_CHECK(condition, TwoDimensionalGeometrySource)

namespace {

TFixed absolute(TFixed value)
{
	return value < 0 ? -value : value;
}

bool isSmall(TFixed value)
{
	return value > -FixedTolerance && value < FixedTolerance;
}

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

TFixed dot(TFixed ax, TFixed ay, TFixed bx, TFixed by)
{
	return FixedMul(ax, bx) + FixedMul(ay, by);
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
	const TFixed ax = absolute(x);
	const TFixed ay = absolute(y);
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
	const TFixed length = FixedLength(a, b);
	FIXED_CHECK(length > 0);
	a = FixedDiv(a, length);
	b = FixedDiv(b, length);
	c = FixedDiv(c, length);
	if (flip && b < 0) {
		a = -a;
		b = -b;
		c = -c;
	}
}

CFixedPoint3::CFixedPoint3(TFixed x_, TFixed y_, TFixed w_, bool keepWNonNegative) : x(x_), y(y_), w(w_)
{
	if (keepWNonNegative && w < 0) {
		x = -x;
		y = -y;
		w = -w;
	}
}

bool CFixedPoint3::IsAtInfinity() const
{
	if (isSmall(w)) {
		return true;
	}
	return absolute(FixedDiv(x, w)) > FixedInfinityLimit || absolute(FixedDiv(y, w)) > FixedInfinityLimit;
}

CFixedPoint CFixedPoint3::ToCartesian() const
{
	FIXED_CHECK(!IsAtInfinity());
	return CFixedPoint(FixedDiv(x, w), FixedDiv(y, w));
}

CFixedRotation::CFixedRotation(TFixed s_, TFixed c_, const CFixedPoint& shift) : s(s_), c(c_), tx(shift.x), ty(shift.y)
{
	FIXED_CHECK(absolute(s) <= FixedOne && absolute(c) <= FixedOne &&
		isSmall(FixedMul(s, s) + FixedMul(c, c) - FixedOne));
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
	return CFixedPoint(FixedMul(c, point.x) + FixedMul(s, point.y) + tx, -FixedMul(s, point.x) + FixedMul(c, point.y) + ty);
}

CFixedPoint CFixedRotation::ApplyInverse(const CFixedPoint& point) const
{
	const TFixed dx = point.x - tx;
	const TFixed dy = point.y - ty;
	return CFixedPoint(FixedMul(c, dx) - FixedMul(s, dy), FixedMul(s, dx) + FixedMul(c, dy));
}

bool AreEqual(const CFixedPoint& p1, const CFixedPoint& p2)
{
	return absolute(p1.x - p2.x) + absolute(p1.y - p2.y) < FixedTolerance;
}

bool IsUnitVector(TFixed x, TFixed y)
{
	const TFixed limit = 2 * FixedOne;
	return absolute(x) <= limit && absolute(y) <= limit && isSmall(FixedMul(x, x) + FixedMul(y, y) - FixedOne);
}

CFixedLine LineThroughPoints(const CFixedPoint& p1, const CFixedPoint& p2)
{
	TFixed a = p1.y - p2.y;
	TFixed b = p2.x - p1.x;
	FIXED_CHECK(absolute(a) + absolute(b) >= FixedTolerance);
	const TFixed length = FixedLength(a, b);
	a = FixedDiv(a, length);
	b = FixedDiv(b, length);
	return CFixedLine(a, b, -(FixedMul(a, p1.x) + FixedMul(b, p1.y)));
}

TFixed SignedDistance(const CFixedPoint& point, const CFixedLine& line)
{
	return FixedMul(line.a, point.x) + FixedMul(line.b, point.y) + line.c;
}

CFixedPoint ProjectOnLine(const CFixedPoint& point, const CFixedLine& line)
{
	const TFixed t = FixedMul(line.b, point.x) - FixedMul(line.a, point.y);
	return CFixedPoint(FixedMul(line.b, t) - FixedMul(line.a, line.c), -FixedMul(line.b, line.c) - FixedMul(line.a, t));
}

CFixedPoint3 Cross(const CFixedPoint3& u, const CFixedPoint3& v)
{
	const CFixedPoint3 r(FixedMul(u.y, v.w) - FixedMul(u.w, v.y), FixedMul(u.w, v.x) - FixedMul(u.x, v.w),
		FixedMul(u.x, v.y) - FixedMul(u.y, v.x), true);
	if (isSmall(r.x) && isSmall(r.y) && isSmall(r.w)) {
		return CFixedPoint3(-u.y, u.x, 0, false);
	}
	return r;
}

CFixedPoint3 Cross(const CFixedLine& line1, const CFixedLine& line2)
{
	return Cross(CFixedPoint3(line1.a, line1.b, line1.c, false), CFixedPoint3(line2.a, line2.b, line2.c, false));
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
	if (static_cast<int64>(SignedDistance(segment.start, line)) * SignedDistance(segment.end, line) > 0) {
		return false;
	}
	const CFixedPoint3 meeting = Cross(LineThroughPoints(segment.start, segment.end), line);
	if (isSmall(meeting.w)) {
		return false;
	}
	point = CFixedPoint(FixedDiv(meeting.x, meeting.w), FixedDiv(meeting.y, meeting.w));
	return true;
}

bool HasIntersection(const CFixedSegment& segment1, const CFixedSegment& segment2)
{
	const CFixedLine line1 = LineThroughPoints(segment1.start, segment1.end);
	if (static_cast<int64>(SignedDistance(segment2.start, line1)) * SignedDistance(segment2.end, line1) > 0) {
		return false;
	}
	const CFixedLine line2 = LineThroughPoints(segment2.start, segment2.end);
	return static_cast<int64>(SignedDistance(segment1.start, line2)) * SignedDistance(segment1.end, line2) <= 0;
}

TFixed DistanceToSegment(const CFixedPoint& point, const CFixedSegment& segment)
{
	const CFixedLine line = LineThroughPoints(segment.start, segment.end);
	const TFixed ux = line.b;
	const TFixed uy = -line.a;
	const TFixed d = SignedDistance(point, line);
	const TFixed t = dot(ux, uy, point.x, point.y);
	const TFixed t1 = dot(ux, uy, segment.start.x, segment.start.y) - t;
	const TFixed t2 = dot(ux, uy, segment.end.x, segment.end.y) - t;
	if (static_cast<int64>(t1) * t2 <= 0) {
		return absolute(d);
	}
	const TFixed nearer = absolute(t1) < absolute(t2) ? absolute(t1) : absolute(t2);
	return FixedLength(nearer, d);
}

CFixedSegment GetExtremePoints(const CFixedPolygon& polygon, const CFixedPoint& direction)
{
	FIXED_CHECK(polygon.Size() >= 2);
	if (polygon.Size() == 2) {
		return CFixedSegment(polygon[0], polygon[1]);
	}
	auto value = [&direction](const CFixedPoint& p) { return FixedMul(direction.y, p.x) - FixedMul(direction.x, p.y); };
	int least = 0;
	int greatest = 0;
	for (int i = 1; i < polygon.Size(); i++) {
		if (value(polygon[i]) < value(polygon[least])) {
			least = i;
		}
		if (value(polygon[i]) > value(polygon[greatest])) {
			greatest = i;
		}
	}
	return CFixedSegment(polygon[least], polygon[greatest]);
}

bool GetChord(const CFixedLine& line, const CFixedPolygon& polygon, CFixedSegment& chord)
{
	CFixedPolygon found;
	const int n = polygon.Size();
	for (int i = 0; i < n; i++) {
		CFixedPoint point;
		if (FindIntersection(line, CFixedSegment(polygon[i], polygon[i + 1 < n ? i + 1 : 0]), point)) {
			found.Add(point);
		}
	}
	if (found.Size() < 2) {
		return false;
	}
	if (found.Size() == 2) {
		chord = CFixedSegment(found[0], found[1]);
		return true;
	}
	auto position = [&line](const CFixedPoint& p) { return FixedMul(line.b, p.x) - FixedMul(line.a, p.y); };
	int least = 0;
	int greatest = 0;
	for (int i = 1; i < found.Size(); i++) {
		if (position(found[i]) < position(found[least])) {
			least = i;
		}
		if (position(found[i]) > position(found[greatest])) {
			greatest = i;
		}
	}
	chord = CFixedSegment(found[least], found[greatest]);
	return true;
}

bool IsPointInside(const CFixedPoint& point, const CFixedPolygon& polygon)
{
	const int n = polygon.Size();
	int count = 0;
	for (int i = 0; i < n; i++) {
		const CFixedPoint& vi = polygon[i];
		const CFixedPoint& vj = polygon[i + 1 < n ? i + 1 : 0];
		const TFixed dyi = vi.y - point.y;
		const TFixed dyj = vj.y - point.y;
		if ((dyi < 0) == (dyj < 0)) {
			continue;
		}
		if (point.x <= vi.x && point.x <= vj.x) {
			count++;
		} else if (!(point.x > vi.x && point.x > vj.x) &&
			point.x <= FixedDiv(FixedMul(vi.x, dyj) - FixedMul(vj.x, dyi), dyj - dyi)) {
			count++;
		}
	}
	return count % 2 == 1;
}

ZObj::CRect GetBoundingRect(const CFixedPolygon& polygon)
{
	if (polygon.Size() == 0) {
		return ZObj::CRect();
	}
	TFixed left = polygon[0].x, top = polygon[0].y, right = polygon[0].x, bottom = polygon[0].y;
	for (int i = 1; i < polygon.Size(); i++) {
		left = polygon[i].x < left ? polygon[i].x : left;
		top = polygon[i].y < top ? polygon[i].y : top;
		right = polygon[i].x > right ? polygon[i].x : right;
		bottom = polygon[i].y > bottom ? polygon[i].y : bottom;
	}
	// Floor and ceiling of Q15 values by arithmetic shifts.
	const ZObj::CRect rect(left >> 15, top >> 15, -((-right) >> 15), -((-bottom) >> 15));
	if (rect.right > rect.left && rect.bottom > rect.top) {
		return rect;
	}
	return ZObj::CRect();
}

TFixed DistanceToBoundary(const CFixedPoint& point, const CFixedPolygon& polygon)
{
	TFixed nearest = FixedSaturation;
	const int n = polygon.Size();
	for (int i = 0; i < n; i++) {
		const TFixed distance = DistanceToSegment(point, CFixedSegment(polygon[i], polygon[i + 1 < n ? i + 1 : 0]));
		nearest = distance < nearest ? distance : nearest;
	}
	return nearest;
}

bool QuadranglesOverlap(const CFixedPolygon& quadrangle1, const CFixedPolygon& quadrangle2)
{
	const int corners = 4;
	FIXED_CHECK(quadrangle1.Size() == corners && quadrangle2.Size() == corners);
	for (int i = 0; i < corners; i++) {
		if (IsPointInside(quadrangle1[i], quadrangle2) || IsPointInside(quadrangle2[i], quadrangle1)) {
			return true;
		}
	}
	for (int i = 0; i < corners; i++) {
		const CFixedSegment side1(quadrangle1[i], quadrangle1[(i + 1) % corners]);
		for (int j = 0; j < corners; j++) {
			if (HasIntersection(side1, CFixedSegment(quadrangle2[j], quadrangle2[(j + 1) % corners]))) {
				return true;
			}
		}
	}
	return false;
}

} // namespace Fixed
} // namespace TwoDimensionalGeometry
} // namespace Morvane

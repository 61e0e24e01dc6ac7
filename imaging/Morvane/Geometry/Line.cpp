#include "Morvane/Geometry/Line.h"

#include <cmath>
#include <limits>

namespace Morvane {
namespace Geometry {

using ZObj::CPoint;
using ZObj::int16;
using ZObj::int32;
using ZObj::int64;
using ZObj::uint32;
using ZObj::uint64;

const char* const LineSource = "Morvane/src/Geometry.Line";
const char* const ShortLineSource = "Morvane/src/Geometry.ShortLine";
const char* const VectorSource = "Morvane/src/Geometry.Vector";
const char* const ShortVectorSource = "Morvane/src/Geometry.ShortVector";

namespace {

const int32 MinInt32 = std::numeric_limits<int32>::min();
const int16 MinInt16 = std::numeric_limits<int16>::min();

double clampCosine(double cosine)
{
	return cosine < -1 ? -1.0 : (cosine > 1 ? 1.0 : cosine);
}

} // namespace

int64 DotProduct(const CPoint& u, const CPoint& v)
{
	if (u.x == MinInt32 && u.y == MinInt32 && v.x == MinInt32 && v.y == MinInt32) {
		return std::numeric_limits<int64>::max();
	}
	return WrapAdd64(static_cast<int64>(u.x) * v.x, static_cast<int64>(u.y) * v.y);
}

int64 CrossProduct(const CPoint& u, const CPoint& v)
{
	return WrapSub64(static_cast<int64>(u.x) * v.y, static_cast<int64>(u.y) * v.x);
}

double AngleCosine(const CPoint& u, const CPoint& v)
{
	MORVANE_GEOMETRY_CHECK(u.x != 0 || u.y != 0, VectorSource);
	MORVANE_GEOMETRY_CHECK(v.x != 0 || v.y != 0, VectorSource);
	const double d = static_cast<double>(DotProduct(u, v));
	const uint64 uu =
		static_cast<uint64>(static_cast<int64>(u.x) * u.x) + static_cast<uint64>(static_cast<int64>(u.y) * u.y);
	const uint64 vv =
		static_cast<uint64>(static_cast<int64>(v.x) * v.x) + static_cast<uint64>(static_cast<int64>(v.y) * v.y);
	const double r = std::sqrt(static_cast<double>(uu) * static_cast<double>(vv));
	return clampCosine(d / r);
}

double SignedAngle(const CPoint& u, const CPoint& v)
{
	const double angle = std::acos(AngleCosine(u, v));
	return static_cast<int64>(u.x) * v.y < static_cast<int64>(u.y) * v.x ? -angle : angle;
}

int32 DotProduct(const CSPoint& u, const CSPoint& v)
{
	if (u.x == MinInt16 && u.y == MinInt16 && v.x == MinInt16 && v.y == MinInt16) {
		return std::numeric_limits<int32>::max();
	}
	return WrapAdd(u.x * v.x, u.y * v.y);
}

int32 CrossProduct(const CSPoint& u, const CSPoint& v)
{
	return WrapSub(u.x * v.y, u.y * v.x);
}

double AngleCosine(const CSPoint& u, const CSPoint& v)
{
	MORVANE_GEOMETRY_CHECK(u.x != 0 || u.y != 0, ShortVectorSource);
	MORVANE_GEOMETRY_CHECK(v.x != 0 || v.y != 0, ShortVectorSource);
	const double d = static_cast<double>(DotProduct(u, v));
	const uint32 uu = static_cast<uint32>(u.x * u.x) + static_cast<uint32>(u.y * u.y);
	const uint32 vv = static_cast<uint32>(v.x * v.x) + static_cast<uint32>(v.y * v.y);
	const double r = std::sqrt(static_cast<double>(uu) * static_cast<double>(vv));
	return clampCosine(d / r);
}

double SignedAngle(const CSPoint& u, const CSPoint& v)
{
	const double angle = std::acos(AngleCosine(u, v));
	return u.x * v.y < u.y * v.x ? -angle : angle;
}

// --- CLine

CLine::CLine(int32 a_, int32 b_, int64 c_) : a(a_), b(b_), c(c_)
{
	MORVANE_GEOMETRY_CHECK(a != 0 || b != 0, LineSource);
}

CLine::CLine(const CPoint& p1, const CPoint& p2)
	: a(WrapSub(p1.y, p2.y)), b(WrapSub(p2.x, p1.x)), c(WrapSub(WrapMul(p1.x, p2.y), WrapMul(p1.y, p2.x)))
{
	MORVANE_GEOMETRY_CHECK(a != 0 || b != 0, LineSource);
}

CLine::CLine(const CSegment& segment) : CLine(segment.start, segment.end) {}

CLine CLine::FromDirection(const CPoint& point, const CPoint& direction)
{
	MORVANE_GEOMETRY_CHECK(direction.x != 0 || direction.y != 0, LineSource);
	return CLine(point, CPoint(WrapAdd(point.x, direction.x), WrapAdd(point.y, direction.y)));
}

CLine CLine::GetParallel(const CPoint& point) const
{
	return CLine(a, b, WrapSub64(0, WrapAdd64(static_cast<int64>(a) * point.x, static_cast<int64>(b) * point.y)));
}

void CLine::MakeBNonNegative()
{
	if (b < 0) {
		a = WrapSub(0, a);
		b = WrapSub(0, b);
		c = WrapSub64(0, c);
	}
}

bool CLine::IsParallel(const CLine& other) const
{
	return static_cast<int64>(a) * other.b == static_cast<int64>(other.a) * b;
}

bool CLine::IsPerpendicular(const CLine& other) const
{
	return DotProduct(GetDirection(), other.GetDirection()) == 0;
}

bool CLine::IsCoincident(const CLine& other) const
{
	if (!IsParallel(other)) {
		return false;
	}
	if (b != 0) {
		return WrapMul64(b, other.c) == WrapMul64(other.b, c);
	}
	return WrapMul64(a, other.c) == WrapMul64(other.a, c);
}

bool CLine::IsEqualOriented(const CLine& other) const
{
	return IsCoincident(other) && static_cast<int64>(a) * other.a >= 0 && static_cast<int64>(b) * other.b >= 0;
}

// --- CShortLine

CShortLine::CShortLine(int16 a_, int16 b_, int32 c_) : a(a_), b(b_), c(c_)
{
	MORVANE_GEOMETRY_CHECK(a != 0 || b != 0, ShortLineSource);
}

CShortLine::CShortLine(const CSPoint& p1, const CSPoint& p2)
	: a(Low16(p1.y - p2.y)), b(Low16(p2.x - p1.x)), c(WrapSub(p1.x * p2.y, p1.y * p2.x))
{
	MORVANE_GEOMETRY_CHECK(a != 0 || b != 0, ShortLineSource);
}

CShortLine::CShortLine(const CSSegment& segment) : CShortLine(segment.start, segment.end) {}

CShortLine::CShortLine(const CLine& line)
	: a(Low16(line.a)), b(Low16(line.b)), c(static_cast<int32>(static_cast<uint32>(static_cast<uint64>(line.c))))
{
	MORVANE_GEOMETRY_CHECK(a != 0 || b != 0, ShortLineSource);
}

CShortLine CShortLine::FromDirection(const CSPoint& point, const CSPoint& direction)
{
	MORVANE_GEOMETRY_CHECK(direction.x != 0 || direction.y != 0, ShortLineSource);
	return CShortLine(point, point + direction);
}

CShortLine CShortLine::FromNormal(const CSPoint& normal, const CSPoint& point)
{
	MORVANE_GEOMETRY_CHECK(normal.x != 0 || normal.y != 0, ShortLineSource);
	return CShortLine(point, point + CSPoint(normal.y, Low16(-normal.x)));
}

void CShortLine::MakeBNonNegative()
{
	if (b < 0) {
		a = Low16(-a);
		b = Low16(-b);
		c = WrapSub(0, c);
	}
}

bool CShortLine::IsParallel(const CShortLine& other) const
{
	return a * other.b == other.a * b;
}

bool CShortLine::IsPerpendicular(const CShortLine& other) const
{
	return DotProduct(GetDirection(), other.GetDirection()) == 0;
}

bool CShortLine::IsCoincident(const CShortLine& other) const
{
	if (!IsParallel(other)) {
		return false;
	}
	if (b != 0) {
		return WrapMul(b, other.c) == WrapMul(other.b, c);
	}
	return WrapMul(a, other.c) == WrapMul(other.a, c);
}

bool CShortLine::IsEqualOriented(const CShortLine& other) const
{
	return IsCoincident(other) && a * other.a >= 0 && b * other.b >= 0;
}

} // namespace Geometry
} // namespace Morvane

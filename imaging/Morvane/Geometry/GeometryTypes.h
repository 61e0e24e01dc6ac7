#pragma once
// Plain value types of the geometry library in its three coordinate types (double, 32-bit, 16-bit):
// points, rectangles, segments and the double vector, with point equality and the vector products.
//
// Double comparisons use the absolute tolerance GeometryTolerance; integer and 16-bit values compare
// exactly and their sums wrap (two's complement), never trap.

#include <ZObj/Exceptions.h>
#include <ZObj/Rect.h>
#include <ZObj/Types.h>

namespace Morvane {
namespace Geometry {

// Coordinates are pixels, so a hundred-millionth of a pixel is "the same place" for every caller.
const double GeometryTolerance = 1e-8;

// Source names carried by the internal errors of the geometry library.
extern const char* const GeometrySource;
extern const char* const FloatVectorSource;

// Raises the library's internal error for a broken precondition, naming the source it belongs to.
#define MORVANE_GEOMETRY_CHECK(condition, source)                                                                      \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			::ZObj::GenerateInternalError(0, L"" #condition, L"", source, __LINE__, 0);                                \
	} while (0)

// Wrapping integer arithmetic: coordinate sums of the integer and 16-bit forms wrap by design.
inline ZObj::int32 WrapAdd(ZObj::int32 a, ZObj::int32 b)
{
	return static_cast<ZObj::int32>(static_cast<ZObj::uint32>(a) + static_cast<ZObj::uint32>(b));
}
inline ZObj::int32 WrapSub(ZObj::int32 a, ZObj::int32 b)
{
	return static_cast<ZObj::int32>(static_cast<ZObj::uint32>(a) - static_cast<ZObj::uint32>(b));
}
inline ZObj::int32 WrapMul(ZObj::int32 a, ZObj::int32 b)
{
	return static_cast<ZObj::int32>(static_cast<ZObj::uint32>(a) * static_cast<ZObj::uint32>(b));
}
inline ZObj::int64 WrapAdd64(ZObj::int64 a, ZObj::int64 b)
{
	return static_cast<ZObj::int64>(static_cast<ZObj::uint64>(a) + static_cast<ZObj::uint64>(b));
}
inline ZObj::int64 WrapSub64(ZObj::int64 a, ZObj::int64 b)
{
	return static_cast<ZObj::int64>(static_cast<ZObj::uint64>(a) - static_cast<ZObj::uint64>(b));
}
inline ZObj::int64 WrapMul64(ZObj::int64 a, ZObj::int64 b)
{
	return static_cast<ZObj::int64>(static_cast<ZObj::uint64>(a) * static_cast<ZObj::uint64>(b));
}
inline ZObj::int16 Low16(ZObj::int32 value)
{
	return static_cast<ZObj::int16>(static_cast<ZObj::uint16>(static_cast<ZObj::uint32>(value) & 0xFFFFu));
}

// Rounds half away from zero, the rule of every double-to-integer coordinate conversion.
inline ZObj::int32 RoundHalfAway(double value)
{
	return value > 0 ? static_cast<ZObj::int32>(value + 0.5) : static_cast<ZObj::int32>(value - 0.5);
}

struct CFPoint {
	double x;
	double y;

	CFPoint() : x(0), y(0) {}
	CFPoint(double x_, double y_) : x(x_), y(y_) {}
	explicit CFPoint(const ZObj::CPoint& point) : x(point.x), y(point.y) {}

	CFPoint operator+(const CFPoint& other) const { return CFPoint(x + other.x, y + other.y); }
	CFPoint operator-(const CFPoint& other) const { return CFPoint(x - other.x, y - other.y); }
	CFPoint operator-() const { return CFPoint(-x, -y); }
	CFPoint operator*(double factor) const { return CFPoint(x * factor, y * factor); }
	CFPoint& operator+=(const CFPoint& other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}
	CFPoint& operator-=(const CFPoint& other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}
};

struct CSPoint {
	ZObj::int16 x;
	ZObj::int16 y;

	CSPoint() : x(0), y(0) {}
	CSPoint(ZObj::int16 x_, ZObj::int16 y_) : x(x_), y(y_) {}
	// Keeps the low 16 bits of each coordinate.
	explicit CSPoint(const ZObj::CPoint& point) : x(Low16(point.x)), y(Low16(point.y)) {}

	CSPoint operator+(const CSPoint& other) const { return CSPoint(Low16(x + other.x), Low16(y + other.y)); }
	CSPoint operator-(const CSPoint& other) const { return CSPoint(Low16(x - other.x), Low16(y - other.y)); }
	CSPoint operator-() const { return CSPoint(Low16(-x), Low16(-y)); }
	CSPoint& operator+=(const CSPoint& other) { return *this = *this + other; }
	CSPoint& operator-=(const CSPoint& other) { return *this = *this - other; }
	CSPoint& operator*=(int factor)
	{
		x = Low16(WrapMul(x, factor));
		y = Low16(WrapMul(y, factor));
		return *this;
	}
	bool operator==(const CSPoint& other) const { return x == other.x && y == other.y; }
	bool operator!=(const CSPoint& other) const { return !(*this == other); }
};

// All four sides belong to the rectangle.
struct CFRect {
	double left;
	double top;
	double right;
	double bottom;

	CFRect() : left(0), top(0), right(0), bottom(0) {}
	CFRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
	bool IsEmpty() const { return !(left < right && top < bottom); }
	bool operator==(const CFRect& other) const
	{
		return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
	}
};

// Right and bottom lie outside, as in ZObj::CRect.
struct CSRect {
	ZObj::int16 left;
	ZObj::int16 top;
	ZObj::int16 right;
	ZObj::int16 bottom;

	CSRect() : left(0), top(0), right(0), bottom(0) {}
	CSRect(ZObj::int16 l, ZObj::int16 t, ZObj::int16 r, ZObj::int16 b) : left(l), top(t), right(r), bottom(b) {}
	bool IsEmpty() const { return !(left < right && top < bottom); }
	bool operator==(const CSRect& other) const
	{
		return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
	}
};

struct CFSegment {
	CFPoint start;
	CFPoint end;

	CFSegment() {}
	CFSegment(const CFPoint& s, const CFPoint& e) : start(s), end(e) {}
};

struct CSegment {
	ZObj::CPoint start;
	ZObj::CPoint end;

	CSegment() {}
	CSegment(const ZObj::CPoint& s, const ZObj::CPoint& e) : start(s), end(e) {}
};

struct CSSegment {
	CSPoint start;
	CSPoint end;

	CSSegment() {}
	CSSegment(const CSPoint& s, const CSPoint& e) : start(s), end(e) {}
};

class CFloatVector {
public:
	double x;
	double y;

	CFloatVector() : x(0), y(0) {}
	CFloatVector(double x_, double y_) : x(x_), y(y_) {}
	explicit CFloatVector(const ZObj::CPoint& point) : x(point.x), y(point.y) {}
	explicit CFloatVector(const CFPoint& point) : x(point.x), y(point.y) {}

	CFPoint ToFPoint() const { return CFPoint(x, y); }
	CFloatVector& operator+=(const CFloatVector& other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}
	CFloatVector& operator-=(const CFloatVector& other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}
	CFloatVector& operator*=(double factor)
	{
		x *= factor;
		y *= factor;
		return *this;
	}
	CFloatVector& operator/=(double divisor)
	{
		x /= divisor;
		y /= divisor;
		return *this;
	}
	// Vectors no longer than the tolerance have no direction to keep and come back unchanged.
	CFloatVector Normalized() const;
};

// Each coordinate rounded half away from zero.
ZObj::CPoint ToPoint(const CFloatVector& vector);

bool AreEqual(const CFPoint& p1, const CFPoint& p2);
inline bool AreEqual(const ZObj::CPoint& p1, const ZObj::CPoint& p2)
{
	return p1.x == p2.x && p1.y == p2.y;
}
inline bool AreEqual(const CSPoint& p1, const CSPoint& p2)
{
	return p1.x == p2.x && p1.y == p2.y;
}

inline double DotProduct(const CFloatVector& u, const CFloatVector& v)
{
	return u.x * v.x + u.y * v.y;
}
inline double CrossProduct(const CFloatVector& u, const CFloatVector& v)
{
	return u.x * v.y - u.y * v.x;
}
// Clamped to [-1, 1]; a zero vector is an internal error.
double AngleCosine(const CFloatVector& u, const CFloatVector& v);
// From u to v in [-pi, pi]; positive when the cross product is not negative.
double SignedAngle(const CFloatVector& u, const CFloatVector& v);

} // namespace Geometry
} // namespace Morvane

#pragma once
// Exact straight lines a·x + b·y + c = 0 over 32-bit points (CLine) and 16-bit points (CShortLine), and
// the exact vector products of integer and 16-bit vectors.
//
// The coefficients are never normalised or reduced: the same line may be held at different scales, and
// every relation below is written to be independent of the scale. Within the image range (coordinates
// below 32768) every value is exact; beyond it the arithmetic wraps.

#include "Morvane/Geometry/GeometryTypes.h"

namespace Morvane {
namespace Geometry {

extern const char* const LineSource;
extern const char* const ShortLineSource;
extern const char* const VectorSource;
extern const char* const ShortVectorSource;

// 64-bit u·v; the one sum beyond the range, (-2^31, -2^31) with itself, saturates.
ZObj::int64 DotProduct(const ZObj::CPoint& u, const ZObj::CPoint& v);
ZObj::int64 CrossProduct(const ZObj::CPoint& u, const ZObj::CPoint& v);
double AngleCosine(const ZObj::CPoint& u, const ZObj::CPoint& v);
double SignedAngle(const ZObj::CPoint& u, const ZObj::CPoint& v);
// 32-bit u·v; the one sum beyond the range, (-32768, -32768) with itself, saturates.
ZObj::int32 DotProduct(const CSPoint& u, const CSPoint& v);
ZObj::int32 CrossProduct(const CSPoint& u, const CSPoint& v);
double AngleCosine(const CSPoint& u, const CSPoint& v);
double SignedAngle(const CSPoint& u, const CSPoint& v);

// Scales an integer vector in place, wrapping in 32 bits (ZObj::CPoint adds and subtracts itself). Found by
// ordinary lookup inside this namespace or through a using-declaration.
inline ZObj::CPoint& operator*=(ZObj::CPoint& vector, int factor)
{
	vector.x = WrapMul(vector.x, factor);
	vector.y = WrapMul(vector.y, factor);
	return vector;
}

class CLine {
public:
	ZObj::int32 a;
	ZObj::int32 b;
	ZObj::int64 c;

	// The placeholder (0, 0, 0), to be assigned later.
	CLine() : a(0), b(0), c(0) {}
	CLine(ZObj::int32 a_, ZObj::int32 b_, ZObj::int64 c_);
	// Directed from p1 to p2; its normal points to the left of that direction (y axis up).
	CLine(const ZObj::CPoint& p1, const ZObj::CPoint& p2);
	explicit CLine(const CSegment& segment);
	static CLine FromDirection(const ZObj::CPoint& point, const ZObj::CPoint& direction);

	void Clear() { a = b = 0, c = 0; }
	CLine GetParallel(const ZObj::CPoint& point) const;
	ZObj::CPoint GetNormal() const { return ZObj::CPoint(a, b); }
	ZObj::CPoint GetDirection() const { return ZObj::CPoint(b, WrapSub(0, a)); }
	void MakeBNonNegative();

	bool IsParallel(const CLine& other) const;
	bool IsPerpendicular(const CLine& other) const;
	bool IsCoincident(const CLine& other) const;
	bool IsEqualOriented(const CLine& other) const;
	bool operator==(const CLine& other) const { return IsCoincident(other); }
	bool operator!=(const CLine& other) const { return !IsCoincident(other); }

	// a·x + b·y + c in 64 bits.
	ZObj::int64 Value(const ZObj::CPoint& point) const
	{
		return WrapAdd64(WrapAdd64(WrapMul64(a, point.x), WrapMul64(b, point.y)), c);
	}
	int Side(const ZObj::CPoint& point) const
	{
		const ZObj::int64 value = Value(point);
		return value > 0 ? 1 : (value < 0 ? -1 : 0);
	}
	bool Contains(const ZObj::CPoint& point) const { return Value(point) == 0; }
	bool Contains(const CSegment& segment) const { return Contains(segment.start) && Contains(segment.end); }
};

class CShortLine {
public:
	ZObj::int16 a;
	ZObj::int16 b;
	ZObj::int32 c;

	CShortLine() : a(0), b(0), c(0) {}
	CShortLine(ZObj::int16 a_, ZObj::int16 b_, ZObj::int32 c_);
	CShortLine(const CSPoint& p1, const CSPoint& p2);
	explicit CShortLine(const CSSegment& segment);
	// Keeps the low 16 bits of a and b and the low 32 bits of c.
	explicit CShortLine(const CLine& line);
	static CShortLine FromDirection(const CSPoint& point, const CSPoint& direction);
	static CShortLine FromNormal(const CSPoint& normal, const CSPoint& point);

	void Clear() { a = b = 0, c = 0; }
	CSPoint GetNormal() const { return CSPoint(a, b); }
	CSPoint GetDirection() const { return CSPoint(b, Low16(-a)); }
	void MakeBNonNegative();

	bool IsParallel(const CShortLine& other) const;
	bool IsPerpendicular(const CShortLine& other) const;
	bool IsCoincident(const CShortLine& other) const;
	bool IsEqualOriented(const CShortLine& other) const;
	bool operator==(const CShortLine& other) const { return IsCoincident(other); }
	bool operator!=(const CShortLine& other) const { return !IsCoincident(other); }

	// a·x + b·y + c in 32 bits.
	ZObj::int32 Value(const CSPoint& point) const
	{
		return WrapAdd(WrapAdd(WrapMul(a, point.x), WrapMul(b, point.y)), c);
	}
	int Side(const CSPoint& point) const
	{
		const ZObj::int32 value = Value(point);
		return value > 0 ? 1 : (value < 0 ? -1 : 0);
	}
	bool Contains(const CSPoint& point) const { return Value(point) == 0; }
	bool Contains(const CSSegment& segment) const { return Contains(segment.start) && Contains(segment.end); }
};

} // namespace Geometry
} // namespace Morvane

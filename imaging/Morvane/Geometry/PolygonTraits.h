#pragma once
// The arithmetic that the hull and convex-polygon code needs from each polygon class: point equality, the
// side of a point against the line through two points or along a direction, squared lengths, and vertex
// sums in the class's own arithmetic. The integer forms are exact; the double form follows the float line
// and its 1e-8 tolerance.

#include "Morvane/Geometry/FloatLine.h"

namespace Morvane {
namespace Geometry {

template <class TPolygon> struct CPolygonTraits;

template <> struct CPolygonTraits<CPolygon> {
	typedef ZObj::CPoint TPoint;
	typedef CSegment TSegment;
	typedef ZObj::int64 TSquare;

	static bool Equal(const TPoint& p, const TPoint& q) { return p == q; }
	static int Side(const TPoint& from, const TPoint& to, const TPoint& point) { return CLine(from, to).Side(point); }
	// Side of `vector` against the line through the origin along `direction`.
	static int SideOfVector(const TPoint& direction, const TPoint& vector)
	{
		return CLine::FromDirection(TPoint(), direction).Side(vector);
	}
	static TSquare SquaredLength(const TPoint& p, const TPoint& q)
	{
		const ZObj::int64 dx = WrapSub(p.x, q.x);
		const ZObj::int64 dy = WrapSub(p.y, q.y);
		return dx * dx + dy * dy;
	}
	static TPoint Add(const TPoint& p, const TPoint& q) { return TPoint(WrapAdd(p.x, q.x), WrapAdd(p.y, q.y)); }
	static TPoint Sub(const TPoint& p, const TPoint& q) { return TPoint(WrapSub(p.x, q.x), WrapSub(p.y, q.y)); }
	static TPoint Negate(const TPoint& p) { return TPoint(WrapSub(0, p.x), WrapSub(0, p.y)); }
};

template <> struct CPolygonTraits<CFPolygon> {
	typedef CFPoint TPoint;
	typedef CFSegment TSegment;
	typedef double TSquare;

	static bool Equal(const TPoint& p, const TPoint& q) { return AreEqual(p, q); }
	static int Side(const TPoint& from, const TPoint& to, const TPoint& point)
	{
		return CFloatLine(from, to).GetSide(point);
	}
	static int SideOfVector(const TPoint& direction, const TPoint& vector)
	{
		return CFloatLine(TPoint(), CFloatVector(direction)).GetSide(vector);
	}
	static TSquare SquaredLength(const TPoint& p, const TPoint& q)
	{
		const double dx = p.x - q.x;
		const double dy = p.y - q.y;
		return dx * dx + dy * dy;
	}
	static TPoint Add(const TPoint& p, const TPoint& q) { return p + q; }
	static TPoint Sub(const TPoint& p, const TPoint& q) { return p - q; }
	static TPoint Negate(const TPoint& p) { return -p; }
};

template <> struct CPolygonTraits<CSPolygon> {
	typedef CSPoint TPoint;
	typedef CSSegment TSegment;
	typedef ZObj::int32 TSquare;

	static bool Equal(const TPoint& p, const TPoint& q) { return p == q; }
	static int Side(const TPoint& from, const TPoint& to, const TPoint& point)
	{
		return CShortLine(from, to).Side(point);
	}
	static int SideOfVector(const TPoint& direction, const TPoint& vector)
	{
		return CShortLine::FromDirection(TPoint(), direction).Side(vector);
	}
	static TSquare SquaredLength(const TPoint& p, const TPoint& q)
	{
		const ZObj::int32 dx = p.x - q.x;
		const ZObj::int32 dy = p.y - q.y;
		return WrapAdd(WrapMul(dx, dx), WrapMul(dy, dy));
	}
	static TPoint Add(const TPoint& p, const TPoint& q) { return p + q; }
	static TPoint Sub(const TPoint& p, const TPoint& q) { return p - q; }
	static TPoint Negate(const TPoint& p) { return -p; }
};

// Lower: smaller y, or equal y and smaller x; exact comparisons in every class.
template <class TPoint> bool IsLowerPoint(const TPoint& p, const TPoint& q)
{
	return p.y < q.y || (p.y == q.y && p.x < q.x);
}

extern const char* const ArrayExtSource;

// Rotates the array left by k (taken modulo the size) so that element k comes first; a negative k or an
// empty array is an internal error.
template <class TArray> void RotateLeft(TArray& array, int k)
{
	MORVANE_GEOMETRY_CHECK(k >= 0 && array.Size() > 0, ArrayExtSource);
	const int n = array.Size();
	k %= n;
	auto* data = array.GetPtr();
	auto reverse = [data](int from, int to) {
		for (; from < to; from++, to--) {
			const auto t = data[from];
			data[from] = data[to];
			data[to] = t;
		}
	};
	reverse(0, k - 1);
	reverse(k, n - 1);
	reverse(0, n - 1);
}

} // namespace Geometry
} // namespace Morvane

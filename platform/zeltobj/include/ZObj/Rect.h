#pragma once
// Integer plane geometry: points, sizes and rectangles.
//
// A rectangle is half-open: left and top are the first column and row inside it, right and bottom the
// first outside. It is empty when right <= left or bottom <= top; every empty rectangle counts as the same
// "nothing" in unions and intersections, whatever its coordinates.

#include "Types.h"

namespace ZObj {

struct CPoint {
	int32 x;
	int32 y;

	CPoint() : x(0), y(0) {}
	CPoint(int32 x_, int32 y_) : x(x_), y(y_) {}

	void Offset(int32 dx, int32 dy)
	{
		x += dx;
		y += dy;
	}
	CPoint& operator+=(const CPoint& other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}
	CPoint& operator-=(const CPoint& other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}
	CPoint operator+(const CPoint& other) const { return CPoint(x + other.x, y + other.y); }
	CPoint operator-(const CPoint& other) const { return CPoint(x - other.x, y - other.y); }
	CPoint operator-() const { return CPoint(-x, -y); }
	bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
	bool operator!=(const CPoint& other) const { return !(*this == other); }
};

struct CSize {
	int32 cx;
	int32 cy;

	CSize() : cx(0), cy(0) {}
	CSize(int32 cx_, int32 cy_) : cx(cx_), cy(cy_) {}

	CSize operator+(const CSize& other) const { return CSize(cx + other.cx, cy + other.cy); }
	CSize operator-(const CSize& other) const { return CSize(cx - other.cx, cy - other.cy); }
	bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
	bool operator!=(const CSize& other) const { return !(*this == other); }
};

// Layout: four signed 32-bit values in the order left, top, right, bottom (16 bytes), so arrays of
// rectangles can be handed out as flat records. Classes of the layout model derive from it.
class CRect {
public:
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;

	CRect() : left(0), top(0), right(0), bottom(0) {}
	CRect(int32 l, int32 t, int32 r, int32 b) : left(l), top(t), right(r), bottom(b) {}
	CRect(const CPoint& topLeft, const CSize& size)
		: left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy)
	{}
	CRect(const CPoint& topLeft, const CPoint& bottomRight)
		: left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
	{}

	int32 Width() const { return right - left; }
	int32 Height() const { return bottom - top; }
	CSize Size() const { return CSize(Width(), Height()); }
	CPoint TopLeft() const { return CPoint(left, top); }
	CPoint BottomRight() const { return CPoint(right, bottom); }
	CPoint CenterPoint() const { return CPoint(left + (right - left) / 2, top + (bottom - top) / 2); }

	bool IsEmpty() const { return right <= left || bottom <= top; }
	bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

	void SetRect(int32 l, int32 t, int32 r, int32 b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}
	void SetRectEmpty() { SetRect(0, 0, 0, 0); }

	// Right and bottom are outside the rectangle.
	bool PtInRect(const CPoint& point) const
	{
		return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
	}
	// True when every point of `inner` lies in this rectangle; an empty `inner` lies in any rectangle.
	bool Contains(const CRect& inner) const
	{
		return inner.IsEmpty() ||
			   (inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom);
	}

	// This becomes the smallest rectangle holding both. An empty argument contributes nothing: the union
	// with an empty rectangle is the other rectangle, the union of two empty ones is {0, 0, 0, 0}.
	// Returns false when the result is empty.
	bool UnionRect(const CRect& a, const CRect& b);
	// This becomes the common part of both, or {0, 0, 0, 0} when they share no point. Returns false when
	// the result is empty.
	bool IntersectRect(const CRect& a, const CRect& b);
	// True when the two share at least one point.
	bool Intersects(const CRect& other) const
	{
		CRect common;
		return common.IntersectRect(*this, other);
	}

	void OffsetRect(int32 dx, int32 dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
	}
	void OffsetRect(const CPoint& delta) { OffsetRect(delta.x, delta.y); }
	void Offset(int32 dx, int32 dy) { OffsetRect(dx, dy); }
	// Moves every side outwards by the amounts (inwards for negative amounts).
	void InflateRect(int32 dx, int32 dy)
	{
		left -= dx;
		right += dx;
		top -= dy;
		bottom += dy;
	}
	void Inflate(int32 dx, int32 dy) { InflateRect(dx, dy); }
	void DeflateRect(int32 dx, int32 dy) { InflateRect(-dx, -dy); }
	// Swaps left/right and top/bottom where they are reversed.
	void NormalizeRect();

	CRect& operator|=(const CRect& other)
	{
		UnionRect(*this, other);
		return *this;
	}
	CRect& operator&=(const CRect& other)
	{
		IntersectRect(*this, other);
		return *this;
	}
	CRect operator|(const CRect& other) const
	{
		CRect result;
		result.UnionRect(*this, other);
		return result;
	}
	CRect operator&(const CRect& other) const
	{
		CRect result;
		result.IntersectRect(*this, other);
		return result;
	}
	bool operator==(const CRect& other) const
	{
		return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
	}
	bool operator!=(const CRect& other) const { return !(*this == other); }
};

inline bool CRect::UnionRect(const CRect& a, const CRect& b)
{
	if (a.IsEmpty()) {
		if (b.IsEmpty()) {
			SetRectEmpty();
			return false;
		}
		*this = b;
		return true;
	}
	if (b.IsEmpty()) {
		*this = a;
		return true;
	}
	SetRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
			a.bottom > b.bottom ? a.bottom : b.bottom);
	return true;
}

inline bool CRect::IntersectRect(const CRect& a, const CRect& b)
{
	const CRect common(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
					   a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
	if (a.IsEmpty() || b.IsEmpty() || common.IsEmpty()) {
		SetRectEmpty();
		return false;
	}
	*this = common;
	return true;
}

inline void CRect::NormalizeRect()
{
	if (left > right) {
		const int32 t = left;
		left = right;
		right = t;
	}
	if (top > bottom) {
		const int32 t = top;
		top = bottom;
		bottom = t;
	}
}

static_assert(sizeof(CRect) == 16, "CRect must keep the four-int layout");
static_assert(sizeof(CPoint) == 8, "CPoint must keep the two-int layout");

} // namespace ZObj

#pragma once
// Exact integer straight lines of the page plane (a x + b y + c = 0) for the skewed rectangles and convex
// hulls of the locators: sides of points, squared distances as exact fractions, crossings rounded to pixels.

#include <ZObj/Rational.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

struct TPoint16 {
	int16_t x = 0;
	int16_t y = 0;

	TPoint16() {}
	TPoint16(int32_t x, int32_t y) : x(static_cast<int16_t>(x)), y(static_cast<int16_t>(y)) {}
	bool operator==(const TPoint16& o) const { return x == o.x && y == o.y; }
	bool operator!=(const TPoint16& o) const { return !(*this == o); }
};

// (x1 - x2)^2 + (y1 - y2)^2.
int32_t SquaredDistance(const TPoint16& p, const TPoint16& q);

class CShortLine {
public:
	// a = b = 0 is an internal error.
	CShortLine(int32_t a, int32_t b, int32_t c);
	// Through two points, directed from p to q; p = q is an internal error.
	CShortLine(const TPoint16& p, const TPoint16& q);

	int32_t A() const { return a; }
	int32_t B() const { return b; }
	int32_t C() const { return c; }

	CShortLine PerpendicularThrough(const TPoint16& p) const { return CShortLine(b, -a, a * p.y - b * p.x); }
	CShortLine ParallelThrough(const TPoint16& p) const { return CShortLine(a, b, -a * p.x - b * p.y); }
	int32_t Value(const TPoint16& p) const { return a * p.x + b * p.y + c; }
	bool IsOnPositiveSide(const TPoint16& p) const { return Value(p) > 0; }
	bool Contains(const TPoint16& p) const { return Value(p) == 0; }
	bool AreOnSameSide(const TPoint16& p, const TPoint16& q) const
	{
		return static_cast<int64_t>(Value(p)) * Value(q) >= 0;
	}
	ZObj::rational SquaredDistanceToPoint(const TPoint16& p) const;
	// The squared distance to the point is at most t^2 (exactly).
	bool IsWithin(const TPoint16& p, int32_t t) const;
	ZObj::rational SquaredDistanceToParallel(const CShortLine& other) const;
	// The crossing point rounded to the nearest pixel, halves upwards; parallel lines are an internal error.
	TPoint16 Intersection(const CShortLine& other) const;

private:
	int32_t a;
	int32_t b;
	int32_t c;
};

} // namespace DAEmbed_PAVO4

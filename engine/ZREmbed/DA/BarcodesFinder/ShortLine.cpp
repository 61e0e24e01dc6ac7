#include "ShortLine.h"

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

namespace {

// floor((p + floor(q / 2)) / q) for q > 0.
int64_t RoundHalfUp(int64_t p, int64_t q)
{
	const int64_t v = p + q / 2;
	return v >= 0 ? v / q : -((-v + q - 1) / q);
}

} // namespace

int32_t SquaredDistance(const TPoint16& p, const TPoint16& q)
{
	const int32_t dx = p.x - q.x, dy = p.y - q.y;
	return dx * dx + dy * dy;
}

CShortLine::CShortLine(int32_t a, int32_t b, int32_t c) : a(a), b(b), c(c)
{
	if (a == 0 && b == 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: a == 0 && b == 0", 0);
	}
}

CShortLine::CShortLine(const TPoint16& p, const TPoint16& q) : a(q.y - p.y), b(p.x - q.x), c(0)
{
	if (p == q) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: p == q", 0);
	}
	c = -a * p.x - b * p.y;
}

ZObj::rational CShortLine::SquaredDistanceToPoint(const TPoint16& p) const
{
	const int64_t value = Value(p);
	return ZObj::rational(value * value, static_cast<int64_t>(a) * a + static_cast<int64_t>(b) * b);
}

bool CShortLine::IsWithin(const TPoint16& p, int32_t t) const
{
	const int64_t value = Value(p);
	return value * value <= static_cast<int64_t>(t) * t * (static_cast<int64_t>(a) * a + static_cast<int64_t>(b) * b);
}

ZObj::rational CShortLine::SquaredDistanceToParallel(const CShortLine& other) const
{
	if (static_cast<int64_t>(a) * other.b != static_cast<int64_t>(b) * other.a) {
		return ZObj::rational(0);
	}
	const int64_t dc = static_cast<int64_t>(c) - other.c;
	return ZObj::rational(dc * dc, static_cast<int64_t>(a) * a + static_cast<int64_t>(b) * b);
}

TPoint16 CShortLine::Intersection(const CShortLine& other) const
{
	const int64_t a1 = a, b1 = b, c1 = c, a2 = other.a, b2 = other.b, c2 = other.c;
	if (a2 * b1 == a1 * b2) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: a2 * b1 == a1 * b2", 0);
	}
	int64_t d = b1 * a2 - a1 * b2;
	int64_t x = b2 * c1 - b1 * c2;
	int64_t y = a1 * c2 - a2 * c1;
	if (d < 0) {
		d = -d;
		x = -x;
		y = -y;
	}
	return TPoint16(static_cast<int32_t>(RoundHalfUp(x, d)), static_cast<int32_t>(RoundHalfUp(y, d)));
}

} // namespace DAEmbed_PAVO4

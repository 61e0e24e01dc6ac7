#pragma once
// Rectangles of any rotation, given by their corners clockwise from the upper left (y grows downwards), with
// the tolerant containment tests of the MaxiCode locator; and the convex hull of points with its
// minimum-area enclosing rectangle.

#include "ShortLine.h"

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

struct TRect16;

class CSkewedRect {
public:
	TPoint16 P[4];

	CSkewedRect() {}
	CSkewedRect(const TPoint16& p0, const TPoint16& p1, const TPoint16& p2, const TPoint16& p3) : P{p0, p1, p2, p3} {}

	// Squared side lengths: p0 to p1 and p0 to p3.
	int32_t SideA() const { return SquaredDistance(P[0], P[1]); }
	int32_t SideB() const { return SquaredDistance(P[0], P[3]); }
	// The axis-parallel box of the corners.
	TRect16 BoundingBox() const;

	// Between the left and right sides, or within `t` of one of them.
	bool IsBetweenLeftAndRight(const TPoint16& p, int32_t t) const;
	// Between the top and bottom sides, or within `t` of one of them.
	bool IsBetweenTopAndBottom(const TPoint16& p, int32_t t) const;
	// Every / some of four points (tried first, second, fourth, third) passes both band tests.
	bool ContainsAll(const TPoint16 (&corners)[4], int32_t horizontal, int32_t vertical) const;
	bool ContainsAny(const TPoint16 (&corners)[4], int32_t horizontal, int32_t vertical) const;

private:
	bool isBetween(const TPoint16& p, int32_t t, int first, int second, int third, int fourth, bool sideFirst) const;
};

class CConvexHull {
public:
	CConvexHull() {}

	void AddPoint(const TPoint16& p);
	// Its corners (right, bottom), (left, bottom), (left, top), (right, top).
	void AddRect(const TRect16& rect);
	// The minimum-area enclosing rectangle (cached until the hull changes).
	const CSkewedRect& GetEnclosingRect();
	const ZObj::CArray<TPoint16>& Vertices() const { return vertices; }

	// The enclosing rectangle with two sides parallel to the line.
	CSkewedRect FindRectAlong(const CShortLine& line) const;
	CSkewedRect FindMinimumRect() const;

	CConvexHull(const CConvexHull& other) : rect(other.rect), dirty(other.dirty) { other.vertices.CopyTo(vertices); }
	CConvexHull& operator=(const CConvexHull& other)
	{
		other.vertices.CopyTo(vertices);
		rect = other.rect;
		dirty = other.dirty;
		return *this;
	}

private:
	ZObj::CArray<TPoint16> vertices;
	CSkewedRect rect;
	bool dirty = false;
};

} // namespace DAEmbed_PAVO4

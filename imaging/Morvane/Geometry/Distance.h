#pragma once
// Squared distances between points, segments, lines, rectangles and polygons. Double shapes give a
// double; 32-bit and 16-bit shapes give an exact, unreduced rational so that integer callers compare
// distances without rounding. Distances between points have denominator 1, distances to a line a² + b² of
// that line, and the zero of touching shapes is 0 / 1.
//
// The integer forms are exact while the coordinates involved lie within a range of 32767 along each axis.
// The polygon forms take the polygon's interior on the positive side of every side line, as hull form
// gives it; every polygon form refuses an empty polygon with an internal error.

#include "Morvane/Geometry/FloatLine.h"

namespace Morvane {
namespace Geometry {

extern const char* const DistanceSource;
extern const char* const ShortDistanceSource;

struct CSquaredDistance {
	ZObj::uint64 numerator;
	ZObj::uint64 denominator;

	CSquaredDistance() : numerator(0), denominator(1) {}
	CSquaredDistance(ZObj::uint64 n, ZObj::uint64 d) : numerator(n), denominator(d) {}
	double Value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
	// By cross multiplication, exact.
	bool operator<(const CSquaredDistance& other) const;
};

struct CShortSquaredDistance {
	ZObj::uint64 numerator;
	ZObj::uint32 denominator;

	CShortSquaredDistance() : numerator(0), denominator(1) {}
	CShortSquaredDistance(ZObj::uint64 n, ZObj::uint32 d) : numerator(n), denominator(d) {}
	double Value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
	bool operator<(const CShortSquaredDistance& other) const;
};

#define MORVANE_DECLARE_SQUARED_DISTANCES(TDistance, TPoint, TSegment, TLine, TRect, TPolygon)                         \
	TDistance SquaredDistance(const TPoint& point1, const TPoint& point2);                                             \
	TDistance SquaredDistance(const TPoint& point, const TSegment& segment);                                           \
	TDistance SquaredDistance(const TSegment& segment, const TPoint& point);                                           \
	TDistance SquaredDistance(const TPoint& point, const TLine& line);                                                 \
	TDistance SquaredDistance(const TLine& line, const TPoint& point);                                                 \
	TDistance SquaredDistance(const TPoint& point, const TRect& rect);                                                 \
	TDistance SquaredDistance(const TRect& rect, const TPoint& point);                                                 \
	TDistance SquaredDistance(const TPoint& point, const TPolygon& polygon);                                           \
	TDistance SquaredDistance(const TPolygon& polygon, const TPoint& point);                                           \
	TDistance SquaredDistance(const TSegment& segment1, const TSegment& segment2);                                     \
	TDistance SquaredDistance(const TSegment& segment, const TLine& line);                                             \
	TDistance SquaredDistance(const TLine& line, const TSegment& segment);                                             \
	TDistance SquaredDistance(const TLine& line, const TRect& rect);                                                   \
	TDistance SquaredDistance(const TRect& rect, const TLine& line);                                                   \
	TDistance SquaredDistance(const TLine& line, const TPolygon& polygon);                                             \
	TDistance SquaredDistance(const TPolygon& polygon, const TLine& line);                                             \
	TDistance SquaredDistance(const TSegment& segment, const TRect& rect);                                             \
	TDistance SquaredDistance(const TRect& rect, const TSegment& segment);                                             \
	TDistance SquaredDistance(const TSegment& segment, const TPolygon& polygon);                                       \
	TDistance SquaredDistance(const TPolygon& polygon, const TSegment& segment);                                       \
	TDistance SquaredDistance(const TRect& rect1, const TRect& rect2);                                                 \
	TDistance SquaredDistance(const TRect& rect, const TPolygon& polygon);                                             \
	TDistance SquaredDistance(const TPolygon& polygon, const TRect& rect);                                             \
	TDistance SquaredDistance(const TPolygon& polygon1, const TPolygon& polygon2);

MORVANE_DECLARE_SQUARED_DISTANCES(double, CFPoint, CFSegment, CFloatLine, CFRect, CFPolygon)
MORVANE_DECLARE_SQUARED_DISTANCES(CSquaredDistance, ZObj::CPoint, CSegment, CLine, ZObj::CRect, CPolygon)
MORVANE_DECLARE_SQUARED_DISTANCES(CShortSquaredDistance, CSPoint, CSSegment, CShortLine, CSRect, CSPolygon)

#undef MORVANE_DECLARE_SQUARED_DISTANCES

} // namespace Geometry
} // namespace Morvane

#pragma once
// The fixed-point build of the two-dimensional geometry primitives, for the recognition engine, which
// works without floating point in its hot paths. Every value is a signed 32-bit Q15 fraction: 1.0 is
// FixedOne. Products are 64-bit products shifted right by 15; quotients shift the dividend left by 15,
// divide in 64 bits and saturate; a zero divisor is an internal error.
//
// The tolerance of the double build becomes FixedTolerance (about 0.0077): points are equal when
// |dx| + |dy| < FixedTolerance, a homogeneous point is at infinity when |w| < FixedTolerance or its
// Cartesian coordinates leave the representable range. This build has no rotation towards a target point.

#include "Morvane/Geometry/TwoDimensionalGeometry.h"

#include <ZObj/FastArray.h>

namespace Morvane {
namespace TwoDimensionalGeometry {
namespace Fixed {

typedef ZObj::int32 TFixed;

const TFixed FixedOne = 32768;
// The smallest step the engine's geometry tells apart: 251 / 32768, about 0.0077.
const TFixed FixedTolerance = 251;
// Quotients saturate here, 65535 · 32768, keeping sums of two saturated values from wrapping.
const TFixed FixedSaturation = 2147450880;
// Beyond this a Cartesian coordinate of a homogeneous point cannot be held: the point is at infinity.
const TFixed FixedInfinityLimit = 1073725439;

TFixed FixedMul(TFixed a, TFixed b);
// Saturating; a zero divisor is an internal error.
TFixed FixedDiv(TFixed a, TFixed b);
// √(x² + y²), dividing the smaller component by the larger first so that no square overflows.
TFixed FixedLength(TFixed x, TFixed y);
inline TFixed ToFixed(double value)
{
	return static_cast<TFixed>(value * FixedOne + (value < 0 ? -0.5 : 0.5));
}
inline double ToDouble(TFixed value)
{
	return static_cast<double>(value) / FixedOne;
}

struct CFixedPoint {
	TFixed x;
	TFixed y;

	CFixedPoint() : x(0), y(0) {}
	CFixedPoint(TFixed x_, TFixed y_) : x(x_), y(y_) {}
};

struct CFixedLine {
	TFixed a;
	TFixed b;
	TFixed c;

	CFixedLine() : a(0), b(0), c(0) {}
	CFixedLine(TFixed a_, TFixed b_, TFixed c_) : a(a_), b(b_), c(c_) {}
	void Normalize(bool flip);
};

struct CFixedPoint3 {
	TFixed x;
	TFixed y;
	TFixed w;

	CFixedPoint3() : x(0), y(0), w(FixedOne) {}
	CFixedPoint3(TFixed x_, TFixed y_, TFixed w_, bool keepWNonNegative);
	CFixedPoint ToCartesian() const;
	bool IsAtInfinity() const;
};

struct CFixedSegment {
	CFixedPoint start;
	CFixedPoint end;

	CFixedSegment() {}
	CFixedSegment(const CFixedPoint& s, const CFixedPoint& e) : start(s), end(e) {}
};

class CFixedRotation {
public:
	TFixed s;
	TFixed c;
	TFixed tx;
	TFixed ty;

	CFixedRotation() : s(0), c(FixedOne), tx(0), ty(0) {}
	CFixedRotation(TFixed s_, TFixed c_, const CFixedPoint& shift);
	static CFixedRotation AroundCentre(TFixed s, TFixed c, const CFixedPoint& centre);
	CFixedPoint Apply(const CFixedPoint& point) const;
	CFixedPoint ApplyInverse(const CFixedPoint& point) const;
};

bool AreEqual(const CFixedPoint& p1, const CFixedPoint& p2);
bool IsUnitVector(TFixed x, TFixed y);
CFixedLine LineThroughPoints(const CFixedPoint& p1, const CFixedPoint& p2);
TFixed SignedDistance(const CFixedPoint& point, const CFixedLine& line);
CFixedPoint ProjectOnLine(const CFixedPoint& point, const CFixedLine& line);
CFixedPoint3 Cross(const CFixedPoint3& u, const CFixedPoint3& v);
CFixedPoint3 Cross(const CFixedLine& line1, const CFixedLine& line2);
CFixedPoint MidPoint(const CFixedPoint& p1, const CFixedPoint& p2);
// In units, from the differences scaled by 1 / 32768.
double SquaredDistance(const CFixedPoint& p1, const CFixedPoint& p2);
bool FindIntersection(const CFixedLine& line, const CFixedSegment& segment, CFixedPoint& point);
bool HasIntersection(const CFixedSegment& segment1, const CFixedSegment& segment2);
TFixed DistanceToSegment(const CFixedPoint& point, const CFixedSegment& segment);

// Polygons of fixed points; vertex i is joined to vertex (i + 1) mod n. The integer polygon operations
// (convexity, orientation, Minkowski difference) are exact and shared with the double build.
typedef ZObj::CFastArray<CFixedPoint, 4, ZObj::CurrentMemoryManager> CFixedPolygon;

// From the first point of least to the first point of greatest d.y·x − d.x·y; needs two points.
CFixedSegment GetExtremePoints(const CFixedPolygon& polygon, const CFixedPoint& direction);
// The segment a unit line cuts from the polygon; false when it meets it in fewer than two points.
bool GetChord(const CFixedLine& line, const CFixedPolygon& polygon, CFixedSegment& chord);
// Crossing count along the ray to +x.
bool IsPointInside(const CFixedPoint& point, const CFixedPolygon& polygon);
// The pixel rectangle (⌊least⌋, ⌊least⌋, ⌈greatest⌉, ⌈greatest⌉), all zero unless wider and higher than zero.
ZObj::CRect GetBoundingRect(const CFixedPolygon& polygon);
// The least distance to a side; FixedSaturation for an empty polygon.
TFixed DistanceToBoundary(const CFixedPoint& point, const CFixedPolygon& polygon);
// Both must have four vertices.
bool QuadranglesOverlap(const CFixedPolygon& quadrangle1, const CFixedPolygon& quadrangle2);

} // namespace Fixed
} // namespace TwoDimensionalGeometry
} // namespace Morvane

#pragma once
// A small double-precision plane geometry of its own, used by the text detectors: unit lines, homogeneous
// points, rotations with a shift, segments, their intersections and distances. Every near-zero test uses
// the absolute tolerance TwoDimensionalTolerance.
//
// Lines are a·x + b·y + c = 0 with normal (a, b) and direction (b, −a); a line through p1 and p2 runs from
// p1 to p2. Homogeneous points (x, y, w) stand for (x / w, y / w); w = 0 is a point at infinity.

#include "Morvane/Geometry/GeometryTypes.h"

namespace Morvane {
namespace TwoDimensionalGeometry {

using Geometry::CFPoint;
using Geometry::CFRect;

// Far below any pixel measure, yet above the rounding noise of unit vectors.
const double TwoDimensionalTolerance = 1e-15;

extern const char* const TwoDimensionalGeometrySource;

class CLine {
public:
	double a;
	double b;
	double c;

	CLine() : a(0), b(0), c(0) {}
	CLine(double a_, double b_, double c_) : a(a_), b(b_), c(c_) {}
	// Divides by the length of the normal; then, with `flip`, makes b non-negative.
	void Normalize(bool flip);
};

class CPoint3 {
public:
	double x;
	double y;
	double w;

	CPoint3() : x(0), y(0), w(1) {}
	CPoint3(double x_, double y_, double w_, bool keepWNonNegative);
	explicit CPoint3(const CFPoint& point) : x(point.x), y(point.y), w(1) {}

	CFPoint ToCartesian() const;
	bool IsAtInfinity() const;
};

class CSegment {
public:
	CFPoint start;
	CFPoint end;

	CSegment() {}
	CSegment(const CFPoint& s, const CFPoint& e) : start(s), end(e) {}
	double Length() const;
};

// The rotation matrix M = [[c, s], [−s, c]] turns the direction (cos θ, sin θ) onto the x axis; then
// the shift (tx, ty) is added.
class CRotation {
public:
	double s;
	double c;
	double tx;
	double ty;

	CRotation() : s(0), c(1), tx(0), ty(0) {}
	// (s, c) must be a unit pair.
	CRotation(double s_, double c_, const CFPoint& shift);
	// The centre goes to the target.
	CRotation(double s_, double c_, const CFPoint& centre, const CFPoint& target);
	// The centre goes to the origin.
	static CRotation AroundCentre(double s, double c, const CFPoint& centre);

	CFPoint Apply(const CFPoint& point) const;
	CFPoint ApplyToVector(const CFPoint& vector) const;
	CFPoint ApplyInverse(const CFPoint& point) const;
	CFPoint ApplyInverseToVector(const CFPoint& vector) const;
	// The image of the line, normalised.
	CLine Apply(const CLine& line) const;
	CLine ApplyInverse(const CLine& line) const;
};

// Normalised; two points within the tolerance are an internal error.
CLine LineThroughPoints(const CFPoint& p1, const CFPoint& p2);
CLine LineThroughPoints(const CSegment& segment);
CLine LineThroughPoints(int x1, int y1, int x2, int y2);
CLine LineThroughPoints(const ZObj::CPoint& p1, const ZObj::CPoint& p2);
// At least one must be finite, and the two must differ.
CLine LineThroughPoints(const CPoint3& u, const CPoint3& v);
// Not normalised.
CLine LineWithNormal(const CFPoint& normal, const CFPoint& point);
CLine LineWithNormal(const CFPoint& normal, const ZObj::CPoint& point);
// Not normalised; its normal is the direction turned the other way than in LineThroughPoints.
CLine LineWithDirection(const CFPoint& direction, const CFPoint& point);
CLine LineWithDirection(const CFPoint& direction, const ZObj::CPoint& point);
double SignedDistance(const CFPoint& point, const CLine& line);
double SignedDistance(const ZObj::CPoint& point, const CLine& line);
double GetAngleCosine(const CLine& line1, const CLine& line2);
// The foot of the perpendicular on a unit line.
CFPoint ProjectOnLine(const CFPoint& point, const CLine& line);
CFPoint ProjectOnLine(const ZObj::CPoint& point, const CLine& line);
CLine Bisector(const CLine& line1, const CLine& line2, bool oriented);
bool IsUnitVector(double x, double y);
// The homogeneous cross product with w made non-negative; (−u.y, u.x, 0) for proportional inputs.
CPoint3 Cross(const CPoint3& u, const CPoint3& v);
// Where two lines meet.
CPoint3 Cross(const CLine& line1, const CLine& line2);

CFPoint MidPoint(const CFPoint& p1, const CFPoint& p2);
CFPoint MidPoint(const CSegment& segment);
double Distance(const CFPoint& p1, const CFPoint& p2);
// The squared sum is formed in 32-bit integers.
double Distance(const ZObj::CPoint& p1, const ZObj::CPoint& p2);
// CFPoint belongs to Morvane::Geometry, whose functions of the same names argument-dependent lookup also
// finds: call these two qualified.
double SquaredDistance(const CFPoint& p1, const CFPoint& p2);
bool AreEqual(const CFPoint& p1, const CFPoint& p2);
double CrossProduct(const CFPoint& u, const CFPoint& v);
double CrossProduct(const ZObj::CPoint& u, const CFPoint& v);

// False when the segment lies on one side of the line or along it.
bool FindIntersection(const CLine& line, const CSegment& segment, CFPoint& point);
// Closed segments; collinear segments always count, overlapping or not.
bool HasIntersection(const CSegment& segment1, const CSegment& segment2);
// Collinear segments that pass the test are an internal error.
bool FindIntersection(const CSegment& segment1, const CSegment& segment2, CFPoint& point);
bool HasIntersection(const CLine& line, const CSegment& segment);
double DistanceToSegment(const CFPoint& point, const CSegment& segment);
// The signed distance to the segment's line when it exceeds the limit, else DistanceToSegment.
double LimitedDistanceToSegment(const CFPoint& point, const CSegment& segment, double limit);
// The perpendicular bisector of the point and its nearest point on the segment; its normal on the side of
// the segment's normal when `towardsNormal` is set, against it otherwise.
CLine SeparatingLine(const ZObj::CPoint& point, const Geometry::CSegment& segment, bool towardsNormal);

} // namespace TwoDimensionalGeometry
} // namespace Morvane

#pragma once
// The double-precision straight line a·x + b·y + c = 0, always normalised (a·a + b·b = 1) except for the
// placeholder (0, 0, 0) of the default constructor and Clear.
//
// (a, b) is the normal and (b, −a) the direction; a line through p1 and p2 runs from p1 to p2. The signed
// distance of a point is a·x + b·y + c, its position along the line b·x − a·y. Comparisons use the
// absolute tolerance 1e-8, which on a normalised line reads as a distance or as the sine or cosine of an
// angle.

#include "Morvane/Geometry/Line.h"
#include "Morvane/Geometry/Polygon.h"
#include "Morvane/Geometry/HomogeneousPoint.h"

#include <utility>

namespace Morvane {
namespace Geometry {

extern const char* const FloatLineSource;
extern const char* const HomogeneousPointSource;

// Least and greatest position along a line.
typedef std::pair<double, double> CProjectionInterval;

class CFloatLine {
public:
	double a;
	double b;
	double c;

	CFloatLine() : a(0), b(0), c(0) {}
	CFloatLine(double a_, double b_, double c_);
	CFloatLine(const CFPoint& p1, const CFPoint& p2);
	CFloatLine(const CFPoint& point, const CFloatVector& direction);
	explicit CFloatLine(const CFSegment& segment);
	// At least one of the two must be finite.
	CFloatLine(const CHomogeneousPoint& p, const CHomogeneousPoint& q);
	explicit CFloatLine(const CLine& line);

	void Clear() { a = b = c = 0; }
	void Normalize();
	void MakeBNonNegative();

	CFloatVector GetNormal() const { return CFloatVector(a, b); }
	CFloatVector GetDirection() const { return CFloatVector(b, -a); }
	// Through the point along the normal.
	CFloatLine GetPerpendicular(const CFPoint& point) const;
	// Through the point along the direction.
	CFloatLine GetParallel(const CFPoint& point) const;
	// The sum of the two lines (their difference when oriented is set and the normals point apart).
	static CFloatLine GetBisector(const CFloatLine& line1, const CFloatLine& line2, bool oriented);

	bool IsParallel(const CFloatLine& other) const;
	bool IsPerpendicular(const CFloatLine& other) const;
	double GetAngleCosine(const CFloatLine& other) const;
	// The same points, whatever the orientation.
	bool IsCoincident(const CFloatLine& other) const;
	bool operator==(const CFloatLine& other) const { return IsCoincident(other); }
	bool operator!=(const CFloatLine& other) const { return !IsCoincident(other); }
	bool IsEqualOriented(const CFloatLine& other) const;

	double SignedDistance(const CFPoint& point) const { return a * point.x + b * point.y + c; }
	// 0 within the tolerance, else the sign of the signed distance.
	int GetSide(const CFPoint& point) const;
	bool Contains(const CFPoint& point) const;
	bool Contains(const CFSegment& segment) const;
	// 0 when the ends lie strictly on opposite sides, else the end value of smaller magnitude.
	double SignedDistance(const CFSegment& segment) const;
	// The side value of smallest magnitude; the largest finite double for an empty polygon.
	double SignedDistance(const CFPolygon& polygon) const;

	double GetPosition(const CFPoint& point) const { return b * point.x - a * point.y; }
	CFPoint GetPoint(double position) const;
	CFSegment GetSegment(double position1, double position2) const;
	CProjectionInterval GetProjectionInterval(const CFSegment& segment) const;
	CProjectionInterval GetProjectionInterval(const CFPolygon& polygon) const;
	// From the vertex of least position to the vertex of greatest; the lower index wins ties.
	CFSegment GetExtremeVertices(const CFPolygon& polygon) const;
	// The foot of the perpendicular.
	CFPoint Project(const CFPoint& point) const;
	CFSegment Project(const CFSegment& segment) const;
};

// Where two lines meet, as a homogeneous point with w >= 0 (w = 0 for parallel lines); (−b1, a1, 0),
// line1's direction at infinity, when both are the same line.
CHomogeneousPoint Cross(const CFloatLine& line1, const CFloatLine& line2);
// (x / w, y / w); a point at infinity (w within the tolerance) is an internal error.
CFPoint ToCartesian(const CHomogeneousPoint& point);

// True and the meeting point when the lines are not parallel; otherwise false and the point untouched.
bool FindIntersection(const CFloatLine& line1, const CFloatLine& line2, CFPoint& point);

} // namespace Geometry
} // namespace Morvane

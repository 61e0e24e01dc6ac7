#include "Morvane/src/Geometry.HomogeneousPoint.h"

#include <cmath>

namespace Morvane {

namespace {

// Absolute tolerance of the geometry code's double comparisons.
const double Tolerance = 1e-8;

} // namespace

namespace Geometry {

bool CHomogeneousPoint::IsEqual(const CHomogeneousPoint& other) const
{
	return std::fabs(X * other.W - other.X * W) <= Tolerance && std::fabs(Y * other.W - other.Y * W) <= Tolerance;
}

} // namespace Geometry

namespace TwoDimensionalGeometry {

double GetDistanceToPolygon(const ZObj::CArray<ZObj::CPoint>& polygon, const Geometry::CHomogeneousPoint& line)
{
	if (polygon.IsEmpty()) {
		return 0;
	}
	bool anyPositive = false;
	bool anyOther = false;
	double smallestPositive = 0;
	double largestOther = 0;
	for (int i = 0; i < polygon.Size(); i++) {
		const double d = line.X * polygon[i].x + line.Y * polygon[i].y + line.W;
		if (d > 0) {
			smallestPositive = anyPositive ? std::fmin(smallestPositive, d) : d;
			anyPositive = true;
		} else {
			largestOther = anyOther ? std::fmax(largestOther, d) : d;
			anyOther = true;
		}
		// The first vertex that shows both sides settles it.
		if (anyPositive && anyOther) {
			return 0;
		}
	}
	return anyPositive ? smallestPositive : largestOther;
}

} // namespace TwoDimensionalGeometry
} // namespace Morvane

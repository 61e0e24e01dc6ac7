#include "Morvane/Geometry/HomogeneousPoint.h"

#include <cmath>

namespace Morvane {

namespace {

// Absolute tolerance of the geometry code's double comparisons.
const double Tolerance = 1e-8;

const char* const HomogeneousPointSource = "Morvane/src/Geometry.HomogeneousPoint";

// Integer vertices are converted to double before the line is evaluated.
template <class TPoint>
double distanceToPolygon(const ZObj::CArray<TPoint>& polygon, const Geometry::CHomogeneousPoint& line)
{
	if (polygon.IsEmpty()) {
		return 0;
	}
	bool anyPositive = false;
	bool anyOther = false;
	double smallestPositive = 0;
	double largestOther = 0;
	for (int i = 0; i < polygon.Size(); i++) {
		const double x = polygon[i].x;
		const double y = polygon[i].y;
		const double d = line.X * x + line.Y * y + line.W;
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

} // namespace

namespace Geometry {

bool CHomogeneousPoint::IsEqual(const CHomogeneousPoint& other) const
{
	return std::fabs(X * other.W - other.X * W) <= Tolerance && std::fabs(Y * other.W - other.Y * W) <= Tolerance;
}

ZObj::CArchive& operator<<(ZObj::CArchive& archive, const CHomogeneousPoint& point)
{
	MORVANE_GEOMETRY_CHECK(archive.IsStoring(), HomogeneousPointSource);
	archive.Write(&point.X, sizeof(point.X));
	archive.Write(&point.Y, sizeof(point.Y));
	archive.Write(&point.W, sizeof(point.W));
	return archive;
}

ZObj::CArchive& operator>>(ZObj::CArchive& archive, CHomogeneousPoint& point)
{
	MORVANE_GEOMETRY_CHECK(archive.IsLoading(), HomogeneousPointSource);
	// Read in full before the point changes, so a short archive leaves it as it was.
	double values[3];
	archive.Read(values, sizeof(values));
	point.X = values[0];
	point.Y = values[1];
	point.W = values[2];
	return archive;
}

} // namespace Geometry

namespace TwoDimensionalGeometry {

double GetDistanceToPolygon(const ZObj::CArray<ZObj::CPoint>& polygon, const Geometry::CHomogeneousPoint& line)
{
	return distanceToPolygon(polygon, line);
}

double GetDistanceToPolygon(const ZObj::CArray<Geometry::CFPoint>& polygon, const Geometry::CHomogeneousPoint& line)
{
	return distanceToPolygon(polygon, line);
}

} // namespace TwoDimensionalGeometry
} // namespace Morvane

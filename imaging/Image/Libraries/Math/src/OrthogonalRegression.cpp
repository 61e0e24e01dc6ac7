// Orthogonal regression of a line through points.

#include "../OrthogonalRegression.h"

#include "Morvane/Geometry/TwoDimensionalGeometry.h"

#include <ZObj/Exceptions.h>

#include <cfloat>
#include <cmath>

namespace Image {
namespace Math {

using Morvane::Geometry::CFPoint;
using Morvane::Geometry::CHomogeneousPoint;

namespace {

const char* const RegressionSource = "Image/Libraries/Math/src/OrthogonalRegression";
const int ErrNoPoints = 51;

// Fields set one by one: the homogeneous constructor would flip the sign of a line whose c is negative.
CHomogeneousPoint makeLine(double a, double b, double c)
{
	CHomogeneousPoint line;
	line.X = a;
	line.Y = b;
	line.W = c;
	return line;
}

// Two points give the geometry library's unit line through them; coinciding points are its error.
CHomogeneousPoint lineThroughPoints(const CFPoint& p0, const CFPoint& p1)
{
	const Morvane::TwoDimensionalGeometry::CLine line = Morvane::TwoDimensionalGeometry::LineThroughPoints(p0, p1);
	return makeLine(line.a, line.b, line.c);
}

} // namespace

CHomogeneousPoint OrthogonalRegression(const ZObj::CArray<CFPoint>& points, CFPoint& centre)
{
	const int n = points.Size();
	// No points: no line.
	if (n <= 0) {
		ZObj::GenerateInternalError(0, L"no points", L"", RegressionSource, ErrNoPoints, 0);
	}
	const CFPoint* p = points.GetPtr();
	// One point: the vertical line through it.
	if (n == 1) {
		centre = p[0];
		return makeLine(1, 0, -p[0].x);
	}
	// Two points: the line through both.
	if (n == 2) {
		centre = CFPoint((p[0].x + p[1].x) * 0.5, (p[0].y + p[1].y) * 0.5);
		return lineThroughPoints(p[0], p[1]);
	}
	// More: the line through the centroid along the main axis of the scatter.
	double mx = 0;
	double my = 0;
	for (int i = 0; i < n; i++) {
		mx += p[i].x;
		my += p[i].y;
	}
	mx /= n;
	my /= n;
	centre = CFPoint(mx, my);
	double s = 0;
	double d = 0;
	for (int i = 0; i < n; i++) {
		const double dx = p[i].x - mx;
		const double dy = p[i].y - my;
		s += 2 * dx * dy;
		d += dx * dx - dy * dy;
	}
	const double r = std::sqrt(s * s + d * d);
	// no preferred direction.
	if (r < DBL_MIN) {
		return makeLine(1, 0, -mx);
	}
	// the normal of the direction of the largest spread.
	const double theta = std::atan2(s, d) * 0.5;
	const double a = -std::sin(theta);
	const double b = std::cos(theta);
	return makeLine(a, b, -(a * mx + b * my));
}

CHomogeneousPoint OrthogonalRegression(const ZObj::CArray<CFPoint>& points)
{
	CFPoint centre;
	return OrthogonalRegression(points, centre);
}

} // namespace Math
} // namespace Image

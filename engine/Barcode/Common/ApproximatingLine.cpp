#include "ApproximatingLine.h"

#include <cmath>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// Sums this close to zero come from rounding, not from the points.
const double ZeroSum = 1e-9;

bool isZero(double value)
{
	return value > -ZeroSum && value < ZeroSum;
}

} // namespace

CApproximatingLine::CApproximatingLine(const ZObj::CArray<ZObj::CPoint>& points, int first, int last)
	: B(0), K(0), State(S_Degenerate), IsSteep(false)
{
	Approximate(points, first, last);
}

void CApproximatingLine::Approximate(const ZObj::CArray<ZObj::CPoint>& points, int first, int last)
{
	if (first > last || first < 0 || last >= points.Size()) {
		ZObj::GenerateInternalError(0, L"bad point range", L"Barcode/Common/ApproximatingLine", __FILE__, __LINE__,
									first);
	}
	IsSteep = std::abs(points[last].x - points[first].x) < std::abs(points[last].y - points[first].y);
	const int n = last - first + 1;
	auto u = [&](int i) { return static_cast<double>(IsSteep ? points[i].y : points[i].x); };
	auto v = [&](int i) { return static_cast<double>(IsSteep ? points[i].x : points[i].y); };
	double meanU = 0;
	double meanV = 0;
	for (int i = first; i <= last; i++) {
		meanU += u(i);
		meanV += v(i);
	}
	meanU /= n;
	meanV /= n;
	double spread = 0;
	double covariation = 0;
	for (int i = first; i <= last; i++) {
		spread += (u(i) - meanU) * (u(i) - meanU);
		covariation += (v(i) - meanV) * (u(i) - meanU);
	}
	const bool noSpread = isZero(spread);
	const bool noCovariation = isZero(covariation);
	if (noSpread && noCovariation) {
		State = S_Degenerate;
	} else if (noCovariation) {
		State = S_Constant;
		B = meanV;
		K = 0;
	} else if (noSpread) {
		State = S_ZeroSpread;
		B = meanU;
		K = 0;
	} else {
		State = S_General;
		K = covariation / spread;
		B = meanV - K * meanU;
	}
}

double CApproximatingLine::DistanceToPoint(const ZObj::CPoint& point) const
{
	const double u = IsSteep ? point.y : point.x;
	const double v = IsSteep ? point.x : point.y;
	return std::fabs(v - K * u - B) / std::sqrt(K * K + 1);
}

bool CApproximatingLine::IsPointCloser(const ZObj::CPoint& point, int limit) const
{
	return limit > DistanceToPoint(point);
}

} // namespace Barcodes_PAVO4

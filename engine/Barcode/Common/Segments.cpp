#include "Segments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void segmentError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Common/Segments", __FILE__, __LINE__, 0);
}

// The small-angle rotation stops refining its tangent fraction at this denominator.
const ZObj::int64 MaxShearDenominator = 1000;
const double TangentPrecision = 1e-6;
const double Pi = 3.141592653589793;

} // namespace

CHorizontalOrVerticalSegment::CHorizontalOrVerticalSegment(const CPoint& first, const CPoint& second)
	: x1(first.x), y1(first.y), x2(second.x), y2(second.y)
{
	if (x1 != x2 && y1 != y2) {
		segmentError(L"slanted segment");
	}
}

void CHorizontalOrVerticalSegment::Transpose()
{
	std::swap(x1, y1);
	std::swap(x2, y2);
}

int CHorizontalOrVerticalSegment::GetOrientation() const
{
	if (x1 == x2 && y1 == y2) {
		return O_Point;
	}
	return y1 == y2 ? O_Horizontal : O_Vertical;
}

int CHorizontalOrVerticalSegment::Intersect(const CHorizontalOrVerticalSegment& other, CPoint& point) const
{
	const int minX = std::min(x1, x2), maxX = std::max(x1, x2);
	const int minY = std::min(y1, y2), maxY = std::max(y1, y2);
	const int otherMinX = std::min(other.x1, other.x2), otherMaxX = std::max(other.x1, other.x2);
	const int otherMinY = std::min(other.y1, other.y2), otherMaxY = std::max(other.y1, other.y2);
	if (maxY < otherMinY || otherMaxY < minY || maxX < otherMinX || otherMaxX < minX) {
		return C_None;
	}
	const int orientation = GetOrientation();
	const int otherOrientation = other.GetOrientation();
	if (orientation == O_Point) {
		point = CPoint(x1, y1);
		return C_Point;
	}
	if (otherOrientation == O_Point) {
		point = CPoint(other.x1, other.y1);
		return C_Point;
	}
	if (orientation != otherOrientation) {
		const CHorizontalOrVerticalSegment& vertical = orientation == O_Vertical ? *this : other;
		const CHorizontalOrVerticalSegment& horizontal = orientation == O_Vertical ? other : *this;
		point = CPoint(vertical.x1, horizontal.y1);
		return C_Point;
	}
	if (orientation == O_Horizontal) {
		if (otherMinX < maxX && minX < otherMaxX) {
			return C_Overlap;
		}
		point = CPoint(maxX == otherMinX ? maxX : minX, y1);
		return C_Point;
	}
	if (otherMinY < maxY && minY < otherMaxY) {
		return C_Overlap;
	}
	point = CPoint(x1, maxY == otherMinY ? maxY : minY);
	return C_Point;
}

void RotateRleImage(CRLEImageHolder& image, double angle)
{
	// 1. Into [0, 360).
	while (angle < 0) {
		angle += 360;
	}
	angle -= 360 * std::floor(std::floor(angle) / 360);
	// 2. The nearest quarter turn, ties to the smaller one.
	const double distances[] = {std::fabs(angle - 90), std::fabs(angle - 180), std::fabs(angle - 270),
								std::fabs(angle - 360), angle};
	const int turns[] = {90, 180, 270, 360, 0};
	int best = 0;
	for (int i = 1; i < 5; i++) {
		if (distances[i] < distances[best]) {
			best = i;
		}
	}
	switch (turns[best]) {
	case 90:
		CRLEImageData::RotateClockwise(image);
		break;
	case 180:
		CRLEImageData::Rotate180(image);
		break;
	case 270:
		CRLEImageData::RotateCounterClockwise(image);
		break;
	default:
		break;
	}
	angle -= turns[best];
	// 3. What is left lies in [-45, 45].
	if (angle == 0) {
		return;
	}
	const double t = std::tan(angle * Pi / 180);
	if (std::fabs(t) > 2147483647.0) {
		segmentError(L"tangent out of range");
	}
	// 5. The tangent as a fraction p / q from its continued fraction.
	double r = std::fabs(t);
	double a = std::floor(r);
	ZObj::int64 p = static_cast<ZObj::int64>(a);
	ZObj::int64 q = 1;
	ZObj::int64 previousP = 1;
	ZObj::int64 previousQ = 0;
	while (r - a > TangentPrecision && q < MaxShearDenominator) {
		r = 1 / (r - a);
		a = std::floor(r);
		const ZObj::int64 nextP = static_cast<ZObj::int64>(a) * p + previousP;
		const ZObj::int64 nextQ = static_cast<ZObj::int64>(a) * q + previousQ;
		if (nextP > 2147483647 || nextQ > 2147483647) {
			break;
		}
		previousP = p;
		previousQ = q;
		p = nextP;
		q = nextQ;
	}
	if (t < 0) {
		p = -p;
	}
	// 6. Two shears: along the columns, then along the lines.
	int origin = 0;
	image = CRLEImageData::Transpose(*image);
	CRLEImageData::Straighten(image, static_cast<int>(-p), static_cast<int>(q), origin, nullptr, 0);
	image = CRLEImageData::Transpose(*image);
	CRLEImageData::Straighten(image, static_cast<int>(p), static_cast<int>(q), origin, nullptr, 0);
}

void MultiplyByRational(ZObj::CArray<int32>& values, int numerator, int denominator)
{
	ZObj::int64 n = numerator;
	ZObj::int64 d = denominator;
	ZObj::rational::reduce(n, d);
	for (int i = 0; i < values.Size(); i++) {
		values[i] = RoundHalfUp(static_cast<ZObj::int64>(values[i]) * n, d);
	}
}

double MultiplyDivide(double a, double b, double c)
{
	return a * b / c;
}

} // namespace Barcodes_PAVO4

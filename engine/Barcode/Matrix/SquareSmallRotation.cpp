#include "SquareSmallRotation.h"

#include "BarcodeUtils2D.h"

#include <ZObj/Exceptions.h>

#include <cmath>

namespace Barcodes_PAVO4 {

namespace {

const int ProbeCount = 4;
const double Pi = 3.14159265358979323846;

// A quarter and three quarters of v, rounded half up.
int quarter(int v)
{
	return (v + 2) / 4;
}
int threeQuarters(int v)
{
	return (3 * v + 2) / 4;
}

struct TProbe {
	int X0, X1, Y0, Y1;
	bool FromRight, FromBottom;
	bool Found = false;
	int Ex = 0, Ey = 0;
};

// An angle in degrees brought into [-45, 45) by quarter turns.
double reduce(double a)
{
	const int n = (static_cast<int>(std::floor(a)) + 45) / 90;
	double reduced = a - 90.0 * n;
	if (reduced < -45) {
		reduced += 90;
	}
	if (reduced < -45 || reduced >= 45) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"reduced angle out of range", 0);
	}
	return reduced;
}

} // namespace

bool CSquareSmallRotationCalculator::Calculate()
{
	if (image.IsNull() || image->Width < 4 || image->LineCount < 4) {
		return false;
	}
	const int w = image->Width, h = image->LineCount;
	const CRLEImageHolder transposed = CRLEImageData::Transpose(*image);
	// Corner regions: top left, top right, bottom right, bottom left.
	TProbe probes[ProbeCount] = {
		{0, quarter(w), 0, quarter(h), false, false},
		{threeQuarters(w), w - 1, 0, quarter(h), true, false},
		{threeQuarters(w), w - 1, threeQuarters(h), h - 1, true, true},
		{0, quarter(w), threeQuarters(h), h - 1, false, true},
	};
	for (TProbe& probe : probes) {
		// Profiles of the region's columns and rows, and their outer edges.
		CHistogram columns(probe.X0, probe.X1), rows(probe.Y0, probe.Y1);
		Barcode2D::CountBlackInCell(*transposed, probe.Y0, probe.Y1, columns);
		Barcode2D::CountBlackInCell(*image, probe.X0, probe.X1, rows);
		const int vx = columns.Get(columns.FindMaximum(probe.X0, probe.X1));
		const int vy = rows.Get(rows.FindMaximum(probe.Y0, probe.Y1));
		const int ex = Barcode2D::FindProfileEdge(columns, probe.FromRight, vx / 10);
		const int ey = Barcode2D::FindProfileEdge(rows, probe.FromBottom, vy / 10);
		if (ex < 0 || ey < 0) {
			continue;
		}
		// Moved inwards by half the region, so that the points of two probes span the symbol's side.
		const int halfWidth = (probe.X1 - probe.X0 + 2) / 2, halfHeight = (probe.Y1 - probe.Y0 + 2) / 2;
		probe.Ex = probe.FromRight ? ex - halfWidth : ex + halfWidth;
		probe.Ey = probe.FromBottom ? ey - halfHeight : ey + halfHeight;
		probe.Found = true;
	}
	// Directions of the four sides and the two diagonals.
	const int pairs[6][3] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 0, 0}, {0, 2, -45}, {1, 3, -45}};
	double sum = 0;
	int count = 0;
	for (const auto& pair : pairs) {
		const TProbe& a = probes[pair[0]];
		const TProbe& b = probes[pair[1]];
		if (!a.Found || !b.Found) {
			continue;
		}
		const double degrees = std::atan2(b.Ey - a.Ey, b.Ex - a.Ex) * 180 / Pi + pair[2];
		sum += reduce(degrees);
		count++;
	}
	if (count == 0) {
		return false;
	}
	angle = sum / count;
	return true;
}

} // namespace Barcodes_PAVO4

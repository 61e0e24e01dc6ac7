#include "ApproximateCalculations.h"

#include <ZObj/Exceptions.h>

#include <cstdint>

namespace Image_PAVO4 {

namespace {

#include "ApproximationTables.inc"

const int Q15Shift = 15;
const int Q15Half = 16384;
// Largest magnitude of a saturating product: 65535.0.
const long long Q15Saturation = 0x7FFF8000LL;
// Sizes (K) of the tables: K + 1 entries each.
const int ShortTable = 500;
const int LongTable = 1000;
// Where the arc cosine switches to its table near 1 (0.95 in Q15), and that table's span (0.05).
const int AcosNearOneStart = 31129;
const int AcosNearOneSpan = 1638;
// Beyond these the Gaussian is 0 (5.0) and the hyperbolic tangent 1 (6.0).
const int GaussianEnd = 163840;
const int TanhEnd = 196608;

long long absolute(long long v)
{
	return v < 0 ? -v : v;
}

int q15Quotient(long long a, long long b)
{
	ZOBJ_ASSERT(b != 0);
	return static_cast<int>((a * Q15One) / b);
}

int saturatingProduct(long long a, long long b)
{
	long long product = (a * b) >> Q15Shift;
	if (product > Q15Saturation) {
		product = Q15Saturation;
	} else if (product < -Q15Saturation) {
		product = -Q15Saturation;
	}
	return static_cast<int>(product);
}

long long clampPosition(long long p, int k)
{
	const long long end = static_cast<long long>(k) << Q15Shift;
	return p < 0 ? 0 : (p > end ? end : p);
}

int interpolateAt(long long p, const int* table, int k)
{
	p = clampPosition(p, k);
	const int i = static_cast<int>(p >> Q15Shift);
	const long long f = p - (static_cast<long long>(i) << Q15Shift);
	const int j = i == k ? k : i + 1;
	return static_cast<int>(((Q15One - f) * table[i]) >> Q15Shift) + static_cast<int>((f * table[j]) >> Q15Shift);
}

int nearestAt(long long p, const int* table, int k)
{
	p = clampPosition(p, k);
	return table[(p + Q15Half) >> Q15Shift];
}

// The angle reduced into [0, 2 pi].
long long reduceAngle(long long a)
{
	if (a > Q15TwoPi) {
		const long long turns = ((a * Q15One) / Q15TwoPi) >> Q15Shift;
		a -= turns * Q15TwoPi;
	}
	return a;
}

} // namespace

int InterpolateInTable(int u, const int* table, int k)
{
	return interpolateAt(static_cast<long long>(k) * u, table, k);
}

int LookUpNearestInTable(int u, const int* table, int k)
{
	return nearestAt(static_cast<long long>(k) * u, table, k);
}

int ApproximateHypot(int a, int b)
{
	if (a == 0 && b == 0) {
		return 0;
	}
	const long long x = absolute(a);
	const long long y = absolute(b);
	const long long larger = x > y ? x : y;
	const long long smaller = x > y ? y : x;
	const int h = InterpolateInTable(q15Quotient(smaller, larger), HypotTable, ShortTable);
	return saturatingProduct(larger, h);
}

int ApproximateAtan2(int y, int x)
{
	ZOBJ_ASSERT(x != 0 || y != 0);
	const long long ax = absolute(x);
	const long long ay = absolute(y);
	const long long larger = ax > ay ? ax : ay;
	const long long smaller = ax > ay ? ay : ax;
	int theta = LookUpNearestInTable(q15Quotient(smaller, larger), AtanTable, ShortTable);
	if (ax < ay) {
		theta = Q15HalfPi - theta;
	}
	if (x >= 0) {
		return y >= 0 ? theta : -theta;
	}
	return y >= 0 ? Q15Pi - theta : theta - Q15Pi;
}

int ApproximateAtan(int v)
{
	const long long a = absolute(v);
	const bool small = a <= Q15One;
	const int t = small ? static_cast<int>(a) : static_cast<int>((1LL << 30) / a);
	int theta = LookUpNearestInTable(t, AtanTable, ShortTable);
	if (!small) {
		theta = Q15HalfPi - theta;
	}
	return v < 0 ? -theta : theta;
}

int ApproximateGaussian(int v)
{
	const long long a = absolute(v);
	if (a >= GaussianEnd) {
		return 0;
	}
	return nearestAt((a / 5) * LongTable, GaussianTable, LongTable);
}

int ApproximateTanh(int v)
{
	const long long a = absolute(v);
	const int value = a >= TanhEnd ? Q15One : interpolateAt((a / 6) * LongTable, TanhTable, LongTable);
	return v <= 0 ? -value : value;
}

int ApproximateAcos(int v)
{
	const long long a = absolute(v);
	ZOBJ_ASSERT(a <= Q15One);
	int theta = 0;
	if (a > AcosNearOneStart) {
		theta = InterpolateInTable(static_cast<int>(((a - AcosNearOneStart) * Q15One) / AcosNearOneSpan),
								   AcosNearOneTable, ShortTable);
	} else {
		theta = InterpolateInTable(static_cast<int>(a), AcosTable, ShortTable);
	}
	return v < 0 ? Q15Pi - theta : theta;
}

int ApproximateCos(int v)
{
	const long long a = reduceAngle(absolute(v));
	const long long c = a < Q15Pi + 1 ? a : Q15TwoPi - a;
	const long long d = Q15HalfPi - c;
	const int s = InterpolateInTable(q15Quotient(absolute(d), Q15HalfPi), SineTable, ShortTable);
	return d < 0 ? -s : s;
}

int ApproximateSin(int v)
{
	const long long a = reduceAngle(absolute(v));
	const long long c = a > Q15Pi - 1 ? a - Q15Pi : Q15Pi - a;
	const long long d = c < Q15HalfPi + 1 ? c : Q15Pi - c;
	int s = InterpolateInTable(q15Quotient(d, Q15HalfPi), SineTable, ShortTable);
	if (a > Q15Pi) {
		s = -s;
	}
	return v < 0 ? -s : s;
}

} // namespace Image_PAVO4

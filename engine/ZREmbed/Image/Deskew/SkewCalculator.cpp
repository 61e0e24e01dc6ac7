// The displacement estimates of the stripe run-count measurement: per stripe pair the minimum of the
// difference curve, grouped into a positive and a negative cluster, then mean, variance and acceptance.

#include "SafeHorizontalSkewCorrector.h"

#include <ZObj/Exceptions.h>

#include <climits>
#include <cmath>

namespace PAVO4 {

namespace {

// A stripe needs more runs than this to take part.
const int PopulatedStripeRuns = 49;
// Clusters whose means are this many lines apart are two text directions, not one.
const double SeparateClusters = 8.0;
// Denominator of every measured slope.
const int SlopeDenominator = 2000;

int roundHalfAway(double value)
{
	return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

} // namespace

bool CSafeHorizontalSkewCorrector::FindShiftMinimum(int pair, int start, double& x, double& w) const
{
	const int m = maxShift;
	int v = start;
	if (v >= m || v <= -m) {
		return false;
	}
	auto a = [this, pair](int s) { return static_cast<double>(differences[maxShift + s][pair]); };
	double b = a(v - 1);
	double c = a(v);
	const int direction = c < b ? 1 : -1;
	while (v < m && v > -m) {
		const double d = a(v + direction);
		if (d >= c) {
			const double e = b + d - 2 * c;
			if (e == 0) {
				return false;
			}
			// The sums of absolute differences form a V around their minimum, not a parabola: the vertex of
			// a parabola through three points of a V is pulled towards the middle point by up to a quarter
			// of a line, the same way for every stripe pair, so that the mean keeps the whole bias. The two
			// lines of the V, the steeper one through the higher outer point, meet at the true minimum.
			const double rise = (b > d ? b : d) - c;
			x = v + direction * (b - d) / (2 * rise);
			w = e * e;
			return true;
		}
		b = c;
		c = d;
		v += direction;
	}
	return false;
}

int CSafeHorizontalSkewCorrector::populatedStripes() const
{
	int k = 0;
	for (int j = 0; j < stripeCount; j++) {
		if (totals[j] > PopulatedStripeRuns) {
			k++;
		}
	}
	return k;
}

void CSafeHorizontalSkewCorrector::collectShiftMinima(CShiftMoments& positive, CShiftMoments& negative) const
{
	if (stripeCount < 2) {
		return;
	}
	for (int j = 0; j + 1 < stripeCount;) {
		if (totals[j] <= PopulatedStripeRuns) {
			j += 2;
			continue;
		}
		const int vP = roundHalfAway(positive.Mean());
		const int vN = roundHalfAway(negative.Mean());
		double x = 0;
		double w = 0;
		if (vP - vN > 8) {
			if (FindShiftMinimum(j, vP, x, w) && x >= 0) {
				positive.Add(x, w);
			}
			if (FindShiftMinimum(j, vN, x, w) && x <= 0) {
				negative.Add(x, w);
			}
		} else {
			const double weight = positive.SumW + negative.SumW;
			const int start = weight > 0 ? roundHalfAway((positive.SumWX + negative.SumWX) / weight) : 0;
			if (FindShiftMinimum(j, start, x, w)) {
				(x >= 0 ? positive : negative).Add(x, w);
			}
		}
		j++;
	}
}

void CSafeHorizontalSkewCorrector::CalculateShift(double& mean, double& variance, int& count)
{
	ZOBJ_ASSERT(stripeWidth != 0);
	CShiftMoments positive;
	CShiftMoments negative;
	collectShiftMinima(positive, negative);
	CShiftMoments* kept = &positive;
	if (positive.Mean() - negative.Mean() >= SeparateClusters) {
		kept = positive.SumW > negative.SumW ? &positive : &negative;
	} else {
		positive.AddAll(negative);
	}
	double m = kept->SumW > 0 ? kept->SumWX / kept->SumW : 0.0;
	double v = kept->SumW > 0 ? kept->SumWX2 / kept->SumW - m * m : 0.0;
	int used = kept->Count();
	const double s = stripeWidth;
	if (v > s * s * 1e-5) {
		CShiftMoments filtered;
		for (int i = 0; i < kept->Count(); i++) {
			const double x = kept->Pairs[2 * i];
			if (std::fabs(x - m) <= 4 * v) {
				filtered.Add(x, kept->Pairs[2 * i + 1]);
			}
		}
		const int f = filtered.Count();
		const int k = populatedStripes();
		if (f >= 4 && f < kept->Count() && 2 * f > kept->Count() && stripeCount >= 1 && k > 3 &&
			f * 100 / (k - 1) > 59) {
			m = filtered.SumW > 0 ? filtered.SumWX / filtered.SumW : 0.0;
			v = filtered.SumW > 0 ? filtered.SumWX2 / filtered.SumW - m * m : 0.0;
			used = f;
		}
	}
	mean = m / s;
	variance = (v > 0 ? v : 0.0) / (s * s);
	count = used;
}

bool CSafeHorizontalSkewCorrector::GetSkew(ZObj::rational& slope, bool force)
{
	if (stripeWidth == 0) {
		return false;
	}
	double mean = 0;
	double variance = 0;
	int pairs = 0;
	CalculateShift(mean, variance, pairs);
	ZOBJ_ASSERT(variance >= 0);
	const int k = populatedStripes();
	if (!(pairs > 3 && stripeCount > 0 && k > 3 && pairs * 100 / (k - 1) > 59)) {
		return false;
	}
	if (!force) {
		const double floor = mean * mean > 5e-6 ? mean * mean : 5e-6;
		if (!(variance < 0.0002 && (std::fabs(mean) <= 0.005 || variance < floor))) {
			return false;
		}
	}
	const double scaled = mean * SlopeDenominator;
	if (scaled >= 2147483647.0 || scaled <= -2147483648.0) {
		slope = ZObj::rational(INT_MIN + 1, SlopeDenominator);
	} else {
		slope = ZObj::rational(roundHalfAway(scaled), SlopeDenominator);
	}
	return true;
}

} // namespace PAVO4

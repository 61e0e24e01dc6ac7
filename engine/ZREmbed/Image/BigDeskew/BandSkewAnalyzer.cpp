// The angle of one band of stripes: coarse, medium and precise grids of trial angles scored on the band's
// profile, a single dominant peak demanded, and its position located by a least-squares parabola.

#include "IntensityProfile.h"
#include "SkewAngleFinder.h"

#include <ZObj/Exceptions.h>

#include <cmath>

namespace PAVO4 {

namespace {

const double Pi = 3.141592653589793;
// Largest shear angle whose profile can be built.
const double MaxTrialAngle = 85.0;
const double MinimumPeak = 0.02;
const double MinimumCurvature = 0.0001;
const double FullCurvature = 0.010000000000000002;

int roundHalfAway(double value)
{
	return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

} // namespace

int RoundQ15(long long v)
{
	const long long h = v / 2;
	return static_cast<int>(v >= -1 ? (h + 16384) >> 15 : -((16384 - h) >> 15));
}

long long TangentQ15(double degrees)
{
	const double t = std::tan(degrees * Pi / 180.0) * 32768.0;
	return static_cast<long long>(t >= 0 ? t + 0.5 : t - 0.5);
}

void CBandSkewAnalyzer::Init(int k, int lines, int offset2, int total, int widthValue,
							 const ZObj::CArray<const unsigned char*>& profilePointers,
							 const ZObj::CArray<const int*>& shiftPointers, const ZObj::CArray<int>& profileLengths,
							 double contrastValue)
{
	ZOBJ_ASSERT(k >= 1 && lines >= 1 && total >= 1 && widthValue >= 1);
	ZOBJ_ASSERT(profilePointers.Size() == shiftPointers.Size() && shiftPointers.Size() == profileLengths.Size());
	ZOBJ_ASSERT(contrastValue > 0);
	stripeCount = k;
	linesPerStripe = lines;
	firstLineOffset2 = offset2;
	totalLines = total;
	width = widthValue;
	profilePointers.CopyTo(profiles);
	shiftPointers.CopyTo(shifts);
	profileLengths.CopyTo(lengths);
	shiftRanges.SetSize(shifts.Size());
	for (int a = 0; a < shifts.Size(); a++) {
		shiftRanges[a] = shifts[a][k - 1] - shifts[a][0];
		ZOBJ_ASSERT(a == 0 || shiftRanges[a] >= shiftRanges[a - 1]);
	}
	contrast = contrastValue;
	bandLines = k * lines;
	initialised = true;
}

bool CBandSkewAnalyzer::BuildProfile(double angle, ZObj::CArray<int>& profile) const
{
	ZOBJ_ASSERT(initialised && std::fabs(angle) <= MaxTrialAngle);
	const long long t = TangentQ15(angle);
	const int offset = std::abs(RoundQ15((totalLines - 1LL) * t));
	ZObj::CArray<int> s;
	s.SetSize(stripeCount);
	for (int j = 0; j < stripeCount; j++) {
		s[j] = RoundQ15((firstLineOffset2 + 2LL * linesPerStripe * j) * t) + offset;
	}
	const int d = s[stripeCount - 1] - s[0];
	const int count = shiftRanges.Size();
	int idx = 0;
	while (idx < count && shiftRanges[idx] <= d) {
		idx++;
	}
	int used[2] = {-1, -1};
	long long weight[2] = {1, 0};
	if (idx == 0) {
		return false;
	}
	if (idx == count) {
		if (shiftRanges[count - 1] != d) {
			return false;
		}
		used[0] = count - 1;
	} else {
		const int lo = shiftRanges[idx - 1];
		const int hi = shiftRanges[idx];
		const int t1 = (hi + 2 * lo) / 3;
		const int t2 = (lo + 2 * hi) / 3;
		ZOBJ_ASSERT(lo <= t1 && t1 <= t2 && t2 <= hi);
		if (d <= t1) {
			used[0] = idx - 1;
		} else if (d >= t2) {
			used[0] = idx;
		} else {
			used[0] = idx - 1;
			used[1] = idx;
			weight[0] = t2 - d;
			weight[1] = d - t1;
		}
	}
	const int length = width + 2 * offset;
	// The stripes hold counts of black pixels; a line's black pixel weighs 255 in the profile, and the
	// factor is applied to the band's sums (the same integers as summing weighted stripes). A band's sum is
	// at most its number of lines, so 16-bit sums hold it in every band of a real page.
	ZOBJ_ASSERT(bandLines <= 0x7FFFFFFF / 255);
	if (bandLines <= 0xFFFF) {
		buildSums<unsigned short>(used, weight, s, length, profile);
	} else {
		buildSums<int>(used, weight, s, length, profile);
	}
	return true;
}

template <class TSum>
void CBandSkewAnalyzer::buildSums(const int* used, const long long* weight, const ZObj::CArray<int>& s, int length,
								  ZObj::CArray<int>& profile) const
{
	ZObj::CArray<TSum> sums[2];
	for (int u = 0; u < 2 && used[u] >= 0; u++) {
		const int a = used[u];
		const int l = lengths[a];
		sums[u].SetSize(length);
		TSum* sum = sums[u].GetPtr();
		for (int j = 0; j < stripeCount; j++) {
			const int c = shifts[a][j];
			const unsigned char* row = profiles[a] + static_cast<long long>(j) * l + c;
			const int n = (l - c < length - s[j]) ? l - c : length - s[j];
			TSum* to = sum + s[j];
			for (int i = 0; i < n; i++) {
				to[i] = static_cast<TSum>(to[i] + row[i]);
			}
		}
	}
	profile.SetSize(length);
	int* out = profile.GetPtr();
	// The weighted sums are never negative and far below 2^53, so the quotient in doubles truncates to
	// exactly the integer quotient (and the divisions vectorise where integer ones would not).
	if (used[1] < 0) {
		const TSum* sum = sums[0].GetPtr();
		const double divisor = bandLines;
		for (int i = 0; i < length; i++) {
			out[i] = static_cast<int>(255.0 * sum[i] / divisor);
		}
	} else {
		const TSum* sum0 = sums[0].GetPtr();
		const TSum* sum1 = sums[1].GetPtr();
		const double w0 = 255.0 * static_cast<double>(weight[0]);
		const double w1 = 255.0 * static_cast<double>(weight[1]);
		const double divisor = static_cast<double>((weight[0] + weight[1]) * bandLines);
		for (int i = 0; i < length; i++) {
			out[i] = static_cast<int>((w0 * sum0[i] + w1 * sum1[i]) / divisor);
		}
	}
}

int CBandSkewAnalyzer::Spread(double angle) const
{
	ZOBJ_ASSERT(initialised && std::fabs(angle) <= MaxTrialAngle);
	const long long t = TangentQ15(angle);
	const int first = RoundQ15(firstLineOffset2 * t);
	const int last = RoundQ15((firstLineOffset2 + 2LL * linesPerStripe * (stripeCount - 1)) * t);
	return std::abs(last - first);
}

double CBandSkewAnalyzer::Score(double angle, int mode) const
{
	ZObj::CArray<int> profile;
	if (!BuildProfile(angle, profile) || profile.Size() < 1) {
		return -1.0;
	}
	const int length = profile.Size();
	CIntensityProfile intensity(contrast);
	intensity.SetProfile(profile, bandLines);
	const double score = intensity.GetScore(mode);
	if (mode != 1) {
		return score;
	}
	// The profile is padded for the shear of the whole image, so its mean energy falls with the angle even
	// where the band's lines stay as sharp: that pulled located angles towards zero (by 0.1 degree at 2-5
	// degrees, more at 200 dpi). The energy is taken per position the band's stripes cover instead.
	return score * length / (width + Spread(angle));
}

int CBandSkewAnalyzer::PickBestPeak(const double* s, int n, double endRatio)
{
	if (n < 1) {
		return -1;
	}
	int best = -1;
	double max = -1.0;
	for (int i = 0; i < n; i++) {
		if (s[i] > -1.0 && s[i] > max) {
			best = i;
			max = s[i];
		}
	}
	if (best <= 0 || max <= 0) {
		return -1;
	}
	for (int m = 1; m < n - 1; m++) {
		if (m == best || !(s[m - 1] <= s[m] && s[m] >= s[m + 1])) {
			continue;
		}
		double dl = s[m] - s[m - 1];
		if (m > 1 && (s[m] - s[m - 2]) / 2 > dl) {
			dl = (s[m] - s[m - 2]) / 2;
		}
		double dr = s[m] - s[m + 1];
		if (m <= n - 3 && (s[m] - s[m + 2]) / 2 > dr) {
			dr = (s[m] - s[m + 2]) / 2;
		}
		const double prominence = dl < dr ? dl : dr;
		ZOBJ_ASSERT(prominence >= 0);
		if (prominence / max >= 0.02 && (s[m] / max > 0.6 || prominence / max > 0.3)) {
			return -1;
		}
	}
	if (s[0] / max <= endRatio && s[n - 1] / max <= endRatio) {
		return best;
	}
	return -1;
}

void CBandSkewAnalyzer::FitParabola(const double* v, int n, double step, double& a, double& b, double& c)
{
	ZOBJ_ASSERT(n >= 2 && n % 2 == 1);
	double s2 = 0;
	double s4 = 0;
	double t0 = 0;
	double t1 = 0;
	double t2 = 0;
	for (int i = 0; i < n; i++) {
		const double x = (i - n / 2) * step;
		s2 += x * x;
		s4 += x * x * x * x;
		t0 += v[i];
		t1 += x * v[i];
		t2 += x * x * v[i];
	}
	b = t1 / s2;
	a = (t2 * n - t0 * s2) / (s4 * n - s2 * s2);
	c = (t0 - a * s2) / n;
}

bool CBandSkewAnalyzer::PinpointAngle(const double* s, int n, double first, double step, double& angle,
									  double& weight) const
{
	ZOBJ_ASSERT(n >= 5 && n % 2 == 1 && step > 0);
	double a = 0;
	double b = 0;
	double c = 0;
	FitParabola(s, n, step, a, b, c);
	if (a >= 0) {
		return false;
	}
	const int h = n / 2;
	const int t = roundHalfAway(-b / (2 * a) / step);
	const int i0 = h + t;
	if (!(i0 > 0 && i0 < n - 1)) {
		return false;
	}
	int w = 2 * (i0 < n - 1 - i0 ? i0 : n - 1 - i0) + 1;
	if (w < h) {
		w = (n / 4) * 2 + 1;
	}
	ZOBJ_ASSERT(w >= h && w <= n && w % 2 == 1);
	const int offset = t >= 0 ? n - w : 0;
	const double windowStart = first + offset * step;
	double a2 = 0;
	double b2 = 0;
	double c2 = 0;
	FitParabola(s + offset, w, step, a2, b2, c2);
	if (a2 >= 0) {
		return false;
	}
	const double peak = c2 - b2 * b2 / (4 * a2);
	if (peak < MinimumPeak) {
		return false;
	}
	const double curvature = std::fabs(a2) / peak;
	if (curvature < MinimumCurvature) {
		return false;
	}
	const double located = -b2 / (2 * a2) + (w / 2) * step + windowStart;
	if (located < windowStart || located > windowStart + (w - 1) * step) {
		return false;
	}
	double mean = 0;
	for (int i = 0; i < w; i++) {
		mean += s[offset + i];
	}
	mean /= w;
	double sst = 0;
	double sse = 0;
	for (int i = 0; i < w; i++) {
		const double x = (i - w / 2) * step;
		const double v = s[offset + i];
		sst += (v - mean) * (v - mean);
		const double e = v - (a2 * x * x + b2 * x + c2);
		sse += e * e;
	}
	if (!(sst > 0)) {
		return false;
	}
	const double r = sse / sst;
	if (!(r < 0.5)) {
		return false;
	}
	const double s2 = Score(located, 2);
	if (s2 < 0) {
		return false;
	}
	const double factor = curvature >= FullCurvature ? 1.1 : curvature / FullCurvature + 0.1;
	weight = (1 / (2 * r + 1)) * (s2 / 0.2) * factor;
	angle = located;
	// A band whose located angle scores nothing carries no weight at all.
	return weight > 0;
}

bool CBandSkewAnalyzer::FindSkew(double lo, double hi, int kc, int km, int kp, double& angle, double& weight) const
{
	ZOBJ_ASSERT(hi > lo && kc >= 3 && km >= 3 && kp >= 5 && kp % 2 == 1);
	ZObj::CArray<double> scores;
	// Coarse grid.
	const double step1 = (hi - lo) / (kc - 1);
	scores.SetSize(kc);
	for (int i = 0; i < kc; i++) {
		scores[i] = Score(lo + i * step1, 0);
	}
	const int i1 = PickBestPeak(scores.GetPtr(), kc, 0.5);
	if (i1 < 0) {
		return false;
	}
	// Medium grid around the coarse peak.
	const double first2 = lo + i1 * step1 - 2 * step1;
	const double step2 = 4 * step1 / (km - 1);
	scores.SetSize(km);
	for (int i = 0; i < km; i++) {
		scores[i] = Score(first2 + i * step2, 0);
	}
	const int i2 = PickBestPeak(scores.GetPtr(), km, 0.9);
	if (i2 < 0) {
		return false;
	}
	// Precise grid, energy only.
	const double first3 = first2 + i2 * step2 - 2 * step2;
	const double step3 = 4 * step2 / (kp - 1);
	scores.SetSize(kp);
	for (int i = 0; i < kp; i++) {
		scores[i] = Score(first3 + i * step3, 1);
	}
	return PinpointAngle(scores.GetPtr(), kp, first3, step3, angle, weight);
}

} // namespace PAVO4

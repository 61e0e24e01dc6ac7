#include "BandSkewAnalyzer.h"

#include "IntensityProfile.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace Image {

namespace {

const char* const Source = "Image/Services/Core/src/BandSkewAnalyzer";
const double MinimumQuality = 0.05;
const double WideSpan = 11.0;
const double MiddleSpan = 4.2;
const double BlendLimit = 0.02;
const double PeakLevel = 0.33;
const double NarrowStep = 0.2;

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

int roundAway(double value)
{
	return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
}

} // namespace

CBandSkewAnalyzer::CBandSkewAnalyzer(const std::vector<CHorzStripesProfiles*>& profileSets, int imageWidth,
									 int imageHeight, double intensityScale, int periodValue)
	: sets(profileSets), stripeCount(0), top(0), zeroIndex(0), width(imageWidth), height(imageHeight),
	  scale(intensityScale), period(periodValue)
{
	if (sets.empty()) {
		fail(L"no stripe profile sets", __LINE__);
	}
	stripeCount = sets[0]->GetStripesCount();
	top = stripeCount > 0 ? sets[0]->Stripes()[0].Top : 0;
	if (stripeCount < 1) {
		fail(L"stripe profile sets without stripes", __LINE__);
	}
	for (std::size_t i = 0; i < sets.size(); i++) {
		const CHorzStripesProfiles& set = *sets[i];
		if ((i > 0 && set.GetAngle() < sets[i - 1]->GetAngle()) || set.GetStripesCount() != stripeCount ||
			set.Stripes()[0].Top != top || set.GetWidth() != width) {
			fail(L"stripe profile sets out of order or of different shapes", __LINE__);
		}
		if (std::fabs(set.GetAngle()) < std::fabs(sets[static_cast<std::size_t>(zeroIndex)]->GetAngle())) {
			zeroIndex = static_cast<int>(i);
		}
	}
	if (!(sets.back()->GetAngle() > 22.5) || !(sets.front()->GetAngle() < -22.5)) {
		fail(L"stripe profile sets do not cover the angles searched", __LINE__);
	}
}

void CBandSkewAnalyzer::SetStripeRanges(const std::vector<TRowInterval>& rows)
{
	if (rows.empty()) {
		fail(L"a band without rows", __LINE__);
	}
	stripeRanges.clear();
	const int h = CHorzStripesProfiles::StripeHeight;
	for (const TRowInterval& row : rows) {
		const int first = std::max(0, static_cast<int>(std::floor((row.Start - top) / static_cast<double>(h))));
		const int end = std::min(stripeCount, static_cast<int>(std::ceil((row.End - top) / static_cast<double>(h))));
		stripeRanges.push_back(TRowInterval{static_cast<ZObj::int16>(first), static_cast<ZObj::int16>(end)});
	}
	for (std::size_t i = stripeRanges.size() - 1; i >= 1; i--) {
		if (stripeRanges[i].Start < stripeRanges[i - 1].End) {
			fail(L"band rows closer than one stripe", __LINE__);
		}
		if (stripeRanges[i].Start == stripeRanges[i - 1].End) {
			stripeRanges[i - 1].End = stripeRanges[i].End;
			stripeRanges.erase(stripeRanges.begin() + static_cast<std::ptrdiff_t>(i));
		}
	}
}

void CBandSkewAnalyzer::measureBand()
{
	const CHorzStripesProfiles& set = *sets[static_cast<std::size_t>(zeroIndex)];
	const int length = set.GetLength();
	double sum = 0;
	double squares = 0;
	int count = 0;
	for (const TRowInterval& range : stripeRanges) {
		for (int s = range.Start; s < range.End; s++) {
			const float* profile = set.Profile(s);
			for (int x = 0; x < length; x++) {
				const double v = profile[x] / 15.0f;
				sum += v;
				squares += v * v;
			}
			count++;
		}
	}
	if (count == 0) {
		fail(L"a band that covers no stripe", __LINE__);
	}
	const double n = static_cast<double>(count) * length;
	mean = std::max(0.0, sum / n);
	variance = std::max(0.0, squares / n - mean * mean);
}

void CBandSkewAnalyzer::project(const CHorzStripesProfiles& set, double slope, std::vector<float>& output) const
{
	const int total = roundAway(height * slope);
	const int length = std::abs(total) + width;
	output.assign(static_cast<std::size_t>(length), 0.0f);
	const int base = total < 0 ? -total : 0;
	const int profileLength = set.GetLength();
	int count = 0;
	for (const TRowInterval& range : stripeRanges) {
		for (int s = range.Start; s < range.End; s++) {
			const int pos =
				roundAway((set.Stripes()[static_cast<std::size_t>(s)].Top + 7.5) * slope + base - set.GetOffset());
			const float* profile = set.Profile(s);
			const int from = std::max(0, -pos);
			const int to = std::min(profileLength, length - pos);
			for (int j = from; j < to; j++) {
				output[static_cast<std::size_t>(pos + j)] += profile[j];
			}
			count++;
		}
	}
	if (count == 0) {
		fail(L"a band that covers no stripe", __LINE__);
	}
	const float factor = 1.0f / static_cast<float>(15 * count);
	for (float& v : output) {
		v *= factor;
	}
}

const std::vector<float>& CBandSkewAnalyzer::BuildBandProfile(double angle)
{
	const std::size_t n = sets.size();
	std::size_t i2 = static_cast<std::size_t>(
		std::upper_bound(sets.begin(), sets.end(), angle,
						 [](double a, const CHorzStripesProfiles* set) { return a < set->GetAngle(); }) -
		sets.begin());
	const double t = std::tan(angle * M_PI / 180);
	const CHorzStripesProfiles* single = nullptr;
	double w1 = 1;
	double w2 = 0;
	if (i2 == n) {
		single = sets[n - 1];
	} else if (i2 == 0) {
		single = sets[0];
	} else {
		const double a1 = sets[i2 - 1]->GetAngle();
		const double a2 = sets[i2]->GetAngle();
		if (!(a1 < a2) || angle < a1 || angle > a2) {
			fail(L"trial angle outside its bracketing sets", __LINE__);
		}
		w1 = (a2 - angle) / (a2 - a1);
		w2 = (angle - a1) / (a2 - a1);
		if (w1 < BlendLimit) {
			single = sets[i2];
		} else if (w2 < BlendLimit) {
			single = sets[i2 - 1];
		}
	}
	if (single != nullptr) {
		project(*single, t, bandProfile);
		return bandProfile;
	}
	project(*sets[i2 - 1], t, firstPartial);
	project(*sets[i2], t, secondPartial);
	if (firstPartial.size() != secondPartial.size()) {
		fail(L"partial profiles of different lengths", __LINE__);
	}
	bandProfile.resize(firstPartial.size());
	const float f1 = static_cast<float>(w1);
	const float f2 = static_cast<float>(w2);
	for (std::size_t i = 0; i < bandProfile.size(); i++) {
		bandProfile[i] = firstPartial[i] * f1 + secondPartial[i] * f2;
	}
	return bandProfile;
}

CQuality CBandSkewAnalyzer::evaluate(double angle, int kind)
{
	CIntensityProfile profile(BuildBandProfile(angle), mean, variance, period);
	return profile.GetQuality(kind);
}

int CBandSkewAnalyzer::selectPeak(const std::vector<CSample>& samples, double ratio) const
{
	const int n = static_cast<int>(samples.size());
	if (n == 0) {
		return -1;
	}
	const auto q = [&](int i) { return samples[static_cast<std::size_t>(i)].Quality.Value(); };
	int best = 0;
	std::vector<int> maxima;
	for (int i = 0; i < n; i++) {
		if (q(i) > q(best)) {
			best = i;
		}
		if (i >= 1 && i <= n - 2 &&
			CQuality::Compare(samples[static_cast<std::size_t>(i)].Quality,
							  samples[static_cast<std::size_t>(i - 1)].Quality) >= 0 &&
			CQuality::Compare(samples[static_cast<std::size_t>(i)].Quality,
							  samples[static_cast<std::size_t>(i + 1)].Quality) >= 0) {
			maxima.push_back(i);
		}
	}
	if (best == 0 || best == n - 1) {
		return -1;
	}
	const double top = q(best);
	for (const int j : maxima) {
		if (j == best) {
			continue;
		}
		const double d = std::min(q(j) - q(j - 1), q(j) - q(j + 1));
		if (d < 0.02 * top) {
			continue;
		}
		if (d > 0.3 * top || q(j) > 0.6 * top) {
			return -1;
		}
	}
	if (q(0) > ratio * top || q(n - 1) > ratio * top) {
		return -1;
	}
	return best;
}

void CBandSkewAnalyzer::FitParabola(const double* y, int n, double step, double& a, double& b, double& c)
{
	if (n < 3 || !(step > 0)) {
		fail(L"parabola through fewer than three values or a step that is not positive", __LINE__);
	}
	double s0 = 0, s1 = 0, s2 = 0;
	for (int i = 0; i < n; i++) {
		const double x = i - (n - 1) / 2.0;
		s0 += y[i];
		s1 += x * y[i];
		s2 += x * x * y[i];
	}
	const double dn = n;
	const double n2 = dn * dn;
	a = (180 * s2 / (dn * (n2 - 1) * (n2 - 4)) - 15 * s0 / (dn * (n2 - 4))) / (step * step);
	b = 12 * s1 / (dn * (n2 - 1)) / step;
	c = 3 * (3 * n2 - 7) * s0 / (4 * dn * (n2 - 4)) - 15 * s2 / (dn * (n2 - 4));
}

CQuality CBandSkewAnalyzer::WidthQuality(double w)
{
	return w < 1 ? CQuality(1, 1) : CQuality(SaturateQuality(10 / w));
}

bool CBandSkewAnalyzer::fitPeak(const std::vector<CSample>& samples, TBandSkew& result)
{
	const int n = static_cast<int>(samples.size());
	if (n < 5) {
		fail(L"peak fit over fewer than five samples", __LINE__);
	}
	std::vector<double> q(static_cast<std::size_t>(n));
	for (int i = 0; i < n; i++) {
		q[static_cast<std::size_t>(i)] = samples[static_cast<std::size_t>(i)].Quality.Value();
	}
	double a = 0, b = 0, c = 0;
	// The whole curve must be a clear hill.
	FitParabola(q.data(), n, NarrowStep, a, b, c);
	if (!(a < 0)) {
		return false;
	}
	const double curvePeak = c - b * b / (4 * a);
	if (curvePeak < 0.01 ||
		CQuality::Compare(WidthQuality(2 * std::sqrt(curvePeak / std::fabs(a))), CQuality(1, 10)) < 0) {
		return false;
	}
	const int top = static_cast<int>(std::max_element(q.begin(), q.end()) - q.begin());
	const double highest = q[static_cast<std::size_t>(top)];
	const double lowest = *std::min_element(q.begin(), q.end());
	int lo = std::min(std::max(top - 2, 0), n - 5);
	int hi = lo + 4;
	const double level = highest - PeakLevel * (highest - lowest);
	while (lo > 0 && q[static_cast<std::size_t>(lo - 1)] >= level) {
		lo--;
	}
	while (hi < n - 1 && q[static_cast<std::size_t>(hi + 1)] >= level) {
		hi++;
	}
	FitParabola(&q[static_cast<std::size_t>(lo)], hi - lo + 1, NarrowStep, a, b, c);
	if (!(a < 0)) {
		return false;
	}
	const double peak = c - b * b / (4 * a);
	if (peak < 0.01) {
		return false;
	}
	const double halfWidth = std::sqrt(peak / std::fabs(a));
	const double angle = samples[0].Angle + NarrowStep * (lo + hi) / 2.0 - b / (2 * a);
	if (angle < samples[static_cast<std::size_t>(lo)].Angle || angle > samples[static_cast<std::size_t>(hi)].Angle) {
		return false;
	}
	result.Angle = angle;
	result.Quality = evaluate(angle, CIntensityProfile::QK_All) * WidthQuality(2 * halfWidth);
	return result.Quality.Value() > 0;
}

bool CBandSkewAnalyzer::Analyze(const std::vector<TRowInterval>& rows, TBandSkew& result, double low, double high)
{
	SetStripeRanges(rows);
	measureBand();
	if (0.01 * scale > mean || 0.01 * scale * scale > variance) {
		return false;
	}
	const double span = high - low;
	double estimate = 0;
	std::vector<CSample> samples;
	if (span > WideSpan) {
		samples.resize(21);
		for (int i = 0; i < 21; i++) {
			samples[static_cast<std::size_t>(i)].Angle = -25 + 2.5 * i;
			samples[static_cast<std::size_t>(i)].Quality =
				evaluate(samples[static_cast<std::size_t>(i)].Angle, CIntensityProfile::QK_ContrastPeriodicity);
		}
		const int peak = selectPeak(samples, 0.5);
		if (peak < 0) {
			return false;
		}
		estimate = samples[static_cast<std::size_t>(peak)].Angle;
	} else {
		estimate = (low + high) / 2;
	}
	if (span > MiddleSpan) {
		samples.resize(11);
		for (int i = 0; i < 11; i++) {
			samples[static_cast<std::size_t>(i)].Angle = estimate - 5 + i;
			samples[static_cast<std::size_t>(i)].Quality =
				evaluate(samples[static_cast<std::size_t>(i)].Angle, CIntensityProfile::QK_ContrastPeriodicity);
		}
		const int peak = selectPeak(samples, 0.9);
		if (peak < 0 || samples[static_cast<std::size_t>(peak)].Quality.Value() < MinimumQuality) {
			return false;
		}
		estimate = samples[static_cast<std::size_t>(peak)].Angle;
	} else {
		estimate = (low + high) / 2;
	}
	samples.resize(21);
	for (int i = 0; i < 21; i++) {
		samples[static_cast<std::size_t>(i)].Angle = estimate - 2 + NarrowStep * i;
		samples[static_cast<std::size_t>(i)].Quality =
			evaluate(samples[static_cast<std::size_t>(i)].Angle, CIntensityProfile::QK_Contrast);
	}
	TBandSkew fitted;
	if (!fitPeak(samples, fitted)) {
		return false;
	}
	result = fitted;
	if (result.Quality.Value() < MinimumQuality) {
		return false;
	}
	return true;
}

} // namespace Image

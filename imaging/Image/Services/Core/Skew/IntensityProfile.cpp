#include "IntensityProfile.h"

#include <algorithm>
#include <cmath>

namespace Image {

namespace {

const char* const Source = "Image/Services/Core/src/IntensityProfile";
const double Negligible = 1e-14;

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

} // namespace

double SaturateQuality(double r)
{
	const double r4 = r * r * r * r;
	return std::sqrt(std::sqrt(r4 / (1 + r4)));
}

CIntensityProfile::CIntensityProfile(const std::vector<float>& values, double meanValue, double varianceValue,
									 int periodValue)
	: profile(values), mean(meanValue), variance(varianceValue), period(periodValue)
{
	if (profile.empty() || !(mean > 0) || !(variance > 0) || period <= 0) {
		fail(L"empty profile or a mean, variance or period that is not positive", __LINE__);
	}
}

void CIntensityProfile::removeTrend(int window)
{
	const int n = static_cast<int>(profile.size());
	const int w = window | 1;
	const int h = window / 2;
	trend.assign(static_cast<std::size_t>(n), 0.0f);
	if (w > n) {
		float sum = 0;
		for (float v : profile) {
			sum += v;
		}
		std::fill(trend.begin(), trend.end(), sum / static_cast<float>(n));
	} else {
		float sum = 0;
		for (int i = 0; i < h; i++) {
			sum += profile[static_cast<std::size_t>(i)];
		}
		for (int i = 0; i < h; i++) {
			sum += profile[static_cast<std::size_t>(i + h)];
			trend[static_cast<std::size_t>(i)] = sum / static_cast<float>(i + h + 1);
		}
		for (int i = h; i < n - h; i++) {
			sum += profile[static_cast<std::size_t>(i + h)];
			trend[static_cast<std::size_t>(i)] = sum / static_cast<float>(w);
			sum -= profile[static_cast<std::size_t>(i - h)];
		}
		for (int i = std::max(h, n - h); i < n; i++) {
			trend[static_cast<std::size_t>(i)] = sum / static_cast<float>(n + h - i);
			sum -= profile[static_cast<std::size_t>(i - h)];
		}
	}
	detrended.resize(profile.size());
	for (std::size_t i = 0; i < profile.size(); i++) {
		detrended[i] = profile[i] - trend[i];
	}
}

void CIntensityProfile::CalculateMoments(double& meanSquare, double& meanFourth) const
{
	if (detrended.empty()) {
		fail(L"moments before the trend is removed", __LINE__);
	}
	double a = 0;
	double b = 0;
	for (float r : detrended) {
		const double s = static_cast<double>(r) * r;
		a += s;
		b += s * s;
	}
	meanSquare = a / static_cast<double>(detrended.size());
	meanFourth = b / static_cast<double>(detrended.size());
}

double CIntensityProfile::CalculateOscillation()
{
	const int n = static_cast<int>(detrended.size());
	const int count = 2 * period;
	if (count <= 2) {
		fail(L"too few correlation entries", __LINE__);
	}
	correlation.assign(static_cast<std::size_t>(count), 0.0f);
	for (int j = 0; j < count; j++) {
		const int lag = 4 * j;
		if (lag >= n) {
			continue;
		}
		float sum = 0;
		for (int i = 0; i + lag < n; i += 2) {
			sum += detrended[static_cast<std::size_t>(i)] * detrended[static_cast<std::size_t>(i + lag)];
		}
		correlation[static_cast<std::size_t>(j)] = 2 * sum;
	}
	if (correlation[0] <= 1e-7f) {
		return 0;
	}
	const float scale = 1.0f / correlation[0];
	for (float& c : correlation) {
		c *= scale;
	}
	const std::vector<float>& c = correlation;
	bool rising = c[1] > c[0];
	bool found = false;
	double previous = 0;
	double total = 0;
	for (int j = 1; j <= count - 2; j++) {
		const std::size_t k = static_cast<std::size_t>(j);
		bool extremum = false;
		if (!rising && c[k + 1] > c[k]) {
			extremum = true;
			rising = true;
		} else if (rising && c[k] > c[k + 1]) {
			extremum = true;
			rising = false;
		}
		if (!extremum) {
			continue;
		}
		if (found) {
			total += std::fabs(c[k] - previous);
		}
		previous = c[k];
		found = true;
	}
	if (found) {
		total += std::fabs(c[static_cast<std::size_t>(count - 1)] - previous);
	}
	return total;
}

CQuality CIntensityProfile::GetQuality(int kind)
{
	if (kind < QK_ContrastPeriodicity || kind > QK_All) {
		fail(L"unknown quality kind", __LINE__);
	}
	removeTrend(6 * period);
	double a = 0;
	double b = 0;
	CalculateMoments(a, b);
	if (a <= Negligible || b <= Negligible) {
		return CQuality(0, 1);
	}
	const CQuality contrast(SaturateQuality(std::max(0.0, a / variance)));
	if (kind == QK_Contrast) {
		return contrast;
	}
	const CQuality periodicity(SaturateQuality(std::max(0.0, 0.25 * CalculateOscillation())));
	if (kind == QK_ContrastPeriodicity) {
		return contrast * periodicity;
	}
	const double s = std::min(a * a / b, 1.0);
	const CQuality spread(SaturateQuality(0.7 + 0.3 * std::max(0.0, s / 0.15)));
	return contrast * periodicity * spread;
}

} // namespace Image

#include "IntensityProfile.h"

#include <ZObj/Exceptions.h>

#include <cmath>

namespace PAVO4 {

namespace {

// Lags of the autocorrelation are this many positions apart.
const int LagStep = 4;

} // namespace

CIntensityProfile::CIntensityProfile(double contrast_) : initialised(false), window(0), contrast(contrast_)
{
	ZOBJ_ASSERT(contrast > 0);
}

void CIntensityProfile::SetProfile(ZObj::CArray<int>& values, int windowSize)
{
	ZOBJ_ASSERT(!initialised && values.Size() >= 1 && windowSize >= 1);
	values.MoveTo(profile);
	window = windowSize < profile.Size() ? windowSize : profile.Size();
	initialised = true;
}

double CIntensityProfile::GetScore(int mode) const
{
	const int n = profile.Size();
	ZOBJ_ASSERT(initialised && n >= 1 && window >= 1 && window <= n);
	ZOBJ_ASSERT(mode >= 0 && mode <= 2);
	if (n < 3) {
		return 0;
	}
	const int* p = profile.GetPtr();
	// Background: centred moving mean, clipped at the ends.
	ZObj::CArray<double> detail;
	detail.SetSize(n);
	const int h = window / 2;
	const int w = 2 * h + 1;
	if (n < w) {
		long long total = 0;
		for (int i = 0; i < n; i++) {
			total += p[i];
		}
		const double background = static_cast<double>(total / n);
		for (int i = 0; i < n; i++) {
			detail[i] = p[i] - background;
		}
	} else {
		// The running sums are whole numbers far below 2^53: summed as integers they are the same doubles
		// without a chain of floating-point additions.
		ZObj::CArray<double> prefix;
		prefix.SetSize(n + 1);
		prefix[0] = 0;
		long long running = 0;
		for (int i = 0; i < n; i++) {
			running += p[i];
			prefix[i + 1] = static_cast<double>(running);
		}
		const auto clipped = [&](int i) {
			const int lo = i - h < 0 ? 0 : i - h;
			const int hi = i + h > n - 1 ? n - 1 : i + h;
			detail[i] = p[i] - (prefix[hi + 1] - prefix[lo]) / (hi - lo + 1);
		};
		for (int i = 0; i < h; i++) {
			clipped(i);
		}
		// Whole windows in between, in a loop simple enough to vectorise.
		const double* sum = prefix.GetPtr();
		double* to = detail.GetPtr();
		const double whole = w;
		for (int i = h; i < n - h; i++) {
			to[i] = p[i] - (sum[i + h + 1] - sum[i - h]) / whole;
		}
		for (int i = n - h > h ? n - h : h; i < n; i++) {
			clipped(i);
		}
	}
	ZObj::CArray<double> s;
	s.SetSize(n);
	{
		// Through plain pointers, so that the loop vectorises without a check for overlap.
		const double* __restrict d = detail.GetPtr();
		double* __restrict smooth = s.GetPtr();
		smooth[0] = (d[0] + d[1]) * 0.5;
		for (int i = 1; i < n - 1; i++) {
			smooth[i] = (d[i - 1] + d[i] + d[i + 1]) * 0.3333333333333333;
		}
		smooth[n - 1] = (d[n - 2] + d[n - 1]) * 0.5;
	}
	double m2 = 0;
	double m4 = 0;
	for (int i = 0; i < n; i++) {
		const double q = s[i] * s[i];
		m2 += q;
		m4 += q * q;
	}
	m2 /= n;
	m4 /= n;
	if (mode == 1) {
		return m2 / contrast;
	}
	if (m2 <= 0 || m4 <= 0) {
		return 0;
	}
	// Autocorrelation at lags 0, 4, 8, ... below the window, from pairs at even positions.
	// Eight lags are summed side by side: each sum still adds its terms in order, but the eight chains of
	// additions overlap instead of waiting on one another. The even positions are split by their remainder
	// modulo 4 (`quarters[r][m]` is v[4m + 2r]), so that the values eight lags apart from one position lie
	// next to one another and load as whole vectors. They are stored doubled: 2 * v[i + lag] * v[i] multiplies
	// by two first, which is exact.
	ZObj::CArray<double> ac;
	const double* v = s.GetPtr();
	const auto finish = [&](int lag, double sum, int from) {
		for (int i = from; i + lag < n; i += 2) {
			sum += 2 * v[i + lag] * v[i];
		}
		if ((n - lag) % 2 == 1) {
			sum += v[n - 1] * v[n - 1 - lag];
		}
		ac.Add(sum / (n * m2));
	};
	static_assert(LagStep == 4, "the split of the positions follows the lag step");
	const int Together = 8;
	const int quarterLength = (n + 3) / 4;
	ZObj::CArray<double> split;
	split.SetSize(2 * quarterLength);
	double* quarters[2] = {split.GetPtr(), split.GetPtr() + quarterLength};
	for (int i = 0; i < n; i += 2) {
		quarters[(i / 2) % 2][i / 4] = 2 * v[i];
	}
	const auto add = [&](double* sums, const double* at, double here) {
		for (int j = 0; j < Together; j++) {
			sums[j] += at[j] * here;
		}
	};
	int lag = 0;
	for (; lag + (Together - 1) * LagStep < window; lag += Together * LagStep) {
		double sums[Together] = {};
		const int last = lag + (Together - 1) * LagStep;
		int i = 0;
		// i runs over multiples of 4, so that i + lag = 4m and i + 2 + lag = 4m + 2.
		for (; i + 2 + last < n; i += 4) {
			const int m = (i + lag) / 4;
			add(sums, quarters[0] + m, v[i]);
			add(sums, quarters[1] + m, v[i + 2]);
		}
		if (i + last < n) {
			add(sums, quarters[0] + (i + lag) / 4, v[i]);
			i += 2;
		}
		for (int j = 0; j < Together; j++) {
			finish(lag + j * LagStep, sums[j], i);
		}
	}
	for (; lag < window; lag += LagStep) {
		finish(lag, 0, 0);
	}
	const int c = ac.Size();
	ZOBJ_ASSERT(c >= 2);
	// Swing: total rise and fall between the turning points of the sequence.
	double swing = 0;
	if (c > 2) {
		bool rising = ac[0] < ac[1];
		bool found = false;
		double lastExtremum = 0;
		for (int i = 1; i <= c - 2; i++) {
			if (!rising && ac[i] < ac[i + 1]) {
				rising = true;
				if (found) {
					swing += std::fabs(ac[i] - lastExtremum);
				}
				lastExtremum = ac[i];
				found = true;
			} else if (rising && ac[i] > ac[i + 1]) {
				if (found) {
					swing += std::fabs(ac[i] - lastExtremum);
				}
				rising = false;
				lastExtremum = ac[i];
				found = true;
			}
		}
		if (found) {
			swing += std::fabs(ac[c - 1] - lastExtremum);
		}
	}
	const double g = swing * swing / (swing * swing + 9.0);
	if (mode == 0) {
		return m2 / contrast * g;
	}
	double q = m2 * m2 / m4;
	q = q < 1 ? q : 1;
	const double f = q >= 0.15 ? 1.0 : q / 0.15 * 0.7 + 0.3;
	return m2 / contrast * f * g;
}

} // namespace PAVO4

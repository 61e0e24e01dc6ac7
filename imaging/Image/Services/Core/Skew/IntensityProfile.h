#pragma once
// Scores a band profile (mean intensity along the summation lines of a band at one trial angle): after its
// slow trend is removed, how much of the band's variance survives (contrast), how strongly its
// autocorrelation swings (periodicity) and how evenly its energy spreads.

#include "Quality.h"

#include <vector>

namespace Image {

// S(r) = (r^4 / (1 + r^4))^(1/4): 0 at 0, towards 1 for large r.
double SaturateQuality(double r);

class CIntensityProfile {
public:
	enum TKind { QK_ContrastPeriodicity = 0, QK_Contrast = 1, QK_All = 2 };

	// The profile is not copied and must outlive the object; mean, variance and period must be positive.
	CIntensityProfile(const std::vector<float>& profile, double mean, double variance, int period);

	CQuality GetQuality(int kind);

	const std::vector<float>& Trend() const { return trend; }
	const std::vector<float>& Detrended() const { return detrended; }
	const std::vector<float>& Correlation() const { return correlation; }
	// Mean square and mean fourth power of the detrended samples.
	void CalculateMoments(double& meanSquare, double& meanFourth) const;
	// The oscillation of the normalised autocorrelation at lags 0, 4, 8, ...
	double CalculateOscillation();

private:
	const std::vector<float>& profile;
	double mean;
	double variance;
	int period;
	std::vector<float> trend;
	std::vector<float> detrended;
	std::vector<float> correlation;

	void removeTrend(int window);
};

} // namespace Image

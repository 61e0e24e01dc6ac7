#pragma once
// The skew of one band of rows: the band is projected along nearly vertical lines at trial angles built
// from the stripe profiles, each projection scored by its intensity profile; a wide, a middle and a narrow
// scan narrow the angle down, and a parabola through the narrow scan's peak places it. A positive angle
// means summation lines that lean to the left going down.

#include "HorzStripesProfiles.h"
#include "Quality.h"

#include <ZObj/Types.h>

#include <vector>

namespace Image {

struct TBandSkew {
	double Angle = 0;
	CQuality Quality;
};

// Row intervals [Start, End) of the analysed image.
struct TRowInterval {
	ZObj::int16 Start;
	ZObj::int16 End;
};

class CBandSkewAnalyzer {
public:
	// The sets are not owned and must be sorted by angle, from below -22.5 to above 22.5 degrees.
	CBandSkewAnalyzer(const std::vector<CHorzStripesProfiles*>& sets, int width, int height, double scale, int period);

	static double GetMaxAngle() { return 25.0; }

	// True when `result` holds an angle within [low, high] with a quality of at least 0.05.
	bool Analyze(const std::vector<TRowInterval>& rows, TBandSkew& result, double low, double high);

	// Parabola A u^2 + B u + C fitted to n equally spaced values, u in steps of `step` from the middle.
	static void FitParabola(const double* values, int n, double step, double& a, double& b, double& c);
	// 1 below one degree, else S(10 / width).
	static CQuality WidthQuality(double width);

	double Mean() const { return mean; }
	double Variance() const { return variance; }
	// The band profile of the stripe ranges at an angle.
	const std::vector<float>& BuildBandProfile(double angle);
	void SetStripeRanges(const std::vector<TRowInterval>& rows);

private:
	struct CSample {
		double Angle = 0;
		CQuality Quality;
	};

	const std::vector<CHorzStripesProfiles*>& sets;
	int stripeCount;
	int top;
	int zeroIndex;
	int width;
	int height;
	double scale;
	double mean = 0;
	double variance = 0;
	int period;
	std::vector<float> bandProfile;
	std::vector<float> firstPartial;
	std::vector<float> secondPartial;
	std::vector<TRowInterval> stripeRanges;

	void measureBand();
	CQuality evaluate(double angle, int kind);
	int selectPeak(const std::vector<CSample>& samples, double ratio) const;
	bool fitPeak(const std::vector<CSample>& samples, TBandSkew& result);
	void project(const CHorzStripesProfiles& set, double slope, std::vector<float>& output) const;
};

} // namespace Image

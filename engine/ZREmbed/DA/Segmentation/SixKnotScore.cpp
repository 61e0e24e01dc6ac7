#include "SixKnotScore.h"

#include <ZREmbed/Image/Binarizer/LinearApproximation.h>

namespace DAEmbed_PAVO4 {

// +-0.3 and +-0.7 of the range, rounded to 1/1024 steps.
const int ScoreUnit = 1024;
const int ScoreInner = 307;
const int ScoreOuter = 717;

double ScoreOnSixKnots(int x, int x0, int x1, int x2, int x3, int x4, int x5)
{
	if (x0 < x && x < x5) {
		const PAVO4::TIntPoint knots[6] = {{x0, -ScoreUnit}, {x1, -ScoreOuter}, {x2, -ScoreInner},
										   {x3, ScoreInner}, {x4, ScoreOuter},	{x5, ScoreUnit}};
		return PAVO4::InterpolatePiecewiseLinear(x, knots, 6) * (1.0 / ScoreUnit);
	}
	return x > x0 ? 1.0 : -1.0;
}

} // namespace DAEmbed_PAVO4

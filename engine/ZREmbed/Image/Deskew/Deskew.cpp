#include "Deskew.h"

#include "SafeHorizontalSkewCorrector.h"

#include <ZREmbed/Image/BigDeskew/SkewAngleFinder.h>

#include <ZObj/Exceptions.h>

#include <cmath>

namespace PAVO4 {

namespace {

const double Pi = 3.141592653589793;
// Tangents from this magnitude on are no skew the shears can undo.
const double MaxTangent = 16.0;
// The angle search looks at the profiles of the page's vertical stripes only.
const int QuarterTurnedMode = 1;

} // namespace

ZObj::rational SlopeFromAngle(double degrees)
{
	const double t = std::tan(degrees * Pi / 180.0);
	if (!(std::fabs(t) < MaxTangent)) {
		return ZObj::rational(0, 1);
	}
	const double scaled = t * SkewSlopeDenominator;
	return ZObj::rational(static_cast<int>(scaled > 0 ? scaled + 0.5 : scaled - 0.5), SkewSlopeDenominator);
}

ZObj::rational ComputeSkewSlope(const CRleImage& page, int resolution)
{
	{
		CSafeHorizontalSkewCorrector estimator(page, resolution);
		estimator.AddLines();
		ZObj::rational slope(0, 1);
		if (estimator.GetSkew(slope, false)) {
			return slope;
		}
	}
	CSkewAngleFinder finder(page, resolution, QuarterTurnedMode);
	finder.FindSkew();
	return SlopeFromAngle(finder.GetAngle());
}

bool ApplySkewCorrection(CRleImage& page, CZeltImage* grey, const ZObj::rational& slope)
{
	if (slope.Numerator() == 0 || page.IsNull() || page.Height() == 0) {
		return true;
	}
	// Both shears are made on the run-length page first; the grey image follows only when both fit, so a
	// refused shear leaves everything as it was.
	CRleImage work = page.Transpose();
	CStepRows columnSteps;
	if (!ShearRleImage(columnSteps, work, nullptr, slope)) {
		return false;
	}
	work = work.Transpose();
	const ZObj::rational negated(-static_cast<long long>(slope.Numerator()), slope.Denominator());
	CStepRows rowSteps;
	if (!ShearRleImage(rowSteps, work, nullptr, negated)) {
		return false;
	}
	page = work;
	if (grey != nullptr && grey->Image != nullptr) {
		ZOBJ_ASSERT(grey->BitsPerPixel == 8);
		ShiftGreyColumns(columnSteps, *grey, slope.Numerator() > 0);
		ShiftGreyRows(rowSteps, *grey, negated.Numerator() > 0);
	}
	return true;
}

void DeskewImage(CRleImage& page, CZeltImage* grey, int resolution, ZObj::rational& slope)
{
	const ZObj::rational measured = ComputeSkewSlope(page, resolution);
	if (ApplySkewCorrection(page, grey, measured)) {
		slope = measured;
	} else {
		slope = ZObj::rational(0, SkewSlopeDenominator);
	}
}

} // namespace PAVO4

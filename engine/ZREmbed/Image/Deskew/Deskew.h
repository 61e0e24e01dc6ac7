#pragma once
// Deskew of a binarized page: the skew is measured as a rational slope (denominator 2000; the stripe
// run-count estimate first, the angle search when it declines) and undone by two shears of the run-length
// page, one moving columns and one moving rows, applied to a grey copy of the page as well.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Rational.h>

namespace PAVO4 {

const int SkewSlopeDenominator = 2000;

// Measures and corrects. `slope` receives the slope actually applied: numerator 0 when there was no skew
// or when the correction could not be applied (a sheared page wider than the run-length limit).
void DeskewImage(CRleImage& page, CZeltImage* grey, int resolution, ZObj::rational& slope);
ZObj::rational ComputeSkewSlope(const CRleImage& page, int resolution);
// Returns false, leaving the page and grey image unchanged, when either shear would exceed the width limit.
bool ApplySkewCorrection(CRleImage& page, CZeltImage* grey, const ZObj::rational& slope);
// The slope of an angle in degrees: tan(angle) * 2000 rounded half away from zero, or 0/1 from 16 up.
ZObj::rational SlopeFromAngle(double degrees);

} // namespace PAVO4

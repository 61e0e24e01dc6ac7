#pragma once
// Exact weighted means and piecewise-linear memberships over fractions. The layout decisions never use
// floating point: every membership is a ZObj::rational, products of memberships are exact and only a
// result that would leave 32 bits is brought back by the rational type's reduction.

#include <ZObj/Array.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

// (x * wx + y * wy) / (wx + wy). A zero weight sum is an internal error.
ZObj::rational WeightedMeanOfTwo(const ZObj::rational& x, int wx, const ZObj::rational& y, int wy);

// Sum(values[i] * weights[i]) / Sum(weights[i]). Arrays of different lengths, an empty array and a zero
// weight sum are internal errors.
ZObj::rational WeightedMean(const ZObj::CArray<ZObj::rational>& values, const ZObj::CArray<int>& weights);

// 0 at v <= lo, 1 at v >= hi, (v - lo) / (hi - lo) between. An internal error when v - lo or hi - lo does
// not fit 32 bits.
ZObj::rational RisingMembershipInt(int lo, int hi, int v);

// 1 at v <= lo, 0 at v >= hi, (hi - v) / (hi - lo) between, formed exactly from the cross products.
ZObj::rational FallingMembershipRational(const ZObj::rational& lo, const ZObj::rational& hi, const ZObj::rational& v);

} // namespace DAEmbed_PAVO4

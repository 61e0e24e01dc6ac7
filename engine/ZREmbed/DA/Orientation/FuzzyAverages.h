#pragma once
// Weighted averages of fuzzy values (exact fractions in [0, 1]) with integer weights, used by the
// page-structure line builders. Inputs are checked: a value outside [0, 1], a negative weight or weights
// that are all zero are internal errors.

#include <ZObj/Array.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

struct CWeightedFuzzyValue {
	ZObj::rational Value;
	int Weight;
};

// (a x + b y) / (a + b).
ZObj::rational CombineFuzzyValues(const ZObj::rational& x, int a, const ZObj::rational& y, int b);
// Sum(w x) / Sum(w) over the items of non-zero weight.
ZObj::rational CombineWeightedFuzzyValues(const ZObj::CArray<CWeightedFuzzyValue>& items);

} // namespace DAEmbed_PAVO4

#include "FuzzyAverages.h"

#include <ZREmbed/DA/Structure/Fuzzy.h>

#include <ZObj/Exceptions.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

namespace {

void CheckFuzzyValue(const ZObj::rational& value)
{
	const int64_t numerator = value.Numerator();
	const int64_t denominator = value.Denominator();
	ZOBJ_ASSERT(numerator >= 0 && numerator <= denominator);
}

} // namespace

ZObj::rational CombineFuzzyValues(const ZObj::rational& x, int a, const ZObj::rational& y, int b)
{
	ZOBJ_ASSERT(a >= 0 && b >= 0 && (a != 0 || b != 0));
	CheckFuzzyValue(x);
	CheckFuzzyValue(y);
	return WeightedMeanOfTwo(x, a, y, b);
}

ZObj::rational CombineWeightedFuzzyValues(const ZObj::CArray<CWeightedFuzzyValue>& items)
{
	ZObj::CArray<ZObj::rational> values;
	ZObj::CArray<int> weights;
	for (const CWeightedFuzzyValue& item : items) {
		CheckFuzzyValue(item.Value);
		ZOBJ_ASSERT(item.Weight >= 0);
		if (item.Weight != 0) {
			values.Add(item.Value);
			weights.Add(item.Weight);
		}
	}
	ZOBJ_ASSERT(!values.IsEmpty());
	return WeightedMean(values, weights);
}

} // namespace DAEmbed_PAVO4

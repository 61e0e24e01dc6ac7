#include "Fuzzy.h"

#include "StructureErrors.h"

#include <limits>

namespace DAEmbed_PAVO4 {

namespace {

const wchar_t* const FuzzyUnit = L"ZREmbed/DA/Src/Fuzzy";

bool fitsInt32(long long value)
{
	return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

ZObj::rational WeightedMeanOfTwo(const ZObj::rational& x, int wx, const ZObj::rational& y, int wy)
{
	const long long weightSum = static_cast<long long>(wx) + wy;
	DA_STRUCT_CHECK(weightSum != 0, FuzzyUnit);
	DA_STRUCT_CHECK(weightSum > std::numeric_limits<int>::min() && fitsInt32(weightSum), FuzzyUnit);
	const ZObj::rational sum = x * ZObj::rational(wx) + y * ZObj::rational(wy);
	return sum / ZObj::rational(weightSum);
}

ZObj::rational WeightedMean(const ZObj::CArray<ZObj::rational>& values, const ZObj::CArray<int>& weights)
{
	DA_STRUCT_CHECK(values.Size() == weights.Size(), FuzzyUnit);
	DA_STRUCT_CHECK(values.Size() > 0, FuzzyUnit);
	ZObj::rational sum;
	long long weightSum = 0;
	for (int i = 0; i < values.Size(); i++) {
		sum += values[i] * ZObj::rational(weights[i]);
		weightSum += weights[i];
	}
	DA_STRUCT_CHECK(weightSum != 0, FuzzyUnit);
	DA_STRUCT_CHECK(weightSum > std::numeric_limits<int>::min() && fitsInt32(weightSum), FuzzyUnit);
	return sum / ZObj::rational(weightSum);
}

ZObj::rational RisingMembershipInt(int lo, int hi, int v)
{
	if (v <= lo) {
		return ZObj::rational(0, 1);
	}
	if (v >= hi) {
		return ZObj::rational(1, 1);
	}
	const long long rise = static_cast<long long>(v) - lo;
	const long long span = static_cast<long long>(hi) - lo;
	DA_STRUCT_CHECK(fitsInt32(rise) && fitsInt32(span), FuzzyUnit);
	return ZObj::rational(rise, span);
}

ZObj::rational FallingMembershipRational(const ZObj::rational& lo, const ZObj::rational& hi, const ZObj::rational& v)
{
	if (v <= lo) {
		return ZObj::rational(1, 1);
	}
	if (v >= hi) {
		return ZObj::rational(0, 1);
	}
	// (hi - v) / (hi - lo): lo < v < hi, so the divisor is positive.
	return (hi - v) / (hi - lo);
}

} // namespace DAEmbed_PAVO4

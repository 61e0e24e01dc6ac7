#include "BarClass.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace Barcodes_PAVO4 {

namespace {

// Ratio a/b in sixteenths, rounded.
int ratio16(int a, int b)
{
	return (16 * a + b / 2) / b;
}

// A spread in sixteenths: free up to 1.25, then one point per sixteenth, at most 32.
int spread(int ratio)
{
	return ratio < 20 ? 0 : (ratio - 20 < 32 ? ratio - 20 : 32);
}

// A wide-to-narrow ratio against the bounds [low, high] (sixteenths). Bars against spaces are judged
// more leniently, since ink spread widens the one and narrows the other.
int ratioPenalty(int ratio, int low, int high, bool acrossParities)
{
	if (ratio >= low && ratio <= high)
		return 0;
	if (ratio > high)
		return ratio / (high + (acrossParities ? 32 : 16));
	return acrossParities ? low / (2 * ratio) : low / ratio;
}

int floorDiv(int64_t a, int64_t b)
{
	int64_t q = a / b;
	if ((a % b != 0) && ((a < 0) != (b < 0)))
		q--;
	return static_cast<int>(q);
}

} // namespace

void CBarClass::Add(int modules, int width, bool odd)
{
	ZOBJ_ASSERT(modules >= 1 && width >= 0);
	CGroup& group = odd ? Odd : Even;
	group.Modules += modules;
	group.Width += width;
	group.WeightedSquares += static_cast<double>(width) * width / modules;
}

void CBarClass::Merge(const CBarClass& other)
{
	Odd.Modules += other.Odd.Modules;
	Odd.Width += other.Odd.Width;
	Odd.WeightedSquares += other.Odd.WeightedSquares;
	Even.Modules += other.Even.Modules;
	Even.Width += other.Even.Width;
	Even.WeightedSquares += other.Even.WeightedSquares;
}

int CBarClass::dispersion(int modules, int width, double weightedSquares)
{
	if (modules == 0 || width == 0)
		return 0;
	// M * S >= W^2, equal exactly when every width is proportional to its modules.
	const double value = 256.0 * modules * weightedSquares / (static_cast<double>(width) * width);
	// The value is at most 256 times the modules (W^2 >= S), so truncating a non-negative one rounds
	// half up as std::floor would, without the library call this hot path would pay for it.
	if (value >= 0)
		return static_cast<int>(value + 0.5) - 256;
	return static_cast<int>(std::ceil(value - 0.5)) - 256;
}

int CBarClass::TotalDispersion() const
{
	const int modules = Odd.Modules + Even.Modules;
	const int width = Odd.Width + Even.Width;
	ZOBJ_ASSERT(modules > 0);
	if (width < 1)
		return ImplausibleWeight;
	return dispersion(modules, width, Odd.WeightedSquares + Even.WeightedSquares);
}

bool CBarClass::moduleWidths(int& larger, int& smaller) const
{
	if (Odd.Modules <= 0 || Even.Modules <= 0)
		return false;
	const int a = Odd.Width / Odd.Modules;
	const int b = Even.Width / Even.Modules;
	larger = a > b ? a : b;
	smaller = a > b ? b : a;
	return true;
}

int CBarClass::GroupRatioWeight() const
{
	int mx, mn;
	if (!moduleWidths(mx, mn))
		return 0;
	// Below a pixel per module the ratio has no meaning: the weight of an implausible print.
	if (mn == 0)
		return ImplausibleWeight;
	if (mx * 3 < mn * 4)
		return 0;
	if (mn * 6 < mx)
		return ImplausibleWeight;
	return (mx * 3 - mn * 4) / (mn * 3) * 13;
}

int CBarClass::Code128RatioWeight() const
{
	int mx, mn;
	if (!moduleWidths(mx, mn))
		return 0;
	if (mn == 0 || mx > 6 * mn)
		return ImplausibleWeight;
	// t = r - 7/2 = p / q; 32 + (547 t - 142 t |t|) / 15 = (480 q^2 + 547 p q - 142 p |p|) / (15 q^2).
	const int64_t p = 2 * static_cast<int64_t>(mx) - 7 * static_cast<int64_t>(mn);
	const int64_t q = 2 * static_cast<int64_t>(mn);
	const int64_t numerator = 480 * q * q + 547 * p * q - 142 * p * (p < 0 ? -p : p);
	const int64_t denominator = 15 * q * q;
	const int weight = floorDiv(2 * numerator + denominator, 2 * denominator);
	return weight < ImplausibleWeight ? weight : ImplausibleWeight;
}

int CBarClass::CombinedWeight(const CBarClass& other) const
{
	CBarClass both = *this;
	both.Merge(other);
	return (both.OddDispersion() + both.EvenDispersion() + both.GroupRatioWeight()) / 4;
}

void CTwoLevelBarClass::Reset()
{
	WideOdd = CGroup();
	NarrowOdd = CGroup();
	WideEven = CGroup();
	NarrowEven = CGroup();
}

void CTwoLevelBarClass::Add(bool wide, bool even, int width)
{
	CGroup& group = wide ? (even ? WideEven : WideOdd) : (even ? NarrowEven : NarrowOdd);
	group.Count++;
	group.Sum += width;
	if (width < group.Min)
		group.Min = width;
	if (width > group.Max)
		group.Max = width;
}

void CTwoLevelBarClass::Merge(const CTwoLevelBarClass& other)
{
	CGroup* mine[] = {&WideOdd, &NarrowOdd, &WideEven, &NarrowEven};
	const CGroup* theirs[] = {&other.WideOdd, &other.NarrowOdd, &other.WideEven, &other.NarrowEven};
	for (int i = 0; i < 4; i++) {
		mine[i]->Count += theirs[i]->Count;
		mine[i]->Sum += theirs[i]->Sum;
		if (theirs[i]->Min < mine[i]->Min)
			mine[i]->Min = theirs[i]->Min;
		if (theirs[i]->Max > mine[i]->Max)
			mine[i]->Max = theirs[i]->Max;
	}
}

int CTwoLevelBarClass::Weight(int minRatio, int maxRatio) const
{
	const int low = 16 * minRatio;
	const int high = 16 * maxRatio;
	int weight = 0;

	// Spread inside the wide classes.
	for (const CGroup* wide : {&WideEven, &WideOdd}) {
		if (wide->Count == 0)
			continue;
		const int mean = wide->Mean();
		ZOBJ_ASSERT(mean >= wide->Min && wide->Max >= wide->Min);
		if (mean == 0)
			continue;
		if (wide->Min == 0) {
			weight += 32;
			continue;
		}
		weight += spread(ratio16(mean, wide->Min)) + spread(ratio16(wide->Max, wide->Min));
	}

	// Spread inside the narrow classes.
	for (const CGroup* narrow : {&NarrowEven, &NarrowOdd}) {
		if (narrow->Count == 0)
			continue;
		const int mean = narrow->Mean();
		ZOBJ_ASSERT(narrow->Max >= mean);
		if (mean != 0)
			weight += spread(ratio16(narrow->Max, mean));
	}

	// Wide against narrow of the same parity: means, closest pair and farthest pair.
	const CGroup* sameParity[2][2] = {{&WideEven, &NarrowEven}, {&WideOdd, &NarrowOdd}};
	for (const auto& pair : sameParity) {
		const CGroup& wide = *pair[0];
		const CGroup& narrow = *pair[1];
		if (wide.Count == 0 || narrow.Count == 0)
			continue;
		const int wideMean = wide.Mean();
		const int narrowMean = narrow.Mean();
		if (narrowMean != 0 && narrowMean < wideMean) {
			const int ratio = ratio16(wideMean, narrowMean);
			weight += ratio == 0 ? 32 : ratioPenalty(ratio, low, high, false);
		} else {
			weight += 32;
		}
		weight += narrow.Max != 0 && narrow.Max < wide.Min
					  ? ratioPenalty(ratio16(wide.Min, narrow.Max), low, high, false)
					  : 32;
		weight += narrow.Min != 0 && narrow.Min < wide.Max
					  ? ratioPenalty(ratio16(wide.Max, narrow.Min), low, high, false)
					  : 32;
	}

	// Wide against narrow across bars and spaces.
	const CGroup* crossParity[2][2] = {{&WideEven, &NarrowOdd}, {&WideOdd, &NarrowEven}};
	for (const auto& pair : crossParity) {
		const CGroup& wide = *pair[0];
		const CGroup& narrow = *pair[1];
		if (wide.Count == 0 || narrow.Count == 0)
			continue;
		const int narrowMean = narrow.Mean();
		if (narrowMean == 0) {
			weight += 32;
			continue;
		}
		const int ratio = ratio16(wide.Mean(), narrowMean);
		weight += ratio == 0 ? 32 : ratioPenalty(ratio, low, high, true);
	}
	return weight;
}

int CTwoLevelBarClass::MergedWeight(const CTwoLevelBarClass& other, int minRatio, int maxRatio) const
{
	CTwoLevelBarClass both = *this;
	both.Merge(other);
	return both.Weight(minRatio, maxRatio);
}

} // namespace Barcodes_PAVO4

#include "TextureCellFinalizer.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::CArray;
using ZObj::CRect;

namespace {

// Below this many specks a cell is not looked at; from the upper limit on the cell kept no copy of some.
const int MinimumSpecks = 10;
const int MaximumSpecks = 39;
// Specks are widened by this much above/left and by one pixel below/right in the profiles.
const int ProfileMarginBefore = 2;
const int ProfileMarginAfter = 1;

// Counters for the positions [low, high]; other positions read 0.
class CProfile {
public:
	CProfile(int low, int high) : low(low), high(high) { values.Add(0, std::max(high - low + 1, 0)); }
	int Low() const { return low; }
	int High() const { return high; }
	int32_t At(int position) const { return position < low || position > high ? 0 : values[position - low]; }
	// Adds 1 to every position of [from, to] inside the profile.
	void AddOne(int from, int to)
	{
		for (int p = std::max(from, low); p <= std::min(to, high); p++) {
			values[p - low]++;
		}
	}
	int64_t Sum() const
	{
		int64_t sum = 0;
		for (int32_t v : values) {
			sum += v;
		}
		return sum;
	}

private:
	int low;
	int high;
	CArray<int32_t> values;
};

// First position from `from` up to the profile's high end whose value passes `test`; high + 1 when none.
template <class TTest> int findFrom(const CProfile& profile, int from, TTest test)
{
	for (int p = from; p <= profile.High(); p++) {
		if (test(profile.At(p))) {
			return p;
		}
	}
	return profile.High() + 1;
}

int32_t discountProfile(int32_t speckCount, const CProfile& profile)
{
	if (speckCount < MinimumSpecks) {
		return speckCount;
	}
	const int64_t total = profile.Sum();
	const int64_t perSpeck = total / speckCount;
	if (perSpeck < 5) {
		return speckCount;
	}
	const int64_t threshold = total / 15;
	// Positions below the profile read 0, so the scan from 0 may start at its low end.
	int c = findFrom(profile, std::max(0, profile.Low()), [&](int32_t v) { return v > threshold; });
	while (c < profile.High()) {
		const int e = findFrom(profile, c, [&](int32_t v) { return v < threshold + 1; });
		if (e - c <= 3 * perSpeck - 8) {
			int64_t band = 0;
			for (int p = c; p <= e; p++) {
				band += profile.At(p);
			}
			if (3 * band >= total) {
				// The band's specks, rounded to the nearest whole number; never below none.
				speckCount = static_cast<int32_t>(std::max<int64_t>(0, speckCount - (band + perSpeck / 2) / perSpeck));
			}
		}
		c = findFrom(profile, e, [&](int32_t v) { return v > threshold; });
	}
	return speckCount;
}

} // namespace

int32_t DiscountAlignedSpecks(int32_t speckCount, const CRect& cellRect, const CArray<CRect>& specks)
{
	if (speckCount < MinimumSpecks || speckCount > MaximumSpecks) {
		return speckCount;
	}
	CProfile rows(cellRect.top, cellRect.bottom);
	CProfile columns(cellRect.left, cellRect.right);
	for (const CRect& speck : specks) {
		rows.AddOne(speck.top - ProfileMarginBefore, speck.bottom + ProfileMarginAfter);
		columns.AddOne(speck.left - ProfileMarginBefore, speck.right + ProfileMarginAfter);
	}
	speckCount = discountProfile(speckCount, rows);
	return discountProfile(speckCount, columns);
}

} // namespace DAEmbed_PAVO4

#pragma once
// Integer histogram of the page analysis: one 32-bit counter per position of a closed range [first, last].
// Callers fill it directly (Counter(x) for first <= x <= last) with projection profiles and size
// distributions, then ask for sums, centres, spreads, extremes and thresholds. Queries read positions
// outside the range as zero counters and never fail.

#include <ZObj/FastArray.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CDAHistogram {
public:
	// An internal error when first > last (or when the range does not fit 32 bits).
	CDAHistogram(int32_t first, int32_t last);
	CDAHistogram(const CDAHistogram& other);
	CDAHistogram& operator=(const CDAHistogram& other);

	int32_t First() const { return first; }
	int32_t Last() const { return last; }
	int32_t Size() const { return last - first + 1; }
	// Counter of position x, which must lie in the range.
	int32_t& Counter(int32_t x) { return counters[x - first]; }
	int32_t Counter(int32_t x) const { return counters[x - first]; }
	// h(x): the counter, or 0 outside the range.
	int32_t At(int32_t x) const { return x < first || x > last ? 0 : counters.GetPtr()[x - first]; }
	int32_t* Data() { return counters.GetPtr(); }

	void Clear();
	void Fill(int32_t a, int32_t b, int32_t value);
	void AddHistogram(const CDAHistogram& other);
	void Accumulate(int32_t a, int32_t b);
	void MedianFilter3();
	void Smooth121();
	void ScaleCounters(int32_t numerator, int32_t denominator);

	int32_t SumInRange(int32_t a, int32_t b) const;
	int32_t CenterOfMass(int32_t a, int32_t b) const;
	double Mean(int32_t a, int32_t b) const;
	int32_t Variance(int32_t a, int32_t b) const;
	double VarianceExact(int32_t a, int32_t b) const;
	void FirstMoment(int32_t origin, int32_t a, int32_t b, int32_t& n, int32_t& m1) const;
	void SecondMoment(int32_t origin, int32_t a, int32_t b, int32_t& n, int32_t& m1, int32_t& m2) const;

	int32_t FindMaximum(int32_t a, int32_t b) const;
	int32_t FindLastMaximum(int32_t a, int32_t b) const;
	int32_t FindMaximumPlateauCentre(int32_t a, int32_t b) const;
	int32_t FindMinimum(int32_t a, int32_t b) const;
	int32_t FindLastMinimum(int32_t a, int32_t b) const;
	int32_t FindMinimumPlateauCentre(int32_t a, int32_t b) const;
	bool FindFirstPeak(int32_t a, int32_t b, int32_t& start, int32_t& end) const;
	bool FindFirstValley(int32_t a, int32_t b, int32_t& start, int32_t& end) const;

	// Threshold searches: upward ones give b + 1 when nothing qualifies (a when a > b), downward ones
	// a - 1 (b when a > b).
	int32_t FindFirstNotEqual(int32_t a, int32_t b, int32_t v) const;
	int32_t FindFirstAbove(int32_t a, int32_t b, int32_t v) const;
	int32_t FindFirstBelow(int32_t a, int32_t b, int32_t v) const;
	int32_t FindLastNotEqual(int32_t a, int32_t b, int32_t v) const;
	int32_t FindLastAbove(int32_t a, int32_t b, int32_t v) const;
	int32_t FindLastBelow(int32_t a, int32_t b, int32_t v) const;
	int32_t FindRiseStart(int32_t a, int32_t b, int32_t v) const;
	int32_t FindRiseEnd(int32_t a, int32_t b, int32_t v) const;
	int32_t FindRiseStartBackward(int32_t a, int32_t x, int32_t v) const;
	int32_t FindRiseEndBackward(int32_t a, int32_t x, int32_t v) const;

private:
	int32_t first;
	int32_t last;
	ZObj::CFastArray<int32_t, 1> counters;

	template <class TTest> int32_t findUp(int32_t a, int32_t b, TTest test) const;
	template <class TTest> int32_t findDown(int32_t a, int32_t b, TTest test) const;
	template <class TBetter> int32_t findExtreme(int32_t a, int32_t b, TBetter better) const;
	template <class TIsBest> int32_t plateauCentre(int32_t a, int32_t b, bool longest, TIsBest isBest) const;
	template <class TRising>
	bool findFirstTurn(int32_t a, int32_t b, int32_t& start, int32_t& end, TRising rising) const;
};

} // namespace DAEmbed_PAVO4

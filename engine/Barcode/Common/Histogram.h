#pragma once
// Integer histogram over an inclusive position range: profiles of black pixels per line or column and
// counts of run lengths. Every query clips the asked range to the histogram's own, and positions outside
// read as zero, so callers may ask about any range.

#include <ZObj/Types.h>

namespace Barcodes_PAVO4 {

class CHistogram {
public:
	// Counters for min..max, all zero; max < min is an internal error.
	CHistogram(int min, int max);
	CHistogram(const CHistogram& other);
	CHistogram& operator=(const CHistogram& other);
	~CHistogram();

	void Reset(int min, int max);
	void Clear();
	int Min() const { return min; }
	int Max() const { return max; }

	// The counter of a position; 0 outside the range.
	int Get(int position) const { return position < min || position > max ? 0 : values[position - min]; }
	// Direct access inside the range (checked).
	int& operator[](int position);
	int operator[](int position) const { return Get(position); }
	void Set(int position, int value) { (*this)[position] = value; }
	void Increment(int position, int amount = 1) { (*this)[position] += amount; }

	void Add(const CHistogram& other);
	// Adds the amount to every counter of the clipped range.
	void AddRange(int from, int to, int amount);
	void Fill(int from, int to, int value);
	void Accumulate(int from, int to);
	void Differentiate(int from, int to);
	void MedianFilter3();
	// Weighted smoothing into a histogram of the same range: weights 2^(r - |k|) over |k| <= r, with r
	// shrinking near the ends; the last position of the destination is not written.
	void SmoothInto(CHistogram& destination, int radius) const;
	void Smooth121();

	int SumRange(int from, int to) const;
	int SumAbsRange(int from, int to) const;
	double MeanPosition(int from, int to) const;
	int RoundedMeanPosition(int from, int to) const;
	double PositionVariance(int from, int to) const;
	int RoundedUpVariance(int from, int to) const;
	void Moments(int origin, int from, int to, ZObj::int64& count, ZObj::int64& first) const;
	void Moments(int origin, int from, int to, ZObj::int64& count, ZObj::int64& first, ZObj::int64& second) const;
	double MeanValue(int from, int to) const;
	double MeanAbsDeviation(int from, int to) const;
	double ValueVariance(int from, int to) const;
	double NegativeEntropy() const;
	double ValueEntropy(int from, int to) const;

	int FindMinimum(int from, int to) const;
	int FindMaximum(int from, int to) const;
	int FindLastMinimum(int from, int to) const;
	int FindLastMaximum(int from, int to) const;
	int FindFirstAbove(int from, int to, int threshold) const;
	int FindFirstBelow(int from, int to, int threshold) const;
	int FindFirstNotEqual(int from, int to, int threshold) const;
	int FindLastAbove(int from, int to, int threshold) const;
	int FindLastBelow(int from, int to, int threshold) const;
	int FindLastNotEqual(int from, int to, int threshold) const;
	int FindFirstRiseAbove(int from, int to, int delta) const;
	int FindFirstRiseBelow(int from, int to, int delta) const;
	int FindLastRiseAbove(int from, int to, int delta) const;
	int FindLastRiseBelow(int from, int to, int delta) const;
	int FindMaximumPlateauCentre(int from, int to) const;
	int FindLongestMinimumPlateauCentre(int from, int to) const;
	bool FindPeakAfterValley(int from, int to, int& plateauStart, int& plateauEnd) const;
	bool FindValleyAfterPeak(int from, int to, int& plateauStart, int& plateauEnd) const;

private:
	int min;
	int max;
	int* values;

	void allocate(int newMin, int newMax);
	// Clips from..to to the range; false when nothing is left.
	bool clip(int& from, int& to) const;
	template <typename Better> int findExtreme(int from, int to, Better better) const;
};

// Rounds half away from zero.
int RoundHalfAway(double value);

} // namespace Barcodes_PAVO4

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Core/DAHistogram.h>

#include <gtest/gtest.h>

using DAEmbed_PAVO4::CDAHistogram;

namespace {

CDAHistogram histogramOf(int32_t first, std::vector<int32_t> counters)
{
	CDAHistogram histogram(first, first + static_cast<int32_t>(counters.size()) - 1);
	for (size_t i = 0; i < counters.size(); i++) {
		histogram.Counter(first + static_cast<int32_t>(i)) = counters[i];
	}
	return histogram;
}

std::vector<int32_t> countersOf(const CDAHistogram& histogram)
{
	std::vector<int32_t> counters;
	for (int32_t x = histogram.First(); x <= histogram.Last(); x++) {
		counters.push_back(histogram.Counter(x));
	}
	return counters;
}

TEST(DAHistogramTest, CentresAndSpreads)
{
	const CDAHistogram zero(0, 20);
	EXPECT_EQ(5, zero.CenterOfMass(3, 6)) << "4.5 rounded away from zero";
	EXPECT_EQ(-5, zero.CenterOfMass(-6, -3));
	EXPECT_EQ(0, zero.CenterOfMass(0, 0));
	EXPECT_EQ(0, zero.Variance(0, 20));
	const CDAHistogram pair = histogramOf(0, {1, 1});
	EXPECT_EQ(1, pair.Variance(0, 1)) << "0.25 rounded up";
	EXPECT_DOUBLE_EQ(0.25, pair.VarianceExact(0, 1));
	EXPECT_DOUBLE_EQ(0.5, pair.Mean(0, 1));
	EXPECT_EQ(0, histogramOf(7, {4}).Variance(0, 100));
	EXPECT_EQ(1, pair.CenterOfMass(0, 1)) << "0.5 rounded away from zero";
	int32_t n = 0;
	int32_t m1 = 0;
	int32_t m2 = 0;
	histogramOf(10, {1, 2, 3}).SecondMoment(10, 10, 12, n, m1, m2);
	EXPECT_EQ(6, n);
	EXPECT_EQ(2 + 6, m1);
	EXPECT_EQ(2 + 12, m2);
}

TEST(DAHistogramTest, ExtremesAndSearches)
{
	const CDAHistogram h = histogramOf(10, {2, 5, 5, 1});
	EXPECT_EQ(11, h.FindMaximum(10, 13));
	EXPECT_EQ(12, h.FindLastMaximum(10, 13));
	EXPECT_EQ(12, h.FindMaximumPlateauCentre(10, 13));
	EXPECT_EQ(13, h.FindMinimum(10, 13));
	EXPECT_EQ(12, h.FindMaximum(12, 12)) << "a single position is the answer";
	EXPECT_EQ(20, h.FindMaximum(20, 30)) << "a above the range is returned as it is";
	EXPECT_EQ(31, h.FindFirstAbove(0, 30, 9)) << "nothing above: b + 1, even beyond the range";
	EXPECT_EQ(-1, h.FindLastAbove(0, 30, 9));
	EXPECT_EQ(11, h.FindFirstAbove(0, 30, 2));
	EXPECT_EQ(12, h.FindLastAbove(0, 30, 2));
	EXPECT_EQ(0, h.FindFirstBelow(0, 30, 1)) << "outside the range counts as 0";
	EXPECT_EQ(5, h.FindFirstAbove(5, 4, 0)) << "an empty range reads nothing";
	EXPECT_EQ(9, h.FindRiseStart(5, 20, 1)) << "the step from 9 to 10 rises by 2";
	EXPECT_EQ(12, h.FindRiseEnd(10, 20, -1));
	EXPECT_EQ(11, h.FindRiseStartBackward(5, 13, 2));
	int32_t start = 0;
	int32_t end = 0;
	EXPECT_TRUE(histogramOf(0, {5, 5, 3, 7, 7, 2}).FindFirstPeak(0, 5, start, end));
	EXPECT_EQ(3, start);
	EXPECT_EQ(4, end);
	EXPECT_FALSE(histogramOf(0, {1, 2, 3}).FindFirstPeak(0, 2, start, end));
	EXPECT_TRUE(histogramOf(0, {5, 1, 1, 4}).FindFirstValley(0, 3, start, end));
	EXPECT_EQ(1, start);
	EXPECT_EQ(2, end);
	EXPECT_EQ(3, histogramOf(0, {0, 4, 0, 0, 0, 4}).FindMinimumPlateauCentre(0, 5));
}

TEST(DAHistogramTest, InPlaceOperations)
{
	CDAHistogram h = histogramOf(0, {1, 2, 3});
	h.Accumulate(0, 2);
	EXPECT_EQ((std::vector<int32_t>{1, 3, 6}), countersOf(h));
	CDAHistogram spikes = histogramOf(0, {1, 9, 1, 1, 0});
	spikes.MedianFilter3();
	EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 0}), countersOf(spikes));
	CDAHistogram smooth = histogramOf(0, {4, 8, 0, 4});
	smooth.Smooth121();
	EXPECT_EQ((std::vector<int32_t>{5, 5, 3, 4}), countersOf(smooth));
	CDAHistogram scaled = histogramOf(0, {3, -3, 0x40000000});
	scaled.ScaleCounters(4, 8);
	EXPECT_EQ((std::vector<int32_t>{2, -1, 0x20000000}), countersOf(scaled));
	CDAHistogram single(4, 4);
	single.Counter(4) = 3;
	EXPECT_EQ(4, single.FindMaximumPlateauCentre(0, 9));
	EXPECT_EQ(3, single.SumInRange(-5, 5));
	CDAHistogram copy = h;
	copy.AddHistogram(histogramOf(2, {10, 10}));
	EXPECT_EQ((std::vector<int32_t>{1, 3, 16}), countersOf(copy));
	copy = single;
	EXPECT_EQ(4, copy.First());
	EXPECT_EQ(3, copy.Counter(4));
	EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDAHistogram(5, 4); }));
}

} // namespace

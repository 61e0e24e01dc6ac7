#include "../BarcodeTestSupport.h"

#include <Barcode/Common/Histogram.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;

namespace {

CHistogram histogramOf(int min, const std::vector<int>& values)
{
	CHistogram h(min, min + static_cast<int>(values.size()) - 1);
	for (std::size_t i = 0; i < values.size(); i++) {
		h.Set(min + static_cast<int>(i), values[i]);
	}
	return h;
}

std::vector<int> valuesOf(const CHistogram& h)
{
	std::vector<int> values;
	for (int p = h.Min(); p <= h.Max(); p++) {
		values.push_back(h.Get(p));
	}
	return values;
}

} // namespace

TEST(HistogramTest, SumsClipToTheRange)
{
	const CHistogram h = histogramOf(10, {1, 2, 3, 4});
	EXPECT_EQ(0, h.SumRange(20, 30));
	EXPECT_EQ(3, h.SumRange(0, 11));
	EXPECT_EQ(10, h.SumRange(-100, 100));
	EXPECT_EQ(0, h.SumRange(12, 11));
	EXPECT_EQ(10, histogramOf(0, {-1, 2, -3, 4}).SumAbsRange(0, 3));
	EXPECT_EQ(2.5, h.MeanValue(10, 13));
	EXPECT_BARCODE_ERROR(CHistogram(5, 4));
}

TEST(HistogramTest, SearchesFollowTheirEdgeRules)
{
	const CHistogram h = histogramOf(0, {3, 7, 7, 2});
	struct Case {
		const char* name;
		int got;
		int expected;
	};
	const Case cases[] = {
		{"max", h.FindMaximum(0, 3), 1},
		{"last max", h.FindLastMaximum(0, 3), 2},
		{"min", h.FindMinimum(-5, 2), 0},
		{"first above none", h.FindFirstAbove(0, 3, 9), 4},
		{"first above", h.FindFirstAbove(0, 3, 5), 1},
		{"first below", h.FindFirstBelow(1, 3, 5), 3},
		{"last below none", h.FindLastBelow(1, 2, 1), 0},
		{"last above", h.FindLastAbove(0, 3, 5), 2},
		{"last above outside reads 0", h.FindLastBelow(0, 6, 1), 6},
		{"first not equal", h.FindFirstNotEqual(1, 3, 7), 3},
		{"rise above", h.FindFirstRiseAbove(0, 3, 3), 0},
		{"rise below", h.FindFirstRiseBelow(0, 3, -1), 2},
		{"last rise above none", h.FindLastRiseAbove(0, 3, 10), 0},
		{"plateau centre", histogramOf(0, {1, 5, 5, 5, 5, 0}).FindMaximumPlateauCentre(0, 5), 3},
		{"minimum plateau", histogramOf(0, {0, 4, 0, 0, 0, 3}).FindLongestMinimumPlateauCentre(0, 5), 3},
		{"mean of zeros", histogramOf(0, {0, 0, 0, 0, 0, 0, 0}).RoundedMeanPosition(3, 6), 5},
		{"mean of negative zeros", histogramOf(-8, {0, 0, 0, 0, 0, 0}).RoundedMeanPosition(-6, -3), -5},
		{"mean", histogramOf(0, {0, 1, 0, 3}).RoundedMeanPosition(0, 3), 3},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.expected, c.got) << c.name;
	}
	int start = 0, end = 0;
	EXPECT_TRUE(histogramOf(0, {5, 2, 1, 4, 4, 2}).FindPeakAfterValley(0, 5, start, end));
	EXPECT_EQ(3, start);
	EXPECT_EQ(4, end);
	EXPECT_FALSE(histogramOf(0, {5, 2, 1, 4}).FindPeakAfterValley(0, 3, start, end));
	EXPECT_TRUE(histogramOf(0, {1, 4, 2, 2, 3}).FindValleyAfterPeak(0, 4, start, end));
	EXPECT_EQ(2, start);
	EXPECT_EQ(3, end);
}

TEST(HistogramTest, FiltersAndMoments)
{
	CHistogram h = histogramOf(0, {4, 8, 4});
	h.Smooth121();
	EXPECT_EQ((std::vector<int>{5, 6, 4}), valuesOf(h));
	h = histogramOf(0, {1, 9, 2, 8});
	h.MedianFilter3();
	EXPECT_EQ((std::vector<int>{1, 2, 8, 8}), valuesOf(h));
	h = histogramOf(0, {1, 2, 3});
	h.Accumulate(0, 2);
	EXPECT_EQ((std::vector<int>{1, 3, 6}), valuesOf(h));
	h.Differentiate(0, 2);
	EXPECT_EQ((std::vector<int>{1, 2, 3}), valuesOf(h));
	h.Fill(1, 9, 0);
	EXPECT_EQ((std::vector<int>{1, 0, 0}), valuesOf(h));
	CHistogram other = histogramOf(2, {5, 5});
	h.Add(other);
	EXPECT_EQ((std::vector<int>{1, 0, 5}), valuesOf(h));
	CHistogram copy = h;
	copy.Reset(0, 1);
	EXPECT_EQ((std::vector<int>{0, 0}), valuesOf(copy));
	copy = h;
	EXPECT_EQ(valuesOf(h), valuesOf(copy));

	const CHistogram spread = histogramOf(0, {1, 0, 1});
	EXPECT_DOUBLE_EQ(1.0, spread.PositionVariance(0, 2));
	EXPECT_EQ(1, spread.RoundedUpVariance(0, 2));
	EXPECT_DOUBLE_EQ(-1.0, spread.NegativeEntropy());
	EXPECT_NEAR(0.9183, spread.ValueEntropy(0, 2), 1e-4);
	EXPECT_NEAR(4.0 / 9, spread.MeanAbsDeviation(0, 2), 1e-12);
}

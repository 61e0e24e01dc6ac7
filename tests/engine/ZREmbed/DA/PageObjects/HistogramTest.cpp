#include <ZREmbed/DA/PageObjects/Histogram.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace DAEmbed_PAVO4;

TEST(ArrayStatisticsTest, MedianTakesUpperMiddleOfEvenCount)
{
	const struct {
		std::vector<int32_t> values;
		int32_t median;
	} cases[] = {
		{{5, 1, 3, 2}, 3},
		{{7}, 7},
		{{9, -4, 2}, 2},
		{{4, 4, 1, 1}, 4},
	};
	for (const auto& c : cases) {
		std::vector<int32_t> values = c.values;
		EXPECT_EQ(c.median, GetMedian(values.data(), static_cast<int>(values.size())));
		EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
	}
}

TEST(ArrayStatisticsTest, MedianOfEmptyArrayIsInternalError)
{
	int32_t value = 0;
	try {
		GetMedian(&value, 0);
		FAIL() << "no error";
	} catch (ZObj::CException* e) {
		EXPECT_EQ(ZObj::EK_Internal, e->Kind());
		e->Delete();
	}
}

TEST(ArrayStatisticsTest, AccumulateSumsOnlyInsideRange)
{
	std::vector<int32_t> values = {1, 2, 3, 4, 5};
	AccumulateInPlace(values.data(), 1, 4);
	EXPECT_EQ((std::vector<int32_t>{1, 2, 5, 9, 5}), values);
	AccumulateInPlace(values.data(), 3, 4);
	AccumulateInPlace(values.data(), 4, 2);
	EXPECT_EQ((std::vector<int32_t>{1, 2, 5, 9, 5}), values);
}

TEST(ArrayStatisticsTest, PeakEndStopsAtOnePercentOrAtTheDipBeforeASecondMode)
{
	const struct {
		int32_t first;
		std::vector<int32_t> counters;
		int32_t end;
	} cases[] = {
		{0, {100, 80, 40, 10, 1, 0, 3}, 5},	   // falling: first below 1
		{10, {100, 90, 50, 30}, 14},		   // never below 1 %: last + 1
		{0, {100, 50, 10, 20, 40, 80, 0}, 2},  // dip to 10, rise over three steps
		{0, {100, 50, 10, 60, 5, 0}, 2},	   // dip to 10, one step to six times the dip
		{0, {100, 50, 10, 30, 5, 2, 1, 0}, 7}, // dip to 10, small rise: skipped
		{0, {100, 50, 30, 40, 5, 2, 1, 0}, 7}, // shallow dip (30 > 100 / 5): skipped
		{3, {7, 7, 7}, 6},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.end,
				  HistogramPeakEnd(c.counters.data(), c.first, c.first + static_cast<int32_t>(c.counters.size()) - 1));
	}
}

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Orientation/FuzzyAverages.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using ZObj::rational;

namespace {

TEST(FuzzyAveragesTest, WeightedAveragesAreExact)
{
	EXPECT_EQ(rational(3, 4), CombineFuzzyValues(rational(0, 1), 1, rational(1, 1), 3));
	EXPECT_EQ(rational(1, 2), CombineFuzzyValues(rational(1, 2), 0, rational(1, 2), 5));
	ZObj::CArray<CWeightedFuzzyValue> items;
	items.Add(CWeightedFuzzyValue{rational(1, 3), 2});
	items.Add(CWeightedFuzzyValue{rational(1, 1), 0}); // weight 0: ignored
	items.Add(CWeightedFuzzyValue{rational(1, 2), 1});
	EXPECT_EQ(rational(7, 18), CombineWeightedFuzzyValues(items));
}

TEST(FuzzyAveragesTest, BrokenInputsAreRefused)
{
	EXPECT_INTERNAL_ERROR(CombineFuzzyValues(rational(3, 2), 1, rational(0, 1), 1));
	EXPECT_INTERNAL_ERROR(CombineFuzzyValues(rational(-1, 2), 1, rational(0, 1), 1));
	EXPECT_INTERNAL_ERROR(CombineFuzzyValues(rational(1, 2), -1, rational(0, 1), 2));
	EXPECT_INTERNAL_ERROR(CombineFuzzyValues(rational(1, 2), 0, rational(0, 1), 0));
	ZObj::CArray<CWeightedFuzzyValue> items;
	items.Add(CWeightedFuzzyValue{rational(1, 2), 0});
	EXPECT_INTERNAL_ERROR(CombineWeightedFuzzyValues(items));
	items.Add(CWeightedFuzzyValue{rational(5, 4), 0});
	EXPECT_INTERNAL_ERROR(CombineWeightedFuzzyValues(items)) << "values of weight 0 are checked too";
}

} // namespace

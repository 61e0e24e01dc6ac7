#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Structure/Fuzzy.h>
#include <ZREmbed/DA/Structure/OrientationScore.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using ZObj::rational;

namespace {

void expectSame(const rational& expected, const rational& actual)
{
	EXPECT_EQ(expected, actual) << actual.Numerator() << "/" << actual.Denominator();
}

} // namespace

TEST(StructureFuzzy, WeightedMeans)
{
	expectSame(rational(7, 18), WeightedMeanOfTwo(rational(1, 2), 1, rational(1, 3), 2));
	// A negative weight sum moves its sign into the numerator.
	expectSame(rational(2, 3), WeightedMeanOfTwo(rational(1, 2), -1, rational(3, 4), -2));

	ZObj::CArray<rational> values;
	ZObj::CArray<int> weights;
	values.Add(rational(3, 7));
	weights.Add(5);
	expectSame(rational(3, 7), WeightedMean(values, weights));
	values.Add(rational(1, 1));
	weights.Add(0);
	expectSame(rational(3, 7), WeightedMean(values, weights));
	values.Add(rational(0, 1));
	weights.Add(5);
	expectSame(rational(3, 14), WeightedMean(values, weights));

	// Large weights and odd denominators stay exact or reduce, never overflow.
	ZObj::CArray<rational> many;
	ZObj::CArray<int> heavy;
	for (int i = 1; i <= 40; i++) {
		many.Add(rational(i, 41 + i));
		heavy.Add(100000 + i);
	}
	const rational mean = WeightedMean(many, heavy);
	EXPECT_GT(mean, rational(0, 1));
	EXPECT_LT(mean, rational(1, 2));
}

TEST(StructureFuzzy, WeightedMeanGuards)
{
	EXPECT_INTERNAL_ERROR(WeightedMeanOfTwo(rational(1, 2), 3, rational(1, 3), -3));
	ZObj::CArray<rational> values;
	ZObj::CArray<int> weights;
	EXPECT_INTERNAL_ERROR(WeightedMean(values, weights));
	values.Add(rational(1, 2));
	EXPECT_INTERNAL_ERROR(WeightedMean(values, weights));
	weights.Add(0);
	EXPECT_INTERNAL_ERROR(WeightedMean(values, weights));
}

TEST(StructureFuzzy, Memberships)
{
	struct Case {
		int lo, hi, v;
		rational expected;
	};
	const Case rising[] = {{0, 10, -5, rational(0, 1)},
						   {0, 10, 0, rational(0, 1)},
						   {0, 10, 4, rational(2, 5)},
						   {0, 10, 10, rational(1, 1)},
						   {-6, 6, 0, rational(1, 2)}};
	for (const Case& c : rising) {
		expectSame(c.expected, RisingMembershipInt(c.lo, c.hi, c.v));
	}
	expectSame(rational(1, 1), FallingMembershipRational(rational(5, 4), rational(3, 2), rational(5, 4)));
	expectSame(rational(0, 1), FallingMembershipRational(rational(5, 4), rational(3, 2), rational(3, 2)));
	expectSame(rational(1, 2), FallingMembershipRational(rational(5, 4), rational(3, 2), rational(11, 8)));
	expectSame(rational(2, 3), FallingMembershipRational(rational(1, 6), rational(1, 4), rational(7, 36)));
	EXPECT_INTERNAL_ERROR(RisingMembershipInt(-2000000000, 2000000000, 1900000000));
}

namespace {

struct TFixedGeometry {
	double value;
	int calls = 0;
	double GetStatistic()
	{
		calls++;
		return value;
	}
};

struct TFixedRecognition {
	double value;
	int lastLines = 0;
	double GetStatistic(int lineCount)
	{
		lastLines = lineCount;
		return value;
	}
};

} // namespace

TEST(StructureOrientationScore, CombinesStatistics)
{
	TFixedGeometry geometry{1.0};
	TFixedRecognition recognition{1.0};
	COrientationScore<TFixedGeometry, TFixedRecognition> upright(0, &geometry, &recognition);
	COrientationScore<TFixedGeometry, TFixedRecognition> turned(2, &geometry, &recognition);
	EXPECT_EQ(0.0, upright.Score());
	EXPECT_DOUBLE_EQ(0.975, upright.ComputeScore(4));
	EXPECT_EQ(4, recognition.lastLines);
	EXPECT_DOUBLE_EQ(0.95, turned.ComputeScore(2));
	geometry.value = -0.2;
	recognition.value = 0.5;
	turned.Update(1);
	EXPECT_DOUBLE_EQ((5 * -0.2 + 14 * 0.5) / 20, turned.Score());
}

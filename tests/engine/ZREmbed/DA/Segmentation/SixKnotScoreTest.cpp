#include <ZREmbed/DA/Segmentation/SixKnotScore.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

TEST(SixKnotScoreTest, KnotsEndsAndInterpolation)
{
	const struct {
		int x;
		double expected;
	} cases[] = {
		{-5, -1.0},			// below the first knot
		{0, -1.0},			// on the first knot
		{1, -717 / 1024.0}, // on x1
		{30, 307 / 1024.0}, // on x3
		{25, 0.0},			// halfway between x2 and x3
		{26, (-307 + 6 * 614 / 10) / 1024.0},
		{50, 1.0}, // on the last knot
		{99, 1.0},
	};
	for (const auto& c : cases) {
		EXPECT_DOUBLE_EQ(ScoreOnSixKnots(c.x, 0, 1, 20, 30, 40, 50), c.expected) << c.x;
	}
	// Truncating division inside a segment: (x - x1) * (y2 - y1) / (x2 - x1) with x = 7.
	EXPECT_DOUBLE_EQ(ScoreOnSixKnots(7, 0, 1, 20, 30, 40, 50), (-717 + (6 * 410) / 19) / 1024.0);
	// Negative products truncate toward zero.
	EXPECT_DOUBLE_EQ(ScoreOnSixKnots(-9, -10, 0, 10, 20, 30, 40), (-1024 + (1 * 307) / 10) / 1024.0);
}

#include <ZREmbed/DA/PageObjects/PointsToPixels.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

TEST(PointsToPixelsTest, TruncatesTowardZero)
{
	EXPECT_EQ(50, PointsToPixels(12, 300));
	EXPECT_EQ(-50, PointsToPixels(-12, 300));
	EXPECT_EQ(4, PointsToPixels(1, 300));
	EXPECT_EQ(2, RationalPointsToPixels(1, 2, 300));
	EXPECT_EQ(41, RationalPointsToPixels(10, 1, 300));
	EXPECT_THROW(
		try { RationalPointsToPixels(1, 0, 300); } catch (ZObj::CException* e) {
			e->Delete();
			throw 1;
		},
		int);
}

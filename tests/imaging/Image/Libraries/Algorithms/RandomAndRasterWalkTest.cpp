// Xorshift draws and the four-connected raster walk.

#include "Image/Libraries/Algorithms/RandomInRange.h"
#include "Image/Libraries/Algorithms/RasterLineSegmentIterator.h"

#include "../../Services/Core/ImageModelTestTools.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(RandomInRangeTest, OneStepPerDrawAndRepeatableSequences)
{
	ZObj::uint64 state = 42;
	EXPECT_EQ(0, Image::RandomInRange(state, 0, 0));
	EXPECT_EQ(Image::XorShiftStep(42), state);
	// The published xorshift64 (13, 7, 17) step of 42.
	ZObj::uint64 x = 42;
	x ^= x << 13;
	x ^= x >> 7;
	x ^= x << 17;
	EXPECT_EQ(x, state);

	ZObj::uint64 first = 42;
	ZObj::uint64 second = 42;
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(Image::RandomInRange(first, -5, 1000), Image::RandomInRange(second, -5, 1000));
	}
	ZObj::uint64 big = 7;
	for (int i = 0; i < 1000; i++) {
		const int value = Image::RandomInRange(big, -2147483647 - 1, 2147483647);
		(void)value;
	}
}

TEST(RandomInRangeTest, UniformOverTheRange)
{
	ZObj::uint64 state = 42;
	int counts[10] = {};
	for (int i = 0; i < 100000; i++) {
		const int value = Image::RandomInRange(state, 0, 9);
		ASSERT_TRUE(value >= 0 && value <= 9);
		counts[value]++;
	}
	for (int count : counts) {
		EXPECT_NEAR(10000, count, 400);
	}
	double sum = 0;
	for (int i = 0; i < 1000; i++) {
		const double value = Image::RandomDoubleInRange(state, 2.0, 3.0);
		ASSERT_TRUE(value >= 2.0 && value <= 3.0);
		sum += value;
	}
	EXPECT_NEAR(2.5, sum / 1000, 0.05);
}

TEST(RandomInRangeTest, ZeroStateDoesNotHang)
{
	ZObj::uint64 state = 0;
	const int value = Image::RandomInRange(state, 1, 6);
	EXPECT_TRUE(value >= 1 && value <= 6);
	EXPECT_NE(0u, state);
	state = 0;
	Image::RandomDoubleInRange(state, 0, 1);
	EXPECT_NE(0u, state);
}

TEST(RasterLineSegmentIteratorTest, FourConnectedWalks)
{
	typedef std::vector<std::pair<int, int>> TPoints;
	struct {
		ZObj::CPoint Start;
		ZObj::CPoint End;
		TPoints Expected;
	} cases[] = {
		{{2, 3}, {2, 3}, {{2, 3}}},
		{{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
		{{0, 0}, {2, 2}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}},
		{{0, 0}, {0, -3}, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
		{{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}}},
		{{0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}}},
	};
	for (auto& c : cases) {
		Image::CRasterLineSegmentIterator walk(c.Start, c.End);
		for (int pass = 0; pass < 2; pass++) {
			TPoints points;
			ZObj::CPoint p = walk.GetCurrentPoint();
			while (!walk.IsFinished()) {
				points.emplace_back(p.x, p.y);
				p = walk.Next();
			}
			EXPECT_EQ(c.Expected, points);
			EXPECT_INTERNAL_ERROR(walk.Next());
			walk.Reset();
		}
	}
	Image::CRasterLineSegmentIterator atEnd({0, 0}, {1, 0});
	EXPECT_FALSE(atEnd.IsAtEnd());
	atEnd.Next();
	EXPECT_TRUE(atEnd.IsAtEnd());
}

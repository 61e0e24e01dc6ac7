#include "RleTestSupport.h"

#include <ZREmbed/Rle/RleProjection.h>

#include <gtest/gtest.h>

using namespace RleTest;

namespace {

// Per column, the rows where the column turns black after white (white above the first row).
std::vector<int> ReferenceProjection(const TBitmap& bitmap, int width)
{
	std::vector<int> counts(width, 0);
	for (int x = 0; x < width; x++) {
		bool above = false;
		for (const auto& row : bitmap) {
			const bool black = x < static_cast<int>(row.size()) && row[x];
			counts[x] += black && !above ? 1 : 0;
			above = black;
		}
	}
	return counts;
}

TEST(RleProjectionTest, VerticalRunsOfEveryColumnMatchThePixels)
{
	std::mt19937 random(20261218);
	const struct {
		int width;
		int height;
		int percent;
		int projectedWidth;
	} cases[] = {
		{1, 1, 100, 1},
		{7, 5, 50, 7},
		{40, 30, 20, 40},
		{40, 30, 80, 40},
		// Black beyond the projected width is not counted.
		{40, 12, 50, 25},
	};
	for (const auto& c : cases) {
		for (int trial = 0; trial < 20; trial++) {
			const TBitmap bitmap = RandomBitmap(random, c.width, c.height, c.percent);
			const std::vector<PAVO4::TRleRun> rows = RowsOf(bitmap);
			std::vector<uint16_t> profile(c.projectedWidth + 1, 0xAAAA);
			profile[c.projectedWidth] = 0;
			PAVO4::RleLineToProjection(rows.data(), profile.data(), c.projectedWidth, c.height);
			const std::vector<int> expected = ReferenceProjection(bitmap, c.projectedWidth);
			for (int x = 0; x < c.projectedWidth; x++) {
				ASSERT_EQ(expected[x], profile[x]) << c.width << "x" << c.height << " column " << x;
			}
			EXPECT_EQ(0, profile[c.projectedWidth]);
		}
	}
	// No rows: every column is zero.
	const PAVO4::TRleRun empty = PAVO4::RleTerminator();
	std::vector<uint16_t> profile(4, 9);
	profile[3] = 0;
	PAVO4::RleLineToProjection(&empty, profile.data(), 3, 0);
	EXPECT_EQ((std::vector<uint16_t>{0, 0, 0, 0}), profile);
}

} // namespace

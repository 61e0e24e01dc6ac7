#include "DATestSupport.h"

#include <ZREmbed/DA/Core/HugeRLEImageCreator.h>

using namespace DAEmbed_PAVO4;
using RleTest::TBitmap;
using Runs = std::vector<std::pair<int, int>>;

namespace {

TBitmap linesOf(const std::vector<Runs>& lines, int width)
{
	TBitmap bitmap(lines.size(), std::vector<bool>(width));
	for (size_t y = 0; y < lines.size(); y++) {
		for (const auto& run : lines[y]) {
			for (int x = run.first; x < run.second; x++) {
				bitmap[y][x] = true;
			}
		}
	}
	return bitmap;
}

CHugeRLEImage reduce(const TBitmap& bitmap, int width, int shift, uint32_t mode)
{
	const PAVO4::CRleImage source = RleTest::ImageOf(bitmap, width);
	CHugeRLEImageCreator creator;
	creator.CreateFromRleImage(source, shift, mode);
	CHugeRLEImage result;
	creator.TakeBody(result);
	return result;
}

TEST(HugeRLEImageCreatorTest, ReductionShiftFollowsResolution)
{
	const std::pair<int, int> cases[] = {{300, 1},	{241, 1}, {480, 1}, {481, 2}, {600, 2},
										 {1000, 3}, {240, 0}, {120, 0}, {72, 0},  {-5, 0}};
	for (const auto& c : cases) {
		EXPECT_EQ(c.second, ChooseReductionShift(c.first)) << c.first;
	}
	EXPECT_TRUE(ModelTest::RaisesInternalError([] { ChooseReductionShift(INT32_MIN); }));
}

TEST(HugeRLEImageCreatorTest, TwoLineReduction)
{
	struct TCase {
		const char* Name;
		Runs First;
		Runs Second;
		uint32_t Mode;
		Runs Expected;
	};
	const TCase cases[] = {
		{"diagonal pair", {{4, 5}}, {{5, 6}}, 0, {{2, 3}}},
		{"lone pixel", {{4, 5}}, {}, 0, {}},
		{"lone pixel, any black", {{4, 5}}, {}, PIM_AnyBlack, {{2, 3}}},
		{"common end reaches the next run", {{7, 8}, {9, 12}}, {{7, 8}}, 0, {{3, 6}}},
		{"one pixel per block", {{3, 4}}, {{4, 5}}, 0, {}},
		{"two pixels in one block", {{3, 4}}, {{2, 3}}, 0, {{1, 2}}},
	};
	DATest::RunInAnalysis(300, [&] {
		for (const TCase& c : cases) {
			const CHugeRLEImage reduced = reduce(linesOf({c.First, c.Second}, 16), 16, 1, c.Mode);
			ASSERT_EQ(1, reduced.Height()) << c.Name;
			EXPECT_EQ(8, reduced.Width()) << c.Name;
			EXPECT_EQ(c.Expected, DATest::RunsOf(reduced, 0)) << c.Name;
		}
		// An odd height gets an empty line at the end: the last line pairs with it.
		const CHugeRLEImage odd = reduce(linesOf({{{0, 8}}, {{0, 8}}, {{0, 8}}}, 8), 8, 1, 0);
		ASSERT_EQ(2, odd.Height());
		EXPECT_EQ((Runs{{0, 4}}), DATest::RunsOf(odd, 0));
		EXPECT_EQ((Runs{{0, 4}}), DATest::RunsOf(odd, 1)) << "full-width stretches keep their outer pixels";
		// Two passes: a solid 4 x 4 block becomes one black pixel.
		const CHugeRLEImage quarter = reduce(linesOf({{{4, 8}}, {{4, 8}}, {{4, 8}}, {{4, 8}}}, 8), 8, 2, 0);
		ASSERT_EQ(1, quarter.Height());
		EXPECT_EQ((Runs{{1, 2}}), DATest::RunsOf(quarter, 0));
	});
}

TEST(HugeRLEImageCreatorTest, DespeckleKeepsPixelsWithNeighbours)
{
	DATest::RunInAnalysis(300, [] {
		const CHugeRLEImage kept = reduce(linesOf({{{5, 10}}, {{10, 11}, {20, 23}}}, 30), 30, 0, PIM_Despeckle);
		EXPECT_EQ((Runs{{10, 11}, {20, 23}}), DATest::RunsOf(kept, 1));
		const CHugeRLEImage dropped = reduce(linesOf({{{5, 9}}, {{10, 11}}}, 30), 30, 0, PIM_Despeckle);
		EXPECT_EQ(Runs{}, DATest::RunsOf(dropped, 1));
		EXPECT_EQ((Runs{{5, 9}}), DATest::RunsOf(dropped, 0)) << "longer runs always survive";
	});
}

TEST(HugeRLEImageCreatorTest, PageImagesRecord)
{
	DATest::RunInAnalysis(300, [] {
		TBitmap page(3500, std::vector<bool>(2500));
		for (int y = 100; y < 140; y++) {
			for (int x = 200; x < 900; x++) {
				page[y][x] = (x / 7) % 2 == 0;
			}
		}
		page[3000][2000] = true;
		CHugeRLEPageImages record;
		CreatePageRLEImage(record, RleTest::ImageOf(page, 2500), 300, PIM_ChooseFactor);
		EXPECT_EQ(1, record.Shift);
		EXPECT_EQ(2, record.Factor);
		EXPECT_EQ(150, record.ReducedResolution);
		EXPECT_EQ(1750, record.ReducedHeight);
		EXPECT_EQ(1250, record.ReducedWidth);
		EXPECT_EQ(page, DATest::BitmapOf(record.PageImage));
		record.BuildReducedImages();
		EXPECT_EQ(1750, record.ReducedImage.Height());
		EXPECT_EQ(1250, record.TransposedReducedImage.Height());
		EXPECT_TRUE(DATest::RunsOf(record.ReducedImage, 1500).empty()) << "the isolated pixel is gone";
		EXPECT_FALSE(DATest::RunsOf(record.ReducedImage, 60).empty());
		const TBitmap reduced = DATest::BitmapOf(record.ReducedImage);
		const TBitmap transposed = DATest::BitmapOf(record.TransposedReducedImage);
		for (int y = 40; y < 80; y++) {
			for (int x = 90; x < 460; x++) {
				ASSERT_EQ(reduced[y][x], transposed[x][y]) << x << ", " << y;
			}
		}
		CHugeRLEPageImages copy = record;
		copy.Transpose();
		EXPECT_EQ(2500, copy.PageImage.Height());
		EXPECT_EQ(1250, copy.ReducedHeight);
		copy.Transpose();
		EXPECT_EQ(page, DATest::BitmapOf(copy.PageImage));
		EXPECT_EQ(reduced, DATest::BitmapOf(copy.ReducedImage));
		EXPECT_EQ(1750, copy.ReducedHeight);
	});
}

TEST(HugeRLEImageCreatorTest, LowResolutionPageIsOnlyDespeckled)
{
	DATest::RunInAnalysis(200, [] {
		const TBitmap page = linesOf({{{1, 2}}, {}, {{3, 9}}, {{4, 5}}}, 12);
		CHugeRLEPageImages record;
		CreatePageRLEImage(record, RleTest::ImageOf(page, 12), 200, PIM_ChooseFactor);
		EXPECT_EQ(1, record.Factor);
		record.BuildReducedImages();
		EXPECT_EQ(linesOf({{}, {}, {{3, 9}}, {{4, 5}}}, 12), DATest::BitmapOf(record.ReducedImage));
	});
}

} // namespace

#include "OrientationTestSupport.h"

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Orientation/GeometryOrientationStatistics.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using namespace OrientationTest;
using PAVO4::CTextLayout;
using ZObj::CRect;

namespace {

double EuroStatistic(const CDrawnPage& page)
{
	CTextLayout layout;
	page.BuildLayout(layout, PAVO4::CRleImage());
	CEuroGeometryOrientationStatistics statistics(page.Image(), layout);
	return statistics.GetStatistic();
}

TEST(GeometryOrientationStatisticsTest, TurnedPagesShowTheirTextDirection)
{
	// Direction 0 is the page as given, direction 1 the page turned a quarter turn clockwise.
	const CDrawnPage upright = CDrawnPage::Upright();
	for (int turns = 0; turns < 4; turns++) {
		const CDrawnPage page = upright.Turned(turns);
		const double g0 = EuroStatistic(page);
		const double g1 = EuroStatistic(page.Turned(1));
		EXPECT_EQ(turns % 2 == 0 ? 1.0 : -1.0, g0) << turns;
		EXPECT_EQ(turns % 2 == 0 ? -1.0 : 1.0, g1) << turns;
	}
}

TEST(GeometryOrientationStatisticsTest, SparseAndEmptyLayouts)
{
	const CDrawnPage page = CDrawnPage::Upright();
	const PAVO4::CRleImage image = page.Image();
	{
		CTextLayout empty;
		EXPECT_EQ(-0.5, CEuroGeometryOrientationStatistics(image, empty).GetStatistic());
		EXPECT_EQ(0, CCjkGeometryOrientationStatistics(0, empty).GetStatistic());
		EXPECT_EQ(-0.5, CEuroGeometryOrientationStatistics(PAVO4::CRleImage(), empty).GetStatistic());
	}
	{
		// Four wide lines in two blocks of two: no regular line (those need blocks of more than two lines),
		// and the lines hold 864 of the page's 5984 runs (14 %, at least an eighth): the fuzzy score of
		// m = 0 (-1) and 14 % (-717 + 4 * 410 / 10 = -553 in 1/1024).
		CTextLayout layout;
		layout.Blocks.Add(Block({CRect(40, 30, 560, 42), CRect(40, 60, 560, 72)}, PAVO4::CRleImage()));
		layout.Blocks.Add(Block({CRect(40, 90, 560, 102), CRect(40, 120, 560, 132)}, PAVO4::CRleImage()));
		ASSERT_EQ(5984, image.GetDataLength());
		EXPECT_DOUBLE_EQ((-1.0 - 553 / 1024.0) * 0.25,
						 CEuroGeometryOrientationStatistics(image, layout).GetStatistic());
		// Two of them are too few and hold too little ink.
		layout.Blocks.DeleteAt(1);
		EXPECT_EQ(-0.5, CEuroGeometryOrientationStatistics(image, layout).GetStatistic());
	}
}

TEST(GeometryOrientationStatisticsTest, CjkComparesHorizontalAndVerticalLineArea)
{
	const struct {
		int horizontalArea, verticalArea;
		double expected;
	} cases[] = {{100, 0, 0.3}, {0, 100, -0.3}, {300, 100, 0.15}, {0, 0, 0}};
	for (const auto& c : cases) {
		CTextLayout layout;
		if (c.horizontalArea > 0) {
			layout.Blocks.Add(Block({CRect(0, 0, c.horizontalArea, 1)}, PAVO4::CRleImage()));
		}
		if (c.verticalArea > 0) {
			layout.Blocks.Add(Block({CRect(0, 10, 1, 10 + c.verticalArea)}, PAVO4::CRleImage(), true));
		}
		EXPECT_DOUBLE_EQ(c.expected, CCjkGeometryOrientationStatistics(0, layout).GetStatistic());
	}
}

TEST(GeometryOrientationStatisticsTest, RunsAreCountedOncePerDisjointPiece)
{
	// Rows 0-3: one run [2, 8) per row; row 4 and 5: runs [0, 2) and [6, 9).
	RleTest::TBitmap bitmap(6, std::vector<bool>(10));
	for (int y = 0; y < 4; y++) {
		for (int x = 2; x < 8; x++) {
			bitmap[y][x] = true;
		}
	}
	for (int y = 4; y < 6; y++) {
		bitmap[y][0] = bitmap[y][1] = bitmap[y][6] = bitmap[y][7] = bitmap[y][8] = true;
	}
	const PAVO4::CRleImage image = RleTest::ImageOf(bitmap, 10);
	const struct {
		std::vector<CRect> rects;
		long long runs;
	} cases[] = {
		{{CRect(0, 0, 10, 6)}, 8},
		{{CRect(0, 0, 4, 4), CRect(4, 0, 10, 4)}, 4}, // touching pieces count a crossing run once
		{{CRect(0, 0, 3, 4), CRect(5, 0, 10, 4)}, 8}, // apart: once per piece
		{{CRect(0, 0, 10, 4), CRect(3, 2, 5, 6)}, 4}, // overlapping: bands cut at rows 2 and 4
		{{CRect(0, 4, 1, 6), CRect(8, 4, 9, 6)}, 4},
		{{CRect(0, 5, 10, 9)}, 2}, // rows beyond the page count nothing
		{{CRect(3, 1, 3, 4)}, 0},
	};
	for (const auto& c : cases) {
		ZObj::CArray<CRect> rects;
		for (const CRect& rect : c.rects) {
			rects.Add(rect);
		}
		EXPECT_EQ(c.runs, CountRunsInRects(image, rects)) << c.rects.size() << " rects from " << c.rects[0].left;
	}
	ZObj::CArray<CRect> overlapping;
	overlapping.Add(CRect(0, 0, 10, 10));
	overlapping.Add(CRect(5, 5, 15, 15));
	overlapping.Add(CRect(20, 0, 22, 1));
	EXPECT_EQ(100 + 100 - 25 + 2, UnionArea(overlapping));
}

} // namespace

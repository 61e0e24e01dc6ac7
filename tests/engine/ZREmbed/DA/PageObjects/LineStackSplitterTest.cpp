#include <ZREmbed/DA/PageObjects/LineStackSplitter.h>

#include "PageObjectsTestSupport.h"

#include "../../Rle/RleTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class LineStackSplitterTest : public CAnalysisTest {};

// A page 100 wide with stroke bands (3 black, 3 white columns) in the given rows.
CHugeRLEImage pageWithBands(const std::vector<std::pair<int, int>>& bands)
{
	RleTest::TBitmap bitmap(120, std::vector<bool>(100));
	for (const auto& band : bands) {
		for (int y = band.first; y < band.second; y++) {
			for (int x = 0; x < 100; x++) {
				bitmap[y][x] = x % 6 < 3;
			}
		}
	}
	CHugeRLEImage page;
	CHugeRLEImage::FromRleImage(page, RleTest::ImageOf(bitmap, 100));
	return page;
}

} // namespace

TEST_F(LineStackSplitterTest, EvenStackOfBandsIsReplacedByBandObjects)
{
	Run([] {
		const CHugeRLEImage page = pageWithBands({{10, 26}, {40, 56}, {70, 86}});
		const CLineStackSplitterParams params(&page, 0);
		CImageObject container;
		CImageObject* stack = Shape(0, 10, 100, 86, 0x100, 2400, 816, 150);
		container.AddChildLast(stack);
		// An underline across the object keeps it whole.
		CImageObject underlines;
		underlines.AddChildLast(Solid(0, 50, 100, 52, 0x4));
		EXPECT_FALSE(CLineStackSplitter::TrySplit(params, stack, &underlines));
		ASSERT_EQ(stack, container.GetFirstChild());
		ASSERT_TRUE(CLineStackSplitter::TrySplit(params, stack, nullptr));
		ASSERT_EQ(3, container.ChildCount());
		for (const CImageObject* band = container.GetFirstChild(); band != nullptr; band = band->GetNextSibling()) {
			EXPECT_EQ(0x1880u, band->KindFlags);
			EXPECT_EQ(800, band->PixelCount);
			EXPECT_EQ(0, band->left);
			EXPECT_EQ(100, band->right);
			EXPECT_GE(band->top, 10);
			EXPECT_LE(band->bottom, 86);
		}
	});
}

TEST_F(LineStackSplitterTest, SingleBandOrWrongKindIsNeverSplit)
{
	Run([] {
		const CHugeRLEImage page = pageWithBands({{10, 40}});
		const CLineStackSplitterParams params(&page, 0);
		CImageObject container;
		CImageObject* single = Shape(0, 10, 100, 40, 0x100, 1500, 510, 50);
		container.AddChildLast(single);
		EXPECT_FALSE(CLineStackSplitter::TrySplit(params, single, nullptr));
		const CHugeRLEImage stacked = pageWithBands({{10, 26}, {40, 56}, {70, 86}});
		const CLineStackSplitterParams stackedParams(&stacked, 1);
		CImageObject* line = Shape(0, 10, 100, 86, 0x500, 2400, 816, 150);
		container.AddChildLast(line);
		EXPECT_FALSE(CLineStackSplitter::TrySplit(stackedParams, line, nullptr)) << "0x400 excludes it";
		EXPECT_EQ(2, container.ChildCount());
	});
}

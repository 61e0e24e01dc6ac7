#include <ZREmbed/DA/PageObjects/ImageReader.h>

#include "PageObjectsTestSupport.h"

#include "../../Rle/RleTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class ImageObjectsReaderTest : public CAnalysisTest {};

// An 800 x 400 page with a dark field (100..700, 100..300) holding a row of twelve white 20 x 30 letters.
CHugeRLEImage darkFieldPage(bool withField)
{
	RleTest::TBitmap bitmap(400, std::vector<bool>(800));
	for (int y = 100; y < 300 && withField; y++) {
		for (int x = 100; x < 700; x++) {
			const bool inLetter = y >= 155 && y < 185 && x >= 160 && x < 640 && (x - 160) % 40 < 20;
			bitmap[y][x] = !inLetter;
		}
	}
	CHugeRLEImage page;
	CHugeRLEImage::FromRleImage(page, RleTest::ImageOf(bitmap, 800));
	return page;
}

} // namespace

TEST_F(ImageObjectsReaderTest, ComponentsSplitAtOneSixtiethInch)
{
	Run([] {
		const CHugeRLEImage page = darkFieldPage(false);
		CImageObjectsReader reader(&page);
		reader.components.AddChildLast(Solid(0, 0, 5, 3));
		reader.components.AddChildLast(Solid(0, 10, 3, 16));
		reader.copyComponents = 1;
		reader.SplitComponentsBySize();
		EXPECT_EQ(2, reader.components.ChildCount());
		EXPECT_EQ(1, reader.smallObjects.ChildCount());
		EXPECT_EQ(1, reader.largeObjects.ChildCount());
		EXPECT_EQ(6, reader.largeObjects.GetFirstChild()->Height());
	});
}

TEST_F(ImageObjectsReaderTest, LineOnDarkFieldGrowsAnAreaThatCollectsItsLetters)
{
	Run([] {
		const CHugeRLEImage page = darkFieldPage(true);
		CImageObjectsReader reader(&page);
		reader.lines.AddChildLast(Shape(150, 150, 650, 190, 0x1200, 7200, 480, 240));
		reader.lines.AddChildLast(Shape(150, 330, 650, 370, 0x1200, 7200, 480, 240));   // on white paper
		reader.SelectLinesOnDarkField();
		ASSERT_EQ(1, reader.lines.ChildCount());
		EXPECT_EQ(0x801200u, reader.lines.GetFirstChild()->KindFlags);
		reader.BuildFilledLineImage();
		reader.GrowAreas();
		ASSERT_EQ(1, reader.areas.Size());
		EXPECT_TRUE(SameRect(CRect(100, 100, 700, 300), reader.areas[0].GetBoundingRect()));
		reader.ScoreAreas();
		ASSERT_EQ(1, reader.areas.Size());
		ASSERT_TRUE(reader.areaStrips.HasChildren());
		EXPECT_EQ(0x800000u, reader.areaStrips.GetFirstChild()->KindFlags);
		reader.largeObjects.AddChildLast(Solid(10, 10, 30, 40));
		reader.largeObjects.AddChildLast(Solid(160, 155, 180, 185));
		reader.largeObjects.AddChildLast(Solid(690, 290, 710, 310));   // sticks out of the field
		reader.CollectAreaObjects();
		ASSERT_EQ(1, reader.areaObjects.ChildCount());
		EXPECT_TRUE(SameRect(CRect(160, 155, 180, 185), reader.areaObjects.GetFirstChild()->Rect()));
		EXPECT_EQ(2, reader.largeObjects.ChildCount());
	});
}

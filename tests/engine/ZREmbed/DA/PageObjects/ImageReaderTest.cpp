#include <ZREmbed/DA/PageObjects/ImageReader.h>

#include "PageObjectsTestSupport.h"

#include "../../Rle/RleTestSupport.h"

#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>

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
		reader.lines.AddChildLast(Shape(150, 330, 650, 370, 0x1200, 7200, 480, 240)); // on white paper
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
		reader.largeObjects.AddChildLast(Solid(690, 290, 710, 310)); // sticks out of the field
		reader.CollectAreaObjects();
		ASSERT_EQ(1, reader.areaObjects.ChildCount());
		EXPECT_TRUE(SameRect(CRect(160, 155, 180, 185), reader.areaObjects.GetFirstChild()->Rect()));
		EXPECT_EQ(2, reader.largeObjects.ChildCount());
	});
}

TEST_F(ImageObjectsReaderTest, ReadFindsNothingOnPlainPaperAndStopsEarlyWhenAskedTo)
{
	Run([] {
		CComponentPoolScope pool;
		{
			// Black letters on white paper: no light line, no area.
			RleTest::TBitmap bitmap(200, std::vector<bool>(300));
			for (int y = 50; y < 80; y++) {
				for (int x = 20; x < 280; x++) {
					bitmap[y][x] = (x - 20) % 30 < 18;
				}
			}
			CHugeRLEImage page;
			CHugeRLEImage::FromRleImage(page, RleTest::ImageOf(bitmap, 300));
			CImageObjectsReader reader(&page);
			reader.Read();
			EXPECT_FALSE(reader.lines.HasChildren());
			EXPECT_TRUE(reader.maskImage.IsEmpty());
			EXPECT_EQ(0, reader.areas.Size());
			EXPECT_FALSE(reader.areaStrips.HasChildren());
			EXPECT_FALSE(reader.areaObjects.HasChildren());
		}
		{
			const CHugeRLEImage page = darkFieldPage(true);
			CImageObjectsReader reader(&page);
			reader.componentsOnly = 1;
			reader.Read();
			EXPECT_EQ(0, reader.components.ChildCount());
			EXPECT_EQ(13, reader.largeObjects.ChildCount()) << "the paper around the field and twelve letters";
			EXPECT_FALSE(reader.lines.HasChildren());
		}
		{
			const CHugeRLEImage page = darkFieldPage(true);
			CImageObjectsReader reader(&page);
			reader.Read();
			for (const CImageObject* o = reader.areaObjects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
				EXPECT_GE(o->left, 100);
				EXPECT_LE(o->right, 700);
				EXPECT_NE(0u, o->KindFlags & 0x800000);
			}
		}
	});
}

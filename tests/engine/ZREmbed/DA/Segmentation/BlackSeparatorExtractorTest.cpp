#include <ZREmbed/DA/Segmentation/BlackSeparatorExtractor.h>

#include "SegmentationTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;

TEST(BlackSeparatorExtractorTest, RulesAreFoundMarkedAndErased)
{
	RunInAnalysis(150, [] {
		const int size = 600;
		RleTest::TBitmap bitmap(size, std::vector<bool>(size));
		for (int y = 100; y < 103; y++) {
			for (int x = 50; x < 550; x++) {
				bitmap[y][x] = true;
			}
		}
		for (int y = 150; y < 550; y++) {
			for (int x = 300; x < 303; x++) {
				bitmap[y][x] = true;
			}
		}
		// A letter-sized blob that must survive.
		for (int y = 200; y < 215; y++) {
			for (int x = 100; x < 110; x++) {
				bitmap[y][x] = true;
			}
		}
		CHugeRLEPageImages images;
		images.ReducedImage = DATest::PageImageOf(bitmap, size);
		CHugeRLEImage::FromRleImage(images.TransposedReducedImage, RleTest::ImageOf(bitmap, size).Transpose());
		images.ReducedResolution = 150;
		CImageObject separators;
		CImageObject darkAreas;
		CBlackSeparatorExtractor extractor(&images);
		extractor.Run(&separators, &darkAreas);

		ASSERT_EQ(separators.CountChildren(IOF_HorzSeparator), 1);
		ASSERT_EQ(separators.CountChildren(IOF_VertSeparator), 1);
		for (const CImageObject* s = separators.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
			EXPECT_NE(s->KindFlags & IOF_SolidLine, 0u);
			// The counts of a solid bar.
			EXPECT_EQ(s->RunCount, s->Height());
			EXPECT_EQ(s->TopEdgePixelCount, s->Width());
		}
		EXPECT_TRUE(images.TransposedReducedImage.IsEmpty());
		const RleTest::TBitmap after = DATest::BitmapOf(images.ReducedImage);
		EXPECT_FALSE(after[101][200]);
		EXPECT_FALSE(after[400][301]);
		EXPECT_TRUE(after[205][105]);
	});
}

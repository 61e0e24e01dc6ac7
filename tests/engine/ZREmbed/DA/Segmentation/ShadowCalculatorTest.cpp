#include <ZREmbed/DA/Segmentation/ShadowCalculator.h>

#include "../../Rle/RleTestSupport.h"
#include "SegmentationTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;

namespace {

const int Dpi = 100;
const int Width = 400;
const int Height = 600;

// A page of text rows (a third of the width black in the band) with optional dark rows at the top.
CHugeRLEImage page(int darkTopRows, int peakRow)
{
	RleTest::TBitmap bitmap(Height, std::vector<bool>(Width));
	for (int y = 100; y < 500; y += 10) {
		for (int x = 100; x < 300; x += 3) {
			bitmap[y][x] = true;
		}
	}
	for (int y = 0; y < darkTopRows; y++) {
		bitmap[y].assign(Width, true);
	}
	if (peakRow >= 0) {
		bitmap[peakRow].assign(Width, true);
	}
	CHugeRLEImage image;
	CHugeRLEImage::FromRleImage(image, RleTest::ImageOf(bitmap, Width));
	return image;
}

} // namespace

TEST(ShadowCalculatorTest, BordersPeaksAndClean)
{
	RunInAnalysis(Dpi, [] {
		const CShadowCalculatorParams params(true);
		// No dark band or peak: the whole range, no strip.
		const CHugeRLEImage clean = page(0, -1);
		CHorizontalShadowCalculator plain(&clean, &params);
		CImageObject strips;
		plain.Run(&strips);
		EXPECT_EQ(plain.ContentStart, 0);
		EXPECT_EQ(plain.ContentEnd, Height);
		EXPECT_FALSE(strips.HasChildren());

		// A solid dark band at the top (rows 0-4): the border ends on row 6, the first clean row after the
		// band; being that close to the edge, the start is pulled back onto the band's last solid row, and
		// one strip covers the rows above it.
		const CHugeRLEImage dark = page(5, -1);
		CHorizontalShadowCalculator border(&dark, &params);
		border.Run(&strips);
		EXPECT_EQ(border.ContentStart, 4);
		EXPECT_EQ(border.ContentEnd, Height);
		ASSERT_EQ(strips.ChildCount(), 1);
		EXPECT_EQ(strips.GetFirstChild()->Rect(), ZObj::CRect(0, 0, Width, 4));
	});
}

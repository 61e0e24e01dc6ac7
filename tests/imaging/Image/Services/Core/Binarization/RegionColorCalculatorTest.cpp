// The median gray level inside regions of an attached page.

#include "../../Transforms/TransformsTestTools.h"
#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Binarization/RegionColorCalculator.h>

using namespace Image;
using namespace TransformsTest;
using ImageModelTest::Raised;
using ZObj::CPtr;
using ZObj::CRect;

namespace {

CPtr<IRegion> rectRegion(int left, int top, int right, int bottom)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetRect(CRect(left, top, right, bottom));
	return region;
}

} // namespace

TEST(RegionColorCalculatorTest, MedianInsideTheImage)
{
	// Row 0: 10 20 30 40 50; row 1: 60 70 80 90 100.
	CPixels pixels{5, 2, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}};
	CRegionColorCalculator calculator;
	calculator.Attach(MakeImage(pixels));
	const struct {
		CRect Rect;
		int Median;
	} cases[] = {
		{CRect(2, 1, 3, 2), 80},	 // one pixel
		{CRect(0, 0, 4, 1), 30},	 // 10 20 30 40: the upper middle value
		{CRect(3, -5, 9, 1), 50},	 // partly outside: 40 50
		{CRect(0, 0, 5, 2), 60},	 // all ten
		{CRect(6, 0, 9, 2), -1},	 // wholly outside
		{CRect(-4, -4, -1, -1), -1}, // wholly outside, above and left
	};
	for (const auto& entry : cases) {
		EXPECT_EQ(entry.Median, calculator.CalculateMedianColor(
									rectRegion(entry.Rect.left, entry.Rect.top, entry.Rect.right, entry.Rect.bottom)))
			<< entry.Rect.left << "," << entry.Rect.top;
	}
	// A region of two separate pieces.
	CPtr<IRegion> pieces = rectRegion(0, 0, 1, 1);
	pieces->AddRect(CRect(4, 1, 5, 2));
	pieces->AddRect(CRect(2, 0, 3, 1));
	EXPECT_EQ(30, calculator.CalculateMedianColor(pieces));
}

TEST(RegionColorCalculatorTest, Errors)
{
	CRegionColorCalculator calculator;
	EXPECT_EQ("internal", Raised([&] { calculator.CalculateMedianColor(rectRegion(0, 0, 1, 1)); }));
	EXPECT_EQ("internal", Raised([&] { calculator.Attach(nullptr); }));
	calculator.Attach(MakeImage(CPixels{2, 2, 1, {1, 2, 3, 4}}));
	EXPECT_EQ("internal", Raised([&] { calculator.Attach(MakeImage(CPixels{2, 2, 1, {1, 2, 3, 4}})); }));
	EXPECT_EQ("internal", Raised([&] { calculator.CalculateMedianColor(nullptr); }));
	CRegionColorCalculator bitonal;
	EXPECT_EQ("internal", Raised([&] { bitonal.Attach(MakeBitonal(CPixels{2, 2, 1, {1, 0, 0, 1}})); }));
}

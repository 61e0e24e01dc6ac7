#include <ZREmbed/DA/PageObjects/PageShadow.h>

#include "PageObjectsTestSupport.h"

#include <memory>

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class PageShadowTest : public CAnalysisTest {};

const int PageWidth = 2480;
const int PageHeight = 3508;

} // namespace

TEST_F(PageShadowTest, MarginsFollowRegionSizeAndResolution)
{
	Run([] {
		CImageObject separators;
		CPageShadowParams params;
		CPageShadow page(CRect(0, 0, PageWidth, PageHeight), separators, PageWidth, PageHeight, params);
		EXPECT_TRUE(SameRect(CRect(200, 77, 2280, 3431), page.Inner));
		EXPECT_EQ(0, page.LeftLine);
		EXPECT_EQ(PageWidth, page.RightLine);
		EXPECT_EQ(nullptr, page.LeftEdgeLine);
		CPageShadow narrow(CRect(0, 0, 400, 1000), separators, PageWidth, PageHeight, params);
		EXPECT_EQ(100, narrow.Inner.left);
		CPageShadowParams third;
		third.MarginRatio = {1, 3};
		try {
			CPageShadow bad(CRect(0, 0, 400, 1000), separators, PageWidth, PageHeight, third);
			ADD_FAILURE() << "no error";
		} catch (ZObj::CException* e) {
			EXPECT_EQ(ZObj::EK_Internal, e->Kind());
			e->Delete();
		}
	});
}

TEST_F(PageShadowTest, ObjectsBeyondMarginLineAndThinStrokesAreShadow)
{
	Run([] {
		CImageObject separators;
		separators.AddChildLast(Solid(100, 200, 104, 3300, 0x20));
		CPageShadowParams params;
		CPageShadow page(CRect(0, 0, PageWidth, PageHeight), separators, PageWidth, PageHeight, params);
		EXPECT_EQ(102, page.LeftLine);
		std::unique_ptr<CImageObject> blot(Solid(10, 1000, 90, 1100));
		std::unique_ptr<CImageObject> word(Shape(10, 1000, 90, 1030, 0x1200, 900, 60, 100));
		std::unique_ptr<CImageObject> excluded(Solid(10, 1000, 90, 1100, 0x400000));
		std::unique_ptr<CImageObject> content(Solid(1000, 1000, 1100, 1100));
		EXPECT_TRUE(page.IsShadowObject(*blot));
		EXPECT_TRUE(page.IsShadowObject(*word));
		EXPECT_FALSE(page.IsShadowObject(*excluded));
		EXPECT_FALSE(page.IsShadowObject(*content));
		// A stroke above Inner: exactly six times as wide as high is not thin; a bit wider is.
		std::unique_ptr<CImageObject> ratioSix(Shape(1000, 10, 1060, 20, 0, 100, 10));
		std::unique_ptr<CImageObject> wider(Shape(1000, 10, 1061, 20, 0, 100, 10));
		EXPECT_FALSE(page.IsShadowObject(*ratioSix));
		EXPECT_TRUE(page.IsShadowObject(*wider));
		// Edge separators.
		std::unique_ptr<CImageObject> atLeft(Solid(0, 100, 4, 900, 0x8));
		std::unique_ptr<CImageObject> nearRight(Solid(PageWidth - 5, 100, PageWidth - 1, 900, 0x8));
		EXPECT_TRUE(page.IsEdgeSeparator(*atLeft, 0, 0));
		EXPECT_FALSE(page.IsEdgeSeparator(*nearRight, 0, 0));
	});
	Run(
		[] {
			CImageObject separators;
			separators.AddChildLast(Solid(100, 200, 104, 3300, 0x20));
			CPageShadowParams params;
			CPageShadow page(CRect(0, 0, PageWidth, PageHeight), separators, PageWidth, PageHeight, params);
			std::unique_ptr<CImageObject> word(Shape(10, 1000, 90, 1030, 0x1200, 900, 60, 100));
			EXPECT_FALSE(page.IsShadowObject(*word)) << "the third analysis flag keeps text";
		},
		300, true);
}

TEST_F(PageShadowTest, PictureTestsCountDensityCoverageAndFullProfiles)
{
	Run([] {
		CImageObject separators;
		CPageShadowParams params;
		CPageShadow page(CRect(0, 0, PageWidth, PageHeight), separators, PageWidth, PageHeight, params);
		// Coverage test: two runs a row and half black is a picture; three fifths black is not.
		std::unique_ptr<CImageObject> sparse(Shape(0, 0, 100, 50, 0, 2500, 100));
		std::unique_ptr<CImageObject> dense(Shape(0, 0, 100, 50, 0, 3000, 100));
		EXPECT_TRUE(IsPictureByCoverage(page, *sparse));
		EXPECT_FALSE(IsPictureByCoverage(page, *dense));
		// Profile test: 12 runs a row goes to the profiles; one 10-column part of 100 pixels fills its
		// columns (10 > 9) but not enough; a second part makes the rows full too.
		CImageObject object(CRect(0, 0, 20, 12));
		object.PixelCount = 200;
		object.RunCount = 144;
		object.AddChildLast(Shape(0, 0, 10, 12, 0, 100, 12));
		EXPECT_FALSE(IsPictureByProfiles(page, object));
		object.AddChildLast(Shape(10, 0, 20, 12, 0, 100, 12));
		EXPECT_TRUE(IsPictureByProfiles(page, object));
	});
}

TEST_F(PageShadowTest, PiecesOfASideRuleJoinIntoAnEdgeLine)
{
	Run([] {
		CImageObject separators;
		separators.AddChildLast(Solid(50, 100, 54, 1500, 0x8));
		separators.AddChildLast(Solid(50, 1520, 54, 3400, 0x8));
		separators.AddChildLast(Solid(1200, 100, 1204, 3400, 0x8)); // in the middle: not an edge line
		CPageShadowParams params;
		CPageShadow page(CRect(0, 0, PageWidth, PageHeight), separators, PageWidth, PageHeight, params);
		ASSERT_EQ(1, page.EdgeLines.ChildCount());
		ASSERT_NE(nullptr, page.LeftEdgeLine);
		EXPECT_TRUE(SameRect(CRect(50, 100, 54, 3400), page.LeftEdgeLine->Rect()));
		EXPECT_EQ(nullptr, page.RightEdgeLine);
		std::unique_ptr<CImageObject> mark(Solid(10, 2000, 40, 2050));
		EXPECT_TRUE(page.IsShadowObject(*mark));
	});
}

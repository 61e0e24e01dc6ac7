#include <ZREmbed/DA/PageObjects/NonrectCC.h>

#include "PageObjectsTestSupport.h"

#include "../../Rle/RleTestSupport.h"

#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class NonrectCCTest : public CAnalysisTest {};

void fill(RleTest::TBitmap& bitmap, int l, int t, int r, int b)
{
	for (int y = t; y < b; y++) {
		for (int x = l; x < r; x++) {
			bitmap[y][x] = true;
		}
	}
}

} // namespace

TEST_F(NonrectCCTest, SparseLargeComponentsAreSelectedByTheirShape)
{
	Run([] {
		const CHugeRLEImage page;
		CImageObject components;
		CImageObject slivers;
		const struct {
			int w, h, pixels;
			uint32_t kinds;
			bool treated;
		} cases[] = {
			{200, 100, 17800, 0, true},		{200, 100, 18200, 0, false},	   {180, 180, 100, 0, false},
			{200, 100, 1000, 0x200, false}, {200, 100, 1000, 0x400000, false},
		};
		for (const auto& c : cases) {
			components.AddChildLast(Shape(0, 0, c.w, c.h, c.kinds, c.pixels, c.h));
			CNonrectCCProcessor processor(&page, &components, &slivers);
			EXPECT_EQ(c.treated, processor.SelectCandidates()) << c.w << "x" << c.h << " " << c.pixels;
			components.DeleteAllChildren();
		}
	});
}

TEST_F(NonrectCCTest, FrameIsCutIntoFragmentsAndIsolatedStickLeavesAsSliver)
{
	Run([] {
		CComponentPoolScope pool;
		// A 250 x 200 frame of 3-pixel rules with a stick hanging from its top rule down to row 140.
		RleTest::TBitmap bitmap(300, std::vector<bool>(400));
		fill(bitmap, 20, 20, 270, 23);
		fill(bitmap, 20, 217, 270, 220);
		fill(bitmap, 20, 20, 23, 220);
		fill(bitmap, 267, 20, 270, 220);
		fill(bitmap, 120, 23, 123, 140);
		CHugeRLEImage page;
		CHugeRLEImage::FromRleImage(page, RleTest::ImageOf(bitmap, 400));
		CImageObject components;
		ExtractComponents(page, &components, false);
		ASSERT_EQ(1, components.ChildCount());
		CImageObject slivers;
		{
			CNonrectCCProcessor processor(&page, &components, &slivers);
			processor.Process();
		}
		ASSERT_EQ(1, components.ChildCount());
		const CImageObject* frame = components.GetFirstChild();
		ASSERT_TRUE(frame->HasChildren());
		for (const CImageObject* piece = frame->GetFirstChild(); piece != nullptr; piece = piece->GetNextSibling()) {
			EXPECT_NE(0u, piece->KindFlags & 0x2000000);
		}
		bool stick = false;
		for (const CImageObject* s = slivers.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
			EXPECT_EQ(8u, s->KindFlags);
			stick |= SameRect(CRect(120, 76, 123, 140), s->Rect());
		}
		EXPECT_TRUE(stick);
		components.DeleteAllChildren();
		slivers.DeleteAllChildren();
	});
}

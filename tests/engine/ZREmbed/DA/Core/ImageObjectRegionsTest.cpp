#include "DATestSupport.h"

#include <ZREmbed/DA/Core/ImageObject.h>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

std::vector<CRect> regionOf(const CImageObject& object)
{
	return std::vector<CRect>(object.Region.GetPtr(), object.Region.GetPtr() + object.Region.Size());
}

TEST(ImageObjectRegionsTest, BandSplitAtThreeHundredDpi)
{
	struct TCase {
		int Height;
		std::vector<int> Heights;
	};
	const TCase cases[] = {{75, {75}}, {76, {26, 50}}, {151, {1, 50, 50, 50}}};
	DATest::RunInAnalysis(300, [&] {
		for (const TCase& c : cases) {
			CImageObject object;
			object.Region.AddRect(CRect(0, 0, 10, c.Height));
			object.SplitRegionBands();
			std::vector<int> heights;
			int top = 0;
			for (const CRect& rect : regionOf(object)) {
				EXPECT_EQ(top, rect.top);
				heights.push_back(rect.Height());
				top = rect.bottom;
			}
			EXPECT_EQ(c.Heights, heights) << c.Height;
		}
		CImageObject leaf(CRect(0, 0, 10, 400));
		leaf.BuildChildrenRegion();
		EXPECT_EQ(std::vector<CRect>{CRect(0, 0, 10, 400)}, regionOf(leaf)) << "no band split without children";

		CImageObject parent;
		parent.AddChildLast(new CImageObject(CRect(0, 0, 10, 10)));
		parent.AddChildLast(new CImageObject(CRect(20, 20, 30, 30)));
		parent.BuildChildrenRegion();
		EXPECT_EQ((std::vector<CRect>{CRect(0, 0, 10, 10), CRect(10, 10, 20, 20), CRect(20, 20, 30, 30)}),
				  regionOf(parent))
			<< "apart rectangles are bridged by the columns between them";
	});
}

TEST(ImageObjectRegionsTest, OutlineSmoothingFillsNotchesOnly)
{
	DATest::RunInAnalysis(300, [] {
		CImageObject notched;
		for (const CRect& rect : {CRect(0, 0, 100, 10), CRect(0, 10, 60, 20), CRect(0, 20, 100, 30)}) {
			notched.Region.Rects().Add(rect);
		}
		notched.SmoothRegionOutline();
		EXPECT_EQ(100, notched.Region[1].right) << "the middle right edge moves out to the chord";

		CImageObject bulge;
		for (const CRect& rect : {CRect(10, 0, 100, 10), CRect(0, 10, 150, 20), CRect(10, 20, 100, 30)}) {
			bulge.Region.Rects().Add(rect);
		}
		bulge.SmoothRegionOutline();
		EXPECT_EQ(150, bulge.Region[1].right);
		EXPECT_EQ(0, bulge.Region[1].left);

		CImageObject two;
		two.Region.Rects().Add(CRect(0, 0, 100, 10));
		two.Region.Rects().Add(CRect(0, 10, 50, 20));
		two.SmoothRegionOutline();
		EXPECT_EQ(50, two.Region[1].right);

		ZObj::CPoint points[2] = {};
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CEdgePolyline(points, 1); }));
	});
}

TEST(ImageObjectRegionsTest, Overlaps)
{
	DATest::RunInAnalysis(300, [] {
		CImageObject leaf(CRect(0, 0, 10, 10));
		EXPECT_EQ(25, leaf.ChildrenAreaInRect(CRect(5, 5, 20, 20)));
		CImageObject parent(CRect(0, 0, 100, 100));
		parent.AddChildLast(new CImageObject(CRect(0, 0, 4, 4)));
		parent.AddChildLast(new CImageObject(CRect(8, 8, 12, 12)));
		parent.AddChildLast(new CImageObject(CRect(50, 50, 60, 60)));
		EXPECT_EQ(16 + 4, leaf.ChildrenOverlap(parent)) << "a leaf's rectangle against the other's children";
		EXPECT_EQ(16 + 4, parent.ChildrenOverlap(leaf));
		CImageObject other;
		other.AddChildLast(new CImageObject(CRect(55, 0, 56, 100)));
		other.AddChildLast(new CImageObject(CRect(2, 2, 9, 9)));
		EXPECT_EQ(4 + 1 + 10, parent.ChildrenOverlap(other));
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { leaf.RegionAreaInRect(CRect(0, 0, 1, 1)); }));
		leaf.Region.AddRect(CRect(0, 0, 10, 10));
		EXPECT_EQ(4, leaf.RegionAreaInRect(CRect(8, 8, 20, 20)));
		EXPECT_EQ(16 + 4, leaf.RegionOverlap(parent));
	});
}

} // namespace

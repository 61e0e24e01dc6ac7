#include "../Core/DATestSupport.h"
#include <ZREmbed/DA/Structure/BlockRegionFormer.h>

#include <gtest/gtest.h>

#include <vector>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;

CDocumentObject* addBlock(CImageObject& root, int kind, const CRect& rect, uint32_t flags)
{
	CDocumentObject* block = new CDocumentObject(kind);
	block->SetRect(rect);
	block->KindFlags = flags;
	block->LineHeight = 30;
	block->LinePitch = 40;
	root.AddChildLast(block);
	return block;
}

std::vector<CRect> rectsOf(const CRectRegion& region)
{
	return std::vector<CRect>(region.GetPtr(), region.GetPtr() + region.Size());
}

CRectRegion regionOf(std::initializer_list<CRect> rects)
{
	CRectRegion region;
	for (const CRect& r : rects) {
		region.Rects().Add(r);
	}
	return region;
}

} // namespace

TEST(StructureBlockRegions, ParagraphWithoutObstaclesIsItsContentBounds)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject root;
		CImageObject setAside;
		CDocumentObject* paragraph = addBlock(root, 1, CRect(100, 100, 900, 400), IOF_Paragraph);
		paragraph->AddChildLast(new CImageObject(CRect(100, 100, 900, 130), IOF_HorzLine));
		paragraph->AddChildLast(new CImageObject(CRect(100, 140, 600, 170), IOF_HorzLine));
		paragraph->AddChildLast(new CImageObject(CRect(150, 180, 900, 210), IOF_HorzLine));
		CBlockRegionFormer former(&root, &setAside, nullptr);
		former.Form();
		EXPECT_EQ(std::vector<CRect>{CRect(100, 100, 900, 210)}, rectsOf(paragraph->Region));
	});
}

TEST(StructureBlockRegions, CoveredBlocksAreDiscarded)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject root;
		CImageObject setAside;
		CDocumentObject* paragraph = addBlock(root, 1, CRect(100, 100, 900, 400), IOF_Paragraph);
		paragraph->AddChildLast(new CImageObject(CRect(100, 100, 900, 400), IOF_HorzLine));
		CDocumentObject* inside = addBlock(root, 2, CRect(200, 200, 300, 230), IOF_Word);
		CBlockRegionFormer former(&root, &setAside, nullptr);
		former.Form();
		EXPECT_EQ(1, root.CountChildren(AllKinds));
		EXPECT_EQ(inside, former.Discarded().GetFirstChild());
	});
}

TEST(StructureBlockRegions, SmallPicturesAreDiscarded)
{
	DATest::RunInAnalysis(Resolution, [&] {
		// Resolution / 10 = 30 pixels: a picture exactly that tall and wide stays.
		const struct {
			int size;
			int kept;
		} cases[] = {{30, 1}, {29, 0}};
		for (const auto& c : cases) {
			CImageObject root;
			CImageObject setAside;
			addBlock(root, 3, CRect(500, 500, 500 + c.size, 500 + c.size), IOF_Picture);
			CBlockRegionFormer former(&root, &setAside, nullptr);
			former.Form();
			EXPECT_EQ(c.kept, root.CountChildren(AllKinds)) << c.size;
		}
	});
}

TEST(StructureBlockRegions, ConnectBands)
{
	struct Case {
		const char* what;
		CRectRegion region;
		std::vector<CRect> expected;
	};
	const Case cases[] = {
		{"one-row band widened",
		 regionOf({CRect(0, 0, 10, 1), CRect(20, 1, 30, 5)}),
		 {CRect(0, 0, 30, 1), CRect(20, 1, 30, 5)}},
		{"taller band gives a connector row",
		 regionOf({CRect(0, 0, 10, 4), CRect(20, 4, 30, 8)}),
		 {CRect(0, 0, 10, 3), CRect(0, 3, 30, 4), CRect(20, 4, 30, 8)}},
		{"to the left",
		 regionOf({CRect(20, 0, 30, 4), CRect(0, 4, 10, 8)}),
		 {CRect(20, 0, 30, 3), CRect(0, 3, 30, 4), CRect(0, 4, 10, 8)}},
		{"equal bands merge", regionOf({CRect(0, 0, 10, 4), CRect(0, 4, 10, 8)}), {CRect(0, 0, 10, 8)}},
		// Dark areas taken as they come may leave a vertical gap; it is bridged,
		// not an error.
		{"gap between bands", regionOf({CRect(0, 0, 10, 4), CRect(0, 6, 10, 9)}), {CRect(0, 0, 10, 9)}},
	};
	for (const Case& c : cases) {
		CRectRegion region = c.region;
		CBlockRegionFormer::ConnectBands(region);
		EXPECT_EQ(c.expected, rectsOf(region)) << c.what;
	}
}

TEST(StructureBlockRegions, SetAsideObjectInTheLeftBayStopsTheEdge)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject root;
		CImageObject setAside;
		CDocumentObject* paragraph = addBlock(root, 1, CRect(100, 100, 900, 400), IOF_Paragraph);
		paragraph->AddChildLast(new CImageObject(CRect(100, 100, 900, 130), IOF_HorzLine));
		paragraph->AddChildLast(new CImageObject(CRect(300, 140, 900, 170), IOF_HorzLine));
		paragraph->AddChildLast(new CImageObject(CRect(100, 180, 900, 210), IOF_HorzLine));
		// A picture part reaching from the margin into the indent of the second line.
		setAside.AddChildLast(new CImageObject(CRect(50, 140, 200, 170), IOF_Picture));
		CBlockRegionFormer former(&root, &setAside, nullptr);
		former.Form();
		// The corridor keeps resolution / 8 clear to the right of the object.
		const int clear = 200 + Resolution / 8;
		EXPECT_EQ(
			(std::vector<CRect>{CRect(100, 100, 900, 140), CRect(clear, 140, 900, 170), CRect(100, 170, 900, 210)}),
			rectsOf(paragraph->Region));
		EXPECT_EQ(1, setAside.CountChildren(AllKinds));
	});
}

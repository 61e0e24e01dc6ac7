#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Structure/AfterAllMerger.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;

CDocumentObject* addBlock(CImageObject& parent, int kind, const CRect& rect, int lineHeight, int linePitch,
						  uint32_t flags = 0)
{
	CDocumentObject* block = new CDocumentObject(kind);
	block->SetRect(rect);
	block->LineHeight = lineHeight;
	block->LinePitch = linePitch;
	const uint32_t kindBits[] = {IOF_Paragraph, IOF_Paragraph, IOF_Word, IOF_Picture, IOF_Frame, 0, 0};
	block->KindFlags = kindBits[kind] | flags;
	parent.AddChildLast(block);
	return block;
}

// Page -> one half -> one band; the band's first child is a chain container.
struct THierarchy {
	CDocumentObject root{0};
	CDocumentObject* band;
	CDocumentObject* chain;

	THierarchy()
	{
		CDocumentObject* half = addBlock(root, 0, CRect(0, 0, 1000, 1000), 0, 0);
		band = addBlock(*half, 0, CRect(0, 0, 1000, 1000), 0, 0);
		chain = addBlock(*band, 0, CRect(0, 0, 1000, 1000), 0, 0);
	}
};

} // namespace

TEST(StructureAfterAllMerger, ShouldMergeThresholds)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject root;
		CAfterAllMerger merger(&root, nullptr);
		struct Case {
			int gap;
			bool expected;
		};
		// Blocks 700 wide with a small line height: only the 1/35 width rule can
		// merge them.
		const Case cases[] = {{20, false}, {19, true}, {-5, true}};
		for (const Case& c : cases) {
			CDocumentObject a(1);
			a.SetRect(CRect(100, 100, 800, 300));
			a.LineHeight = 10;
			CDocumentObject b(1);
			b.SetRect(CRect(100, 300 + c.gap, 800, 500));
			b.LineHeight = 10;
			EXPECT_EQ(c.expected, merger.ShouldMerge(&a, &b, false)) << c.gap;
		}
		EXPECT_INTERNAL_ERROR(CAfterAllMerger(nullptr, nullptr));
	});
}

TEST(StructureAfterAllMerger, MergesChainsAndDropsSeparators)
{
	DATest::RunInAnalysis(Resolution, [&] {
		{
			THierarchy page;
			addBlock(*page.chain, 2, CRect(100, 100, 800, 130), 30, 0);
			addBlock(*page.chain, 2, CRect(100, 150, 800, 180), 30, 0);
			CAfterAllMerger(&page.root, nullptr).Run();
			ASSERT_EQ(1, page.chain->CountChildren(AllKinds));
			const CDocumentObject* paragraph = page.chain->GetFirstChild()->GetConstDocumentObject();
			EXPECT_EQ(1, paragraph->Kind);
			EXPECT_EQ(IOF_Paragraph, paragraph->KindFlags);
			EXPECT_EQ(30, paragraph->LineHeight);
			EXPECT_EQ(0, paragraph->LinePitch);
			EXPECT_EQ(CRect(100, 100, 800, 180), paragraph->Rect());
			EXPECT_EQ(2, paragraph->CountChildren(AllKinds));
		}
		{
			THierarchy page;
			addBlock(*page.chain, 1, CRect(100, 100, 800, 300), 30, 40);
			addBlock(*page.chain, 6, CRect(100, 315, 800, 317), 2, 0, IOF_HorzSeparator);
			addBlock(*page.chain, 1, CRect(100, 340, 800, 600), 30, 40);
			CAfterAllMerger(&page.root, nullptr).Run();
			ASSERT_EQ(1, page.chain->CountChildren(AllKinds));
			EXPECT_EQ(CRect(100, 100, 800, 600), page.chain->GetFirstChild()->Rect());
		}
		{
			THierarchy page;
			addBlock(*page.chain, 2, CRect(100, 100, 800, 130), 30, 0);
			addBlock(*page.chain, 2, CRect(100, 150, 800, 180), 30, 0, IOF_Inverted);
			CAfterAllMerger(&page.root, nullptr).Run();
			EXPECT_EQ(2, page.chain->CountChildren(AllKinds));
		}
	});
}

TEST(StructureAfterAllMerger, PicturesKeepBlocksApart)
{
	DATest::RunInAnalysis(Resolution, [&] {
		const struct {
			int pictureSize;
			int expectedBlocks;
		} cases[] = {{60, 2}, {20, 1}};
		for (const auto& c : cases) {
			THierarchy page;
			addBlock(*page.chain, 1, CRect(100, 100, 800, 300), 30, 40);
			addBlock(*page.chain, 1, CRect(100, 330, 800, 600), 30, 40);
			CImageObject letters;
			letters.AddChildLast(
				new CImageObject(CRect(400, 290, 400 + c.pictureSize, 290 + c.pictureSize), IOF_Picture));
			CAfterAllMerger(&page.root, &letters).Run();
			EXPECT_EQ(c.expectedBlocks, page.chain->CountChildren(AllKinds)) << c.pictureSize;
		}
	});
}

TEST(StructureAfterAllMerger, RemovesBlocksInsideOthers)
{
	DATest::RunInAnalysis(Resolution, [&] {
		THierarchy page;
		// No chain here: an empty container would enclose every block.
		delete page.chain;
		CDocumentObject* outer = addBlock(*page.band, 1, CRect(100, 100, 800, 600), 30, 40);
		outer->AddChildLast(new CImageObject(CRect(150, 190, 700, 240), IOF_HorzLine));
		CDocumentObject* inner = addBlock(*page.band, 2, CRect(200, 200, 300, 230), 30, 0);
		CDocumentObject* apart = addBlock(*page.band, 2, CRect(200, 400, 300, 430), 30, 0);
		page.band->SortChildrenByPosition();
		CAfterAllMerger(&page.root, nullptr).Run();
		EXPECT_EQ(outer, page.band->GetFirstChild());
		bool innerLeft = false;
		bool apartLeft = false;
		for (const CImageObject* c = page.band->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			innerLeft = innerLeft || c == inner;
			apartLeft = apartLeft || c == apart;
		}
		EXPECT_FALSE(innerLeft);
		EXPECT_TRUE(apartLeft);
	});
}

#include "../Core/DATestSupport.h"
#include <ZREmbed/DA/Structure/ColumnBuilder.h>
#include <ZREmbed/DA/Structure/ReadingOrder.h>

#include <ZREmbed/DA/Layout/Graph.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;

CDocumentObject* addBlock(CImageObject& parent, const CRect& rect, int lineHeight, int linePitch)
{
	CDocumentObject* block = new CDocumentObject(1);
	block->SetRect(rect);
	block->KindFlags = IOF_Paragraph;
	block->LineHeight = lineHeight;
	block->LinePitch = linePitch;
	parent.AddChildLast(block);
	return block;
}

// `lower` lies below `upper`.
void linkVertically(CDocumentObject* upper, CDocumentObject* lower)
{
	CGraphLink* link = new CGraphLink(&upper->GraphNode(), &lower->GraphNode());
	link->SetDirectionAt(&upper->GraphNode(), ND_Below);
	link->SetDirectionAt(&lower->GraphNode(), ND_Above);
}

int kindOf(const CImageObject* object)
{
	return object->GetConstDocumentObject()->Kind;
}

} // namespace

TEST(StructureColumnBuilder, WideSpreadSplitsIntoHalves)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CColumnBuilderParams params;
		struct Case {
			const char* what;
			CRect left, right;
			int halves;
		};
		const Case cases[] = {
			{"landscape spread", CRect(100, 100, 1100, 1500), CRect(1300, 100, 2300, 1500), 2},
			{"portrait page", CRect(100, 100, 1100, 2500), CRect(1300, 100, 2300, 2500), 1},
			{"gutter off centre", CRect(100, 100, 1500, 1500), CRect(1700, 100, 2300, 1500), 1},
		};
		for (const Case& c : cases) {
			CDocumentObject page(0);
			CDocumentObject* left = addBlock(page, c.left, 30, 40);
			CDocumentObject* right = addBlock(page, c.right, 30, 40);
			CColumnBuilder builder(&params, &page);
			builder.Build();
			ASSERT_EQ(c.halves, page.CountChildren(AllKinds)) << c.what;
			if (c.halves == 2) {
				EXPECT_EQ(page.GetFirstChild(), left->GetParentObject()->GetParentObject());
				EXPECT_EQ(page.GetLastChild(), right->GetParentObject()->GetParentObject());
			}
			builder.Flatten();
			EXPECT_EQ(left, page.GetFirstChild()) << c.what;
			EXPECT_EQ(right, page.GetLastChild()) << c.what;
		}
	});
}

TEST(StructureColumnBuilder, BandsAndChains)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CColumnBuilderParams params;
		CDocumentObject page(0);
		// a and b continue one another; c lies far below, past a wide empty run.
		CDocumentObject* a = addBlock(page, CRect(200, 200, 1000, 600), 48, 60);
		CDocumentObject* b = addBlock(page, CRect(200, 670, 1000, 1000), 48, 60);
		CDocumentObject* c = addBlock(page, CRect(200, 1600, 1000, 2000), 48, 60);
		linkVertically(a, b);
		linkVertically(b, c);
		CColumnBuilder builder(&params, &page);
		builder.Build();
		ASSERT_EQ(1, page.CountChildren(AllKinds));
		const CImageObject* half = page.GetFirstChild();
		ASSERT_EQ(2, half->CountChildren(AllKinds));
		const CImageObject* firstBand = half->GetFirstChild();
		ASSERT_EQ(1, firstBand->CountChildren(AllKinds));
		const CImageObject* chain = firstBand->GetFirstChild();
		EXPECT_EQ(0, kindOf(chain));
		EXPECT_EQ(a, chain->GetFirstChild());
		EXPECT_EQ(b, chain->GetLastChild());
		EXPECT_EQ(c, half->GetLastChild()->GetFirstChild());
		// The link from b to c crossed the band boundary and is gone.
		EXPECT_EQ(nullptr, CGraphLink::FirstOf(&c->GraphNode()));

		builder.Flatten();
		ASSERT_EQ(3, page.CountChildren(AllKinds));
		EXPECT_EQ(a, page.GetFirstChild());
		EXPECT_EQ(c, page.GetLastChild());
	});
}

TEST(StructureColumnBuilder, DifferentLineHeightsDoNotChain)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CColumnBuilderParams params;
		CDocumentObject page(0);
		CDocumentObject* a = addBlock(page, CRect(200, 200, 1000, 600), 48, 60);
		// Narrower and with a line height of more than twice a's: sizes are compared
		// and differ too much.
		CDocumentObject* b = addBlock(page, CRect(200, 640, 500, 1000), 110, 140);
		linkVertically(a, b);
		CColumnBuilder builder(&params, &page);
		builder.Build();
		const CImageObject* band = page.GetFirstChild()->GetFirstChild();
		EXPECT_EQ(a, band->GetFirstChild());
		EXPECT_EQ(b, band->GetLastChild());
	});
}

TEST(StructureColumnBuilder, SmallOverlapsDisappearIntoTextBlocks)
{
	const struct {
		int kind;
		CRect expected;
	} cases[] = {{2, CRect(200, 190, 1000, 600)}, {1, CRect(200, 200, 1000, 600)}};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CDocumentObject band(0);
			CDocumentObject* text = addBlock(band, CRect(200, 200, 1000, 600), 48, 60);
			text->Kind = c.kind;
			// A dot reaching above the block's top.
			addBlock(band, CRect(500, 190, 510, 210), 20, 0)->Kind = 6;
			CColumnBuilder::LinkOverlappingChildren(&band);
			CColumnBuilder::AbsorbSmallOverlaps(&band);
			EXPECT_EQ(1, band.CountChildren(AllKinds)) << c.kind;
			EXPECT_EQ(c.expected, text->Rect()) << c.kind;
		});
	}
}

TEST(StructureColumnBuilder, TwoColumnPageReadsColumnByColumn)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CColumnBuilderParams params;
		CDocumentObject page(0);
		// A page taller than wide (no spread): two columns of two paragraphs each, the rows at the same heights.
		CDocumentObject* a = addBlock(page, CRect(200, 200, 1100, 1000), 30, 40);
		CDocumentObject* b = addBlock(page, CRect(1300, 200, 2200, 1000), 30, 40);
		CDocumentObject* c = addBlock(page, CRect(200, 1020, 1100, 2700), 30, 40);
		CDocumentObject* d = addBlock(page, CRect(1300, 1020, 2200, 2700), 30, 40);
		linkVertically(a, c);
		linkVertically(b, d);
		CColumnBuilder builder(&params, &page);
		builder.Build();
		CImageObject separators;
		CReadingOrderSorter(&separators).Sort(&page);
		builder.Flatten();
		const CDocumentObject* expected[] = {a, c, b, d};
		const CImageObject* block = page.GetFirstChild();
		for (const CDocumentObject* e : expected) {
			ASSERT_NE(nullptr, block);
			EXPECT_EQ(e, block);
			block = block->GetNextSibling();
		}
	});
}

TEST(StructureColumnBuilder, RulesMeetingVerticalRulesAreBlocked)
{
	const struct {
		const char* what;
		uint32_t verticalFlags;
		bool blocked;
	} cases[] = {
		{"solid vertical rule", IOF_VertSeparator, true},
		{"rule running through text", IOF_VertSeparator | IOF_CrossesText, false},
		{"no vertical rule", 0, false},
	};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CColumnBuilderParams params;
			CDocumentObject band(0);
			CDocumentObject* vertical = addBlock(band, CRect(898, 300, 901, 800), 0, 0);
			vertical->Kind = 6;
			vertical->KindFlags = c.verticalFlags;
			CDocumentObject* rule = addBlock(band, CRect(100, 500, 900, 503), 3, 0);
			rule->Kind = 6;
			rule->KindFlags = IOF_HorzSeparator;
			CColumnBuilder builder(&params, &band);
			EXPECT_EQ(c.blocked, builder.IsBlockedBySeparator(rule)) << c.what;
			// Only horizontal rules are ever blocked.
			EXPECT_FALSE(builder.IsBlockedBySeparator(vertical)) << c.what;
		});
	}
}

TEST(StructureColumnBuilder, BlocksSplitAtWhiteChannels)
{
	DATest::RunInAnalysis(Resolution, [&] {
		struct Case {
			const char* what;
			CRect channel;
			uint32_t channelFlags;
			// Lines of the block's right column reach into the channel.
			bool straddling;
			int blocks;
		};
		const Case cases[] = {
			{"channel through the whole block", CRect(1080, 190, 1120, 1010), IOF_VertWhiteSeparator, false, 2},
			{"channel short of the block's end", CRect(1080, 190, 1120, 700), IOF_VertWhiteSeparator, false, 1},
			{"a line reaches across", CRect(1080, 190, 1120, 1010), IOF_VertWhiteSeparator, true, 1},
			{"a black rule is no channel", CRect(1080, 190, 1120, 1010), IOF_VertSeparator, false, 1},
		};
		for (const Case& c : cases) {
			CDocumentObject page(0);
			CDocumentObject* block = addBlock(page, CRect(200, 200, 2000, 1000), 40, 60);
			CImageObject* left[2] = {new CImageObject(CRect(200, 200, 1000, 240), IOF_HorzLine),
									 new CImageObject(CRect(200, 960, 1000, 1000), IOF_HorzLine)};
			CImageObject* right[2] = {new CImageObject(CRect(c.straddling ? 1090 : 1200, 200, 2000, 240), IOF_HorzLine),
									  new CImageObject(CRect(1200, 960, 2000, 1000), IOF_HorzLine)};
			for (CImageObject* line : {left[0], right[0], left[1], right[1]}) {
				block->AddChildLast(line);
			}
			// A column container over the block: the split descends into it.
			CDocumentObject* column = CColumnBuilder::NewColumnContainer();
			page.AddChildLast(column);
			column->AddChild(block);
			CImageObject separators;
			separators.AddChildLast(new CImageObject(c.channel, c.channelFlags));

			SplitBlocksAtSeparators(&page, separators);
			ASSERT_EQ(c.blocks, column->CountChildren(AllKinds)) << c.what;
			EXPECT_EQ(block, column->GetFirstChild()) << c.what;
			if (c.blocks == 2) {
				const CDocumentObject* second = column->GetLastChild()->GetConstDocumentObject();
				ASSERT_NE(nullptr, second) << c.what;
				EXPECT_EQ(CRect(200, 200, 1000, 1000), block->Rect()) << c.what;
				EXPECT_EQ(CRect(1200, 200, 2000, 1000), second->Rect()) << c.what;
				EXPECT_EQ(1, second->Kind) << c.what;
				EXPECT_EQ(40, second->LineHeight) << c.what;
				EXPECT_EQ(right[0], second->GetFirstChild()) << c.what;
				EXPECT_EQ(left[1], block->GetLastChild()) << c.what;
			} else {
				EXPECT_EQ(4, block->CountChildren(AllKinds)) << c.what;
			}
		}
	});
}

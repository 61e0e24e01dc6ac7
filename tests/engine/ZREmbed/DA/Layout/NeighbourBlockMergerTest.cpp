#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/NeighbourBlockMerger.h>
#include <ZREmbed/DA/Layout/NeighbourFinder.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LayoutTest::Add;

namespace {

const int Dpi = 200; // targets wider than 200 and taller than 50, candidates at most 200 wide

// A paragraph block of `lines` lines 20 high at a pitch of 30, starting at (left, top + shift).
CDocumentObject* paragraphBlock(CDocumentObject* root, int left, int right, int lines, int shift)
{
	CDocumentObject* block = new CDocumentObject(DOK_Paragraph);
	block->KindFlags = IOF_Paragraph;
	for (int i = 0; i < lines; i++) {
		Add(block, CRect(left, 100 + shift + 30 * i, right, 120 + shift + 30 * i), IOF_Word | IOF_HorzLine);
	}
	block->SetRect(block->ChildrenBoundingRect(AllKinds));
	root->AddChild(block);
	block->LineHeight = 20;
	block->LinePitch = 30;
	return block;
}

} // namespace

TEST(NeighbourBlockMerger, NarrowBlockContinuingTheLinesJoinsItsNeighbour)
{
	struct TCase {
		const char* Name;
		int Shift;
		int CandidateRight;
		bool Merged;
	};
	const TCase cases[] = {
		{"lines at the same heights", 0, 470, true},
		{"lines between the target's lines", 15, 470, false},
		{"exactly half as wide as the target", 0, 570, false},
	};
	for (const TCase& c : cases) {
		DATest::RunInAnalysis(Dpi, [&] {
			CDocumentObject root(DOK_Container);
			CDocumentObject* target = paragraphBlock(&root, 100, 400, 10, 0);
			CDocumentObject* candidate = paragraphBlock(&root, 420, c.CandidateRight, 10, c.Shift);
			CGraphLink* link = new CGraphLink(NodeOf(target), NodeOf(candidate));
			link->SetDirectionAt(NodeOf(target), ND_Right);
			link->SetDirectionAt(NodeOf(candidate), ND_Left);
			const CNeighbourBlockMergerParams params;
			CNeighbourBlockMerger merger(CRect(0, 0, 1000, 1000), &params);
			merger.Run(&root);
			EXPECT_EQ(LayoutTest::ChildCount(root), c.Merged ? 1 : 2) << c.Name;
			EXPECT_EQ(target->right, c.Merged ? c.CandidateRight : 400) << c.Name;
		});
	}
}

TEST(NeighbourBlockMerger, LinesAlignWithFewMisses)
{
	DATest::RunInAnalysis(Dpi, [] {
		CDocumentObject root(DOK_Container);
		CDocumentObject* target = paragraphBlock(&root, 100, 400, 16, 0);
		// Eight candidate lines tolerate one miss; one shifted line is that miss, two are too many.
		for (int shifted : {1, 2}) {
			CDocumentObject* candidate = paragraphBlock(&root, 420, 470, 8, 0);
			CImageObject* line = candidate->GetFirstChild();
			for (int i = 0; i < shifted; i++, line = line->GetNextSibling()) {
				line->top += 15;
				line->bottom += 15;
			}
			const CNeighbourBlockMergerParams params;
			CNeighbourBlockMerger merger(CRect(0, 0, 1000, 1000), &params);
			EXPECT_EQ(merger.AreLinesAligned(candidate, target), shifted == 1) << shifted;
			delete candidate;
		}
	});
}

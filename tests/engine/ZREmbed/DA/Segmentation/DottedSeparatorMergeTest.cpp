#include <ZREmbed/DA/Segmentation/DottedSeparatorMerge.h>

#include "SegmentationTestSupport.h"

#include <ZREmbed/DA/Layout/Graph.h>

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::CRect;

namespace {

const int Rows = 5;

CDocumentObject* textBlock(CDocumentObject* page, int left, int right)
{
	CDocumentObject* block = new CDocumentObject(DOK_Paragraph);
	block->KindFlags = IOF_Paragraph;
	for (int row = 0; row < Rows; row++) {
		block->AddChildLast(Box(left, 100 + 40 * row, right, 120 + 40 * row, IOF_Word));
	}
	block->SetRect(CRect(left, 100, right, 100 + 40 * (Rows - 1) + 20));
	block->LineHeight = 20;
	page->AddChildLast(block);
	return block;
}

void link(CDocumentObject* from, CDocumentObject* to, TNeighbourDirection where)
{
	CGraphLink* l = new CGraphLink(&from->GraphNode(), &to->GraphNode());
	l->SetDirectionAt(&from->GraphNode(), where);
	l->SetDirectionAt(&to->GraphNode(), where == ND_Left ? ND_Right : ND_Left);
}

// Two blocks with a column of dots between them, `dotsPerRow` dots in every row.
int mergedChildren(int dotsPerRow)
{
	CDocumentObject page(DOK_Container);
	CDocumentObject* left = textBlock(&page, 100, 400);
	CDocumentObject* separator = new CDocumentObject(DOK_Other);
	separator->KindFlags = IOF_VertSeparator | IOF_SeparatorMark;
	for (int row = 0; row < Rows; row++) {
		for (int d = 0; d < dotsPerRow; d++) {
			separator->AddChildLast(
				Box(430 + 12 * d, 105 + 40 * row, 436 + 12 * d, 111 + 40 * row, IOF_LetterClass8000));
		}
	}
	separator->SetRect(separator->ChildrenBoundingRect(AllKinds));
	page.AddChildLast(separator);
	CDocumentObject* right = textBlock(&page, 500, 900);
	link(separator, left, ND_Left);
	link(separator, right, ND_Right);
	MergeAcrossDottedSeparators(&page);
	return page.ChildCount();
}

} // namespace

TEST(DottedSeparatorMergeTest, PairsOfDotsOnTheRowsJoinTheBlocks)
{
	RunInAnalysis(300, [] {
		EXPECT_EQ(mergedChildren(2), 1); // separator and left block merged into the right block
		EXPECT_EQ(mergedChildren(3), 3); // three dots per row do not pair
	});
}

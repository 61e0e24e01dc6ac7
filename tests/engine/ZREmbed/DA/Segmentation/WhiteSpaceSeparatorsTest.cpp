#include <ZREmbed/DA/Segmentation/WhiteSpaceSeparators.h>

#include "SegmentationTestSupport.h"

#include <algorithm>
#include <memory>

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::CRect;

namespace {

const int Dpi = 300;

// A block of words in two columns (x 100-1000 and 1150-2050), twenty rows 30 tall and 50 apart.
void fillTwoColumns(CRXYCBlock& block)
{
	AddTextLines(&block.Words, 100, 1000, 100, 20, 30, 50, 100, 20, IOF_Word | IOF_LetterClass80 | IOF_LetterClass100,
				 37);
	AddTextLines(&block.Words, 1150, 2050, 100, 20, 30, 50, 100, 20, IOF_Word | IOF_LetterClass80 | IOF_LetterClass100,
				 37);
	block.Words.SortChildrenByPosition();
	block.Words.SetRect(block.Words.ChildrenBoundingRect(AllKinds));
	block.ComputeTextHeight(0);
	block.ComputeLineGap(0);
	block.ComputeHorzGapThreshold(0);
}

} // namespace

TEST(WhiteSpaceSeparatorsTest, ChannelBetweenTwoColumns)
{
	RunInAnalysis(Dpi, [] {
		CRXYCBlock block(CRect(0, 0, 2200, 1200));
		fillTwoColumns(block);
		// Every channel lies in the gap between the columns (the ragged right edge of the first column makes
		// several, joined where they meet), and one runs the whole height of the text.
		std::unique_ptr<CImageObject> result(CWhiteSpaceSeparatorExtractor(&block, false, false).Extract());
		ASSERT_TRUE(result->HasChildren());
		int tallest = 0;
		for (const CImageObject* c = result->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			EXPECT_EQ(c->KindFlags, static_cast<uint32_t>(IOF_VertWhiteSeparator));
			EXPECT_GE(c->left, 900);
			EXPECT_LE(c->right, 1200);
			tallest = std::max(tallest, c->Height());
		}
		EXPECT_GT(tallest, 900);

		// With a horizontal rule across both columns, the channel is interrupted.
		block.Objects.AddChildLast(Box(100, 590, 2050, 596, IOF_HorzSeparator));
		std::unique_ptr<CImageObject> cut(CWhiteSpaceSeparatorExtractor(&block, true, false).Extract());
		for (const CImageObject* c = cut->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			EXPECT_FALSE(c->top < 590 && 596 < c->bottom);
		}
	});
}

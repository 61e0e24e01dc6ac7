#include <ZREmbed/DA/Segmentation/SingleColumnDetector.h>

#include "SegmentationTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::CRect;

namespace {

const int Dpi = 300;

// A block of words in two columns (x 100-1000 and 1150-2050), twenty rows 30 tall and 50 apart.
void fillTwoColumns(CRXYCBlock& block)
{
	AddTextLines(&block.Words, 100, 1000, 100, 20, 30, 50, 100, 20, IOF_Word | IOF_LetterClass80, 37);
	AddTextLines(&block.Words, 1150, 2050, 100, 20, 30, 50, 100, 20, IOF_Word | IOF_LetterClass80, 37);
	block.Words.SortChildrenByPosition();
	block.Words.SetRect(block.Words.ChildrenBoundingRect(AllKinds));
	block.ComputeTextHeight(0);
	block.ComputeLineGap(0);
	block.ComputeHorzGapThreshold(0);
}

} // namespace

TEST(SingleColumnDetectorTest, SingleColumnVerdict)
{
	RunInAnalysis(Dpi, [] {
		// Twenty wide lines: a = 0 against the covered height.
		CRXYCBlock single(CRect(0, 0, 1200, 1200));
		for (int row = 0; row < 20; row++) {
			single.Words.AddChildLast(Box(100, 100 + 50 * row, 1000, 130 + 50 * row, IOF_Word | IOF_HorzLine));
		}
		single.Words.SetRect(single.Words.ChildrenBoundingRect(AllKinds));
		single.ComputeTextHeight(0);
		EXPECT_TRUE(CSingleColumnDetector(&single, Dpi).Detect());

		// Two columns with a rule between them as tall as the text.
		CRXYCBlock columns(CRect(0, 0, 2200, 1200));
		fillTwoColumns(columns);
		columns.Objects.AddChildLast(Box(1073, 100, 1077, 1100, IOF_VertSeparator));
		EXPECT_FALSE(CSingleColumnDetector(&columns, Dpi).Detect());
	});
}

TEST(SingleColumnDetectorTest, SeparatorGroupsJoinWithinAQuarterInch)
{
	RunInAnalysis(Dpi, [] {
		const struct {
			int secondLeft;
			int secondTop;
			int expected;
		} cases[] = {
			{1079, 100, 2}, // exactly resolution / 4 from the first: apart
			{1078, 100, 1}, // one pixel closer: one group
			{1078, 500, 2}, // touching only at the end (tolerance 0): apart
		};
		for (const auto& c : cases) {
			CImageObject rules;
			rules.AddChildLast(Box(1000, 100, 1004, 500, IOF_VertSeparator));
			rules.AddChildLast(Box(c.secondLeft, c.secondTop, c.secondLeft + 4, c.secondTop + 400, IOF_VertSeparator));
			CSeparatorGroupBuilder(&rules, 0).Build();
			EXPECT_EQ(rules.ChildCount(), c.expected) << c.secondLeft << " " << c.secondTop;
		}
	});
}

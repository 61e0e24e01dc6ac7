#include <ZREmbed/DA/Segmentation/RXYCConnect.h>
#include <ZREmbed/DA/Segmentation/SkewCorrection.h>

#include "SegmentationTestSupport.h"

#include <memory>

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::CRect;
using ZObj::rational;

namespace {

const int Dpi = 300;

int leafCount(CRXYCBlock* root)
{
	int n = 0;
	for (CRXYCBlock* leaf = CRXYCBlock::FirstLeafOf(root); leaf != nullptr; leaf = CRXYCBlock::NextLeafOf(leaf, root)) {
		n++;
	}
	return n;
}

struct CPage {
	CImageObject separators;
	CImageObject letters;
	CImageObject vertical;
	CImageObject target;
	CRXYCParams params;
	CRXYCContext context;

	CRXYCBlock* Cut(const CRect& area, bool whiteSpace = false, bool skew = false, bool withVertical = false)
	{
		params.SetDefaultXYCutParams();
		params.RunWhiteSpaceSeparators = whiteSpace;
		params.RunSkewCorrection = skew;
		letters.SortChildrenByPosition();
		separators.SortChildrenByPosition();
		vertical.SortChildrenByLeft();
		BuildRXYCBlocks(context, TRXYCSource{&separators, &letters, &vertical, nullptr}, &target, &params, area,
						withVertical);
		ProcessRXYCLeaves(context);
		return GetRXYCRoot(context);
	}
};

} // namespace

TEST(RXYCTest, BlockStatisticsOfWords)
{
	RunInAnalysis(Dpi, [] {
		// Without words every measurement takes its default.
		CRXYCBlock empty(CRect(0, 0, 1000, 1000));
		EXPECT_EQ(empty.ComputeTextHeight(12), 12);
		empty.ComputeLineGap(7);
		EXPECT_EQ(empty.LineGap, 7);
		empty.ComputeHorzGapThreshold(20);
		EXPECT_EQ(empty.HorzGapThreshold, std::max({(7 + 12) / 2, 17 * 7 / 16, 20}));

		// Width-weighted height: a 100-wide word 30 tall and a 300-wide word 10 tall give ceil(6000 / 400).
		CRXYCBlock block(CRect(0, 0, 1000, 1000));
		block.Words.AddChildLast(Box(0, 0, 100, 30, IOF_Word));
		block.Words.AddChildLast(Box(200, 0, 500, 10, IOF_Word));
		block.Words.AddChildLast(Box(600, 0, 900, 900, IOF_Picture)); // not a word: not measured
		EXPECT_EQ(block.ComputeTextHeight(0), 15);

		// Ten lines 30 tall, 20 apart: the line gap comes from the gap histogram's first hill.
		CRXYCBlock lines(CRect(0, 0, 1200, 600));
		AddTextLines(&lines.Words, 0, 1200, 0, 10, 30, 50, 100, 30);
		lines.ComputeTextHeight(0);
		lines.ComputeLineGap(0);
		EXPECT_EQ(lines.TextHeight, 30);
		EXPECT_EQ(lines.LineGap, 20 * 14 / 10); // the gap's centre of mass, times 1.4
		// Gaps of 30 between words: the peak's extent leads to min(30 * 13 / 10 ... ) = 39.
		lines.ComputeHorzGapThreshold(0);
		EXPECT_EQ(lines.HorzGapThreshold, 39);

		// The narrowest vertical white separator raises the threshold only when narrower than 4 text heights.
		const int before = lines.HorzGapThreshold;
		lines.Objects.AddChildLast(Box(0, 0, 4 * 30, 600, IOF_VertWhiteSeparator));
		lines.ApplyWhiteSeparatorWidth();
		EXPECT_EQ(lines.HorzGapThreshold, before);
		lines.Objects.AddChildLast(Box(0, 0, 80, 600, IOF_VertWhiteSeparator));
		lines.ApplyWhiteSeparatorWidth();
		EXPECT_EQ(lines.HorzGapThreshold, std::max(before, std::min(45, 60)));
	});
}

TEST(RXYCTest, SplitsShareOutWordsAndSeparators)
{
	RunInAnalysis(Dpi, [] {
		const TInsideShare share{8, 10};
		// A horizontal cut whose lower side holds no word: only the upper part is attached, and it is final.
		CRXYCBlock upperOnly(CRect(0, 0, 1000, 1000));
		upperOnly.Words.AddChildLast(Box(100, 100, 300, 140, IOF_Word));
		upperOnly.CutDirection = XYCD_Horizontal;
		upperOnly.CutPosition = 500;
		EXPECT_TRUE(upperOnly.SplitAtCut(share));
		ASSERT_EQ(upperOnly.ChildCount(), 1);
		EXPECT_EQ(upperOnly.FirstSubBlock()->Final, 1);
		EXPECT_EQ(upperOnly.FirstSubBlock()->bottom, 140 + Dpi / 10); // narrowed to its words

		// A vertical cut: a word with at least a fifth on each side stays in the parent; a horizontal rule
		// reaching more than r / 5 into both parts is cloned into both and stays too.
		CRXYCBlock columns(CRect(0, 0, 1000, 1000));
		columns.Words.AddChildLast(Box(100, 100, 300, 140, IOF_Word));
		columns.Words.AddChildLast(Box(450, 300, 550, 340, IOF_Word));
		columns.Words.AddChildLast(Box(700, 100, 900, 140, IOF_Word));
		columns.Words.AddChildLast(Box(100, 700, 300, 740, IOF_Word));
		columns.Words.AddChildLast(Box(700, 700, 900, 740, IOF_Word));
		columns.Objects.AddChildLast(Box(100, 600, 900, 604, IOF_HorzSeparator));
		columns.CutDirection = XYCD_Vertical;
		columns.CutPosition = 500;
		EXPECT_TRUE(columns.SplitAtCut(share));
		ASSERT_EQ(columns.ChildCount(), 2);
		EXPECT_EQ(columns.Words.ChildCount(), 1);
		EXPECT_EQ(columns.Objects.ChildCount(), 1);
		for (CRXYCBlock* part = columns.FirstSubBlock(); part != nullptr; part = part->NextSubBlock()) {
			EXPECT_EQ(part->Words.ChildCount(), 2);
			EXPECT_EQ(part->Objects.ChildCount(), 1);
		}

		// Splitting out a box: a word at least a fifth inside the box goes to the box.
		CRXYCBlock boxed(CRect(0, 0, 1000, 1000));
		boxed.Words.AddChildLast(Box(150, 150, 250, 190, IOF_Word)); // 1/4 inside the box below
		boxed.Words.AddChildLast(Box(600, 600, 700, 640, IOF_Word));
		EXPECT_TRUE(boxed.SplitOutBox(CRect(225, 100, 400, 300), share));
		ASSERT_EQ(boxed.ChildCount(), 2);
		EXPECT_EQ(boxed.FirstSubBlock()->Words.ChildCount(), 1);
		EXPECT_EQ(boxed.FirstSubBlock()->Words.GetFirstChild()->left, 150);
	});
}

TEST(RXYCTest, DriverCutsColumnsAndSplitsByInversion)
{
	RunInAnalysis(Dpi, [] {
		// Two columns of ten lines, a third of an inch apart.
		CPage page;
		AddTextLines(&page.letters, 100, 1100, 100, 20, 30, 50, 100, 20, IOF_Word, 37);
		AddTextLines(&page.letters, 1200, 2200, 100, 20, 30, 50, 100, 20, IOF_Word, 37);
		const int perColumn = page.letters.ChildCount() / 2;
		CRXYCBlock* root = page.Cut(CRect(0, 0, 2400, 1200));
		std::unique_ptr<CRXYCBlock> owner(root);
		ASSERT_EQ(root->ChildCount(), 2);
		EXPECT_EQ(root->CutDirection, XYCD_Vertical);
		EXPECT_GT(root->CutPosition, 1100);
		EXPECT_LT(root->CutPosition, 1200);
		EXPECT_EQ(leafCount(root), 2);
		for (CRXYCBlock* leaf = root->FirstSubBlock(); leaf != nullptr; leaf = leaf->NextSubBlock()) {
			EXPECT_EQ(leaf->Words.ChildCount(), perColumn);
		}
	});
	RunInAnalysis(Dpi, [] {
		// All words inverted: an empty plain part and the inverted part.
		CPage page;
		AddTextLines(&page.letters, 100, 1100, 100, 5, 30, 50, 100, 20, IOF_Word | IOF_Inverted);
		std::unique_ptr<CRXYCBlock> root(page.Cut(CRect(0, 0, 1200, 1200)));
		ASSERT_EQ(root->ChildCount(), 2);
		EXPECT_FALSE(root->FirstSubBlock()->Words.HasChildren());
		EXPECT_NE(root->FirstSubBlock()->NextSubBlock()->KindFlags & IOF_Inverted, 0u);
	});
	RunInAnalysis(Dpi, [] {
		// An area without words stays one empty leaf.
		CPage page;
		std::unique_ptr<CRXYCBlock> root(page.Cut(CRect(0, 0, 1200, 1200)));
		EXPECT_FALSE(root->HasChildren());
		EXPECT_EQ(root->Empty, 1);
	});
}

TEST(RXYCTest, SkewIsMeasuredAndTurnedBack)
{
	RunInAnalysis(Dpi, [] {
		// Words whose tops fall by 1 pixel per 100 (10 thousandths): every pair's interval is [9, 11], and
		// the estimate is the first position of the highest count.
		CRXYCBlock block(CRect(0, 0, 2000, 1000));
		for (int row = 0; row < 8; row++) {
			for (int x = 0; x + 150 <= 2000; x += 200) {
				const int y = 100 + row * 100 + x / 100;
				block.Words.AddChildLast(Box(x, y, x + 150, y + 30, IOF_Word));
			}
		}
		block.Words.SortChildrenByPosition();
		block.ComputeTextHeight(0);
		block.HorzGapThreshold = 60;
		std::unique_ptr<CDAHistogram> histogram(CreateSkewHistogram());
		EXPECT_EQ(CollectPairShifts(*histogram, &block), 8 * 9);
		EXPECT_EQ(EstimateSkew(*histogram, &block), 9);

		// Four usable pairs or fewer: no skew.
		CRXYCBlock few(CRect(0, 0, 2000, 1000));
		for (int x = 0; x < 5 * 200; x += 200) {
			few.Words.AddChildLast(Box(x, 100 + x / 100, x + 150, 130 + x / 100, IOF_Word));
		}
		few.ComputeTextHeight(0);
		few.HorzGapThreshold = 60;
		EXPECT_EQ(EstimateSkew(*histogram, &few), 0);

		// Turning by a / b and back by -a / b leaves the slope where it was.
		UnskewBlock(&block, 10, 1000);
		EXPECT_EQ(block.Slope, rational(10, 1000));
		UnskewBlock(&block, -10, 1000);
		EXPECT_EQ(block.Slope, rational(0));

		// A leaf turned by a tiny angle keeps at least one pixel each way.
		CImageObject dot(CRect(5, 5, 6, 6));
		RotateTree(1, &dot, 1000);
		EXPECT_GE(dot.Width(), 1);
		EXPECT_GE(dot.Height(), 1);
		ZObj::CPoint p(1000, 0);
		RotatePoint(10, p, 1000);
		EXPECT_EQ(p.x, 999); // 1000 * (1 - 1e-4 / 2)
		EXPECT_EQ(p.y, -10);
	});
}

TEST(RXYCTest, VerticalRuleCutsWhereNoGapDoes)
{
	RunInAnalysis(Dpi, [] {
		// Words with no gaps between them (no projection cut) and a rule from the top of the text to its
		// bottom: the rule cuts, although words straddle it.
		CPage page;
		AddTextLines(&page.letters, 100, 1100, 100, 20, 30, 50, 100, 0, IOF_Word, 37);
		page.separators.AddChildLast(Box(600, 100, 604, 1080, IOF_VertSeparator));
		std::unique_ptr<CRXYCBlock> root(page.Cut(CRect(0, 0, 1200, 1200)));
		EXPECT_EQ(root->CutDirection, XYCD_Vertical);
		EXPECT_EQ(root->CutPosition, 602);
		EXPECT_EQ(root->CutGap, 4);
	});
}

TEST(RXYCTest, FirstOfEqualBandsWins)
{
	RunInAnalysis(Dpi, [] {
		// Three columns with two empty bands of the same width between them: the leftmost band is the cut.
		CPage page;
		for (int left : {100, 600, 1100}) {
			AddTextLines(&page.letters, left, left + 400, 100, 20, 30, 50, 100, 0, IOF_Word);
		}
		std::unique_ptr<CRXYCBlock> root(page.Cut(CRect(0, 0, 1600, 1200)));
		EXPECT_EQ(root->CutDirection, XYCD_Vertical);
		EXPECT_EQ(root->CutPosition, 550);
		EXPECT_EQ(root->CutGap, 100);
	});
}

TEST(RXYCTest, RowsOfVerticalColumnsAreNotCut)
{
	for (bool withVertical : {false, true}) {
		RunInAnalysis(Dpi, [withVertical] {
			// Eight columns of twenty letters set on a grid: the rows line up across the columns with gaps of
			// 20 px and one of 60 px, the columns are vertical words.
			CPage page;
			for (int c = 0; c < 8; c++) {
				const int left = 1500 - c * 70;
				for (int r = 0; r < 20; r++) {
					const int top = 100 + r * 60 + (r >= 10 ? 40 : 0);
					page.letters.AddChildLast(Box(left, top, left + 40, top + 40, IOF_Word));
				}
				page.vertical.AddChildLast(Box(left, 100, left + 40, 1340, IOF_VertWord));
			}
			std::unique_ptr<CRXYCBlock> root(page.Cut(CRect(0, 0, 1700, 1500), false, false, withVertical));
			int shortLeaves = 0;
			for (CRXYCBlock* leaf = CRXYCBlock::FirstLeafOf(root.get()); leaf != nullptr;
				 leaf = CRXYCBlock::NextLeafOf(leaf, root.get())) {
				shortLeaves += leaf->Height() < 1000 ? 1 : 0;
			}
			// Without the vertical words the rows are cut apart; with them every leaf keeps whole columns.
			if (withVertical) {
				EXPECT_EQ(0, shortLeaves);
			} else {
				EXPECT_GT(shortLeaves, 0);
			}
		});
	}
}

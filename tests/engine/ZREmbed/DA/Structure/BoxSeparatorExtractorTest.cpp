#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Structure/BoxSeparatorExtractor.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;

CImageObject* line(CImageObject& parent, const CRect& rect, int black = -1)
{
	CImageObject* object = new CImageObject(rect);
	object->PixelCount = black < 0 ? rect.Width() * rect.Height() : black;
	object->RunCount = rect.Height();
	object->TopEdgePixelCount = rect.Width();
	object->MaxRunLength = rect.Width();
	parent.AddChildLast(object);
	return object;
}

} // namespace

TEST(StructureBoxSeparators, SparsePieces)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CBoxSeparatorExtractor record(Resolution);
		// MaxThickness = 60, Limit9 = 9, Limit30 = 30, QuarterRatio = 1/4.
		struct Case {
			const char* what;
			CRect rect;
			int black;
			bool sparse;
		};
		const Case cases[] = {
			{"exactly MaxThickness thick", CRect(0, 0, 1900, 60), 1900 * 60, false},
			{"one pixel thicker", CRect(0, 0, 1900, 61), 1900 * 61, true},
			{"exactly Limit9 times as long", CRect(0, 0, 90, 10), 900, true},
			{"one pixel longer", CRect(0, 0, 91, 10), 910, false},
			{"short piece a quarter black", CRect(0, 0, 100, 10), 250, false},
			{"short piece less than a quarter", CRect(0, 0, 100, 10), 249, true},
			{"long piece a tenth black", CRect(0, 0, 300, 10), 300, false},
			{"long piece less than a tenth", CRect(0, 0, 300, 10), 299, true},
		};
		for (const Case& c : cases) {
			CImageObject piece(c.rect);
			piece.PixelCount = c.black;
			EXPECT_EQ(c.sparse, record.IsSparsePiece(&piece)) << c.what;
		}
		// A long dense line also needs ten vertical runs per horizontal run.
		CImageObject dense(CRect(0, 0, 300, 10));
		dense.PixelCount = 3000;
		dense.RunCount = 30;
		dense.TopEdgePixelCount = 299;
		EXPECT_TRUE(record.IsSparseLine(&dense));
		dense.TopEdgePixelCount = 300;
		EXPECT_FALSE(record.IsSparseLine(&dense));
	});
}

TEST(StructureBoxSeparators, LongLineFilter)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CBoxSeparatorExtractor record(Resolution);
		CImageObject lines;
		CImageObject rejects;
		// MinLength = 300: exactly that long is rejected.
		line(lines, CRect(0, 0, 300, 2));
		line(lines, CRect(0, 10, 301, 12));
		// Exactly MinAspect (15) times as long as thick: rejected.
		line(lines, CRect(0, 20, 450, 50));
		record.FilterLongLines(&lines, &rejects);
		ASSERT_EQ(1, lines.CountChildren(AllKinds));
		EXPECT_EQ(301, lines.GetFirstChild()->Width());
		EXPECT_EQ(2, rejects.CountChildren(AllKinds));
	});
}

TEST(StructureBoxSeparators, CrossedAndSparseBars)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CBoxSeparatorExtractor record(Resolution);
		record.Resolution = Resolution;
		CImageObject bars;
		CImageObject lines;
		// Seven eighths black stays; a line touching its top edge does not cross it.
		line(bars, CRect(0, 100, 400, 120), 400 * 20 * 7 / 8);
		line(bars, CRect(0, 200, 400, 220), 400 * 20 * 7 / 8 - 1);
		line(bars, CRect(0, 300, 400, 320));
		line(lines, CRect(0, 98, 500, 100));
		line(lines, CRect(350, 310, 800, 312));
		record.RemoveCrossedBars(&bars, &lines);
		ASSERT_EQ(1, bars.CountChildren(AllKinds));
		EXPECT_EQ(100, bars.GetFirstChild()->top);
	});
}

TEST(StructureBoxSeparators, BoxSidesNeedBothEnds)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CBoxSideParams params;
		CImageObject horizontalCandidates;
		CImageObject verticalCandidates;
		CImageObject horizontals;
		CImageObject verticals;
		// A box: top and bottom rules known, left side a candidate; a second candidate meets the top only.
		line(horizontals, CRect(100, 100, 900, 103));
		line(horizontals, CRect(100, 500, 900, 503));
		CImageObject* side = line(verticalCandidates, CRect(100, 101, 103, 502));
		CImageObject* stub = line(verticalCandidates, CRect(600, 101, 603, 300));
		ConfirmBoxSides(params, &horizontalCandidates, &verticalCandidates, &horizontals, &verticals);
		EXPECT_EQ(side, verticals.GetFirstChild());
		EXPECT_EQ(1, verticals.CountChildren(AllKinds));
		EXPECT_NE(0u, side->KindFlags & IOF_VertSeparator);
		EXPECT_EQ(stub, verticalCandidates.GetFirstChild());
		EXPECT_EQ(0u, stub->KindFlags);
		EXPECT_NE(0u, horizontals.GetFirstChild()->KindFlags & IOF_HorzSeparator);
		EXPECT_INTERNAL_ERROR(ConfirmBoxSides(params, nullptr, &verticalCandidates, &horizontals, &verticals));
	});
}

TEST(StructureBoxSeparators, ExtractsRulesAndBars)
{
	DATest::RunInAnalysis(Resolution, [&] {
		RleTest::TBitmap page(200, std::vector<bool>(800));
		auto fill = [&](int left, int top, int right, int bottom) {
			for (int y = top; y < bottom; y++) {
				for (int x = left; x < right; x++) {
					page[y][x] = true;
				}
			}
		};
		fill(100, 50, 700, 52);
		fill(100, 100, 500, 130);
		// Letter-like strokes stay out of every result.
		fill(600, 100, 604, 130);
		fill(620, 110, 640, 113);
		CBoxSeparatorExtractor record(Resolution);
		record.Image = DATest::PageImageOf(page, 800);
		record.Resolution = Resolution;
		CImageObject given;
		CImageObject given2;
		CImageObject masks;
		CImageObject lines;
		CImageObject rejects;
		CImageObject bars;
		record.ExtractLines(&given, &given2, &masks, &lines, &rejects, &bars);
		ASSERT_EQ(1, lines.CountChildren(AllKinds));
		// The two-row union adds a row below the rule.
		EXPECT_EQ(CRect(100, 50, 700, 53), lines.GetFirstChild()->Rect());
		ASSERT_EQ(1, bars.CountChildren(AllKinds));
		EXPECT_EQ(100, bars.GetFirstChild()->left);
		EXPECT_EQ(500, bars.GetFirstChild()->right);
		EXPECT_INTERNAL_ERROR(record.ExtractLines(nullptr, &given2, &masks, &lines, &rejects, &bars));

		// A mask over the rule's columns hides it.
		CBoxSeparatorExtractor masked(Resolution);
		masked.Image = DATest::PageImageOf(page, 800);
		masked.Resolution = Resolution;
		masks.AddChildLast(new CImageObject(CRect(90, 40, 710, 60)));
		CImageObject maskedLines;
		CImageObject maskedRejects;
		masked.ExtractLines(&given, &given2, &masks, &maskedLines, &maskedRejects, nullptr);
		EXPECT_EQ(0, maskedLines.CountChildren(AllKinds));
	});
}

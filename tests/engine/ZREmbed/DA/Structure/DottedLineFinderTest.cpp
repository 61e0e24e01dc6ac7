#include "../Core/DATestSupport.h"
#include <ZREmbed/DA/Structure/DottedLineFinder.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;
// 1/40 inch dots, 1/20 inch apart, on text 1/12 inch high.
const int DotSize = 7;
const int DotGap = 15;
const int TextHeight = 25;

// A filled round dot: about pi/4 of its square black, one run per row and per
// column.
CImageObject* dot(int left, int top, int holes = 0)
{
	CImageObject* object = new CImageObject(CRect(left, top, left + DotSize, top + DotSize));
	object->PixelCount = 38;
	object->RunCount = DotSize;
	object->TopEdgePixelCount = DotSize;
	object->MaxRunLength = DotSize;
	object->HoleCount = holes;
	return object;
}

struct TPage {
	CImageObject letters;
	CImageObject separators;
	CImageObject swallowed;
	CDottedLineFinderParams params;

	void Run()
	{
		letters.SortChildrenByPosition();
		params.TextHeight = TextHeight;
		CDottedLineFinder finder(&letters, CRect(0, 0, 1000, 1000), &params);
		finder.Run(&separators, &swallowed);
	}
};

void addColumn(CImageObject& letters, int x, int top, int count, bool row = false)
{
	for (int i = 0; i < count; i++) {
		const int along = top + i * (DotSize + DotGap);
		letters.AddChildLast(row ? dot(along, x) : dot(x, along));
	}
}

} // namespace

TEST(StructureDottedLines, ColumnsAndRowsBecomeSeparators)
{
	DATest::RunInAnalysis(Resolution, [&] {
		const struct {
			bool row;
			uint32_t direction;
		} cases[] = {{false, IOF_VertSeparator}, {true, IOF_HorzSeparator}};
		for (const auto& c : cases) {
			TPage page;
			addColumn(page.letters, 100, 100, 6, c.row);
			page.letters.AddChildLast(new CImageObject(CRect(400, 400, 520, 425), IOF_Word));
			page.Run();
			ASSERT_EQ(1, page.separators.CountChildren(AllKinds)) << c.row;
			const CImageObject* line = page.separators.GetFirstChild();
			EXPECT_EQ(IOF_SeparatorMark | c.direction, line->KindFlags);
			EXPECT_EQ(6, line->CountChildren(AllKinds));
			const int length = 6 * DotSize + 5 * DotGap;
			EXPECT_EQ(c.row ? CRect(100, 100, 100 + length, 107) : CRect(100, 100, 107, 100 + length), line->Rect());
			EXPECT_EQ(6, page.swallowed.CountChildren(AllKinds));
			// Only the word is left among the letters.
			EXPECT_EQ(1, page.letters.CountChildren(AllKinds));
		}
	});
}

TEST(StructureDottedLines, TooFewOrCoveredDotsStayLetters)
{
	DATest::RunInAnalysis(Resolution, [&] {
		TPage five;
		addColumn(five.letters, 100, 100, 5);
		five.Run();
		EXPECT_EQ(0, five.separators.CountChildren(AllKinds));
		EXPECT_EQ(5, five.letters.CountChildren(AllKinds));

		// A word lying across the column covers more than a sixth of it.
		TPage covered;
		addColumn(covered.letters, 100, 100, 6);
		covered.letters.AddChildLast(new CImageObject(CRect(60, 130, 220, 190), IOF_Word));
		covered.Run();
		EXPECT_EQ(0, covered.separators.CountChildren(AllKinds));
		EXPECT_EQ(7, covered.letters.CountChildren(AllKinds));
		EXPECT_EQ(0, covered.swallowed.CountChildren(AllKinds));
	});
}

TEST(StructureDottedLines, DotCandidates)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject letters;
		CDottedLineFinderParams params;
		CDottedLineFinder finder(&letters, CRect(0, 0, 100, 100), &params);
		struct Case {
			const char* what;
			CRect rect;
			int black, horzRuns, vertRuns, holes;
			bool expected;
		};
		const Case cases[] = {
			{"round dot", CRect(0, 0, 7, 7), 38, 7, 7, 0, true},
			{"one hole", CRect(0, 0, 7, 7), 30, 7, 7, 1, true},
			{"two holes", CRect(0, 0, 7, 7), 30, 7, 7, 2, false},
			{"wider than 1/6 inch", CRect(0, 0, 51, 10), 510, 10, 51, 0, false},
			{"sparse", CRect(0, 0, 9, 9), 26, 9, 9, 0, false},
			{"ragged outline", CRect(0, 0, 9, 9), 60, 15, 9, 0, false},
			{"tall solid dash", CRect(0, 0, 16, 18), 288, 18, 16, 0, true},
			{"tall dash with notches", CRect(0, 0, 16, 18), 288, 25, 20, 0, false},
		};
		for (const Case& c : cases) {
			CImageObject blob(c.rect);
			blob.PixelCount = c.black;
			blob.RunCount = c.horzRuns;
			blob.TopEdgePixelCount = c.vertRuns;
			blob.HoleCount = c.holes;
			EXPECT_EQ(c.expected, finder.IsDotCandidate(&blob)) << c.what;
		}
	});
}

TEST(StructureDottedLines, DashedLinesBesideDottedOnesGoBack)
{
	const struct {
		bool checkBands;
		int separators;
	} cases[] = {{false, 2}, {true, 1}};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CDAParameters::Current().Flag20 = c.checkBands;
			TPage page;
			addColumn(page.letters, 100, 100, 6);
			// Tall dashes, 4 x 14 pixels, 8 pixels apart.
			for (int i = 0; i < 8; i++) {
				CImageObject* dash = new CImageObject(CRect(300, 100 + 22 * i, 304, 114 + 22 * i));
				dash->PixelCount = 56;
				dash->RunCount = 14;
				dash->TopEdgePixelCount = 4;
				dash->MaxRunLength = 4;
				page.letters.AddChildLast(dash);
			}
			page.Run();
			ASSERT_EQ(c.separators, page.separators.CountChildren(AllKinds)) << c.checkBands;
			EXPECT_EQ(100, page.separators.GetFirstChild()->left);
		});
	}
}

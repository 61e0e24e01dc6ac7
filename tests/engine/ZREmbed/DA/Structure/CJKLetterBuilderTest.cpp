#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Structure/CJKLetterBuilder.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;

// A solid stroke piece: one run per row, as long as the piece is wide.
CImageObject* piece(CImageObject& letters, int left, int top, int width, int height)
{
	CImageObject* object = new CImageObject(CRect(left, top, left + width, top + height));
	object->PixelCount = width * height * 2 / 3;
	object->RunCount = height;
	object->TopEdgePixelCount = width;
	object->MaxRunLength = width;
	letters.AddChildLast(object);
	return object;
}

} // namespace

TEST(StructureCjkLetters, StackedPiecesJoinWithinTheGapUnit)
{
	// Pieces 80 x 30: gap unit 9/40 of 30 = 6 pixels; at 1.25 units or more they stay apart.
	const struct {
		int gap;
		int letters;
	} cases[] = {{3, 1}, {6, 1}, {7, 1}, {8, 2}, {12, 2}};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CImageObject letters;
			piece(letters, 100, 100, 80, 30);
			piece(letters, 100, 130 + c.gap, 80, 30);
			CCJKLetterBuilder builder(Resolution, &letters);
			builder.Build();
			EXPECT_EQ(c.letters, letters.CountChildren(AllKinds)) << c.gap;
		});
	}
}

TEST(StructureCjkLetters, SideBySidePiecesJoinTransposed)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject letters;
		piece(letters, 100, 100, 30, 80);
		piece(letters, 133, 100, 30, 80);
		piece(letters, 400, 100, 30, 80);
		CCJKLetterBuilder builder(Resolution, &letters);
		builder.Build();
		ASSERT_EQ(2, letters.CountChildren(AllKinds));
		EXPECT_EQ(CRect(100, 100, 163, 180), letters.GetFirstChild()->Rect());
	});
}

TEST(StructureCjkLetters, MarksAreClearedAndHugePiecesNeverSeed)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject letters;
		// Small flat pieces carry the working mark while the builder runs.
		piece(letters, 100, 100, 30, 12);
		piece(letters, 100, 115, 30, 12);
		piece(letters, 300, 100, 30, 12);
		// Longer than 11/6 inch.
		CImageObject* huge = piece(letters, 100, 400, 600, 100);
		CCJKLetterBuilder builder(Resolution, &letters);
		builder.Build();
		for (const CImageObject* c = letters.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			EXPECT_EQ(0u, c->KindFlags & IOF_CjkMark);
		}
		EXPECT_EQ(0u, huge->KindFlags & IOF_WordCandidate);
		EXPECT_NE(0u, letters.GetFirstChild()->KindFlags & IOF_WordCandidate);
		EXPECT_EQ(3, letters.CountChildren(AllKinds));
	});
}

TEST(StructureCjkLetters, EmptyPiecesAreNeverOneLetter)
{
	// At 20 dpi the smallest letter size rounds to 0; a piece without area must not reach the shape ratios.
	DATest::RunInAnalysis(20, [&] {
		CImageObject letters;
		const CImageObject* empty = piece(letters, 10, 10, 0, 3);
		const CImageObject* dot = piece(letters, 10, 13, 3, 3);
		CCJKLetterBuilder builder(20, &letters);
		EXPECT_FALSE(builder.IsSameLetter(empty, dot, true));
		EXPECT_FALSE(builder.IsSameLetterSideBySide(dot, empty, false));
		builder.Build();
		EXPECT_EQ(2, letters.CountChildren(AllKinds));
	});
}

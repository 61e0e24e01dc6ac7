#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Segmentation/RXYCBlock.h>
#include <ZREmbed/DA/Structure/CjkDirectionDetector.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;
const int LetterSize = 30;
const int LetterGap = 5;

CImageObject* letter(CImageObject& container, int left, int top)
{
	CImageObject* object = new CImageObject(CRect(left, top, left + LetterSize, top + LetterSize), IOF_Word);
	object->PixelCount = LetterSize * LetterSize / 3;
	object->RunCount = 2 * LetterSize;
	object->TopEdgePixelCount = 2 * LetterSize;
	object->MaxRunLength = LetterSize;
	container.AddChildLast(object);
	return object;
}

// Eight letters in a row (or a column), in both word containers of the block.
void fill(CRXYCBlock& block, bool column)
{
	for (int i = 0; i < 8; i++) {
		const int along = 100 + i * (LetterSize + LetterGap);
		letter(block.Words, column ? 100 : along, column ? along : 100);
		letter(block.VertWords, column ? 100 : along, column ? along : 100);
	}
	block.SetRect(block.Words.ChildrenBoundingRect(AllKinds));
}

} // namespace

TEST(StructureCjkDirection, RowsAndColumnsOfLetters)
{
	const struct {
		const char* what;
		bool column;
		TCjkTextDirection expected;
	} cases[] = {{"row", false, CTD_Horizontal}, {"column", true, CTD_Vertical}};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CRXYCBlock block(CRect(0, 0, 1000, 1000));
			fill(block, c.column);
			CCjkDirectionDetector detector(&block, Resolution);
			EXPECT_EQ(c.expected, detector.Decide()) << c.what;
			// The letters of the text direction make one line; across it every letter stays a line of its own.
			EXPECT_EQ(c.column ? 8 : 1, detector.HorizontalLines().CountChildren(AllKinds)) << c.what;
			EXPECT_EQ(c.column ? 1 : 8, detector.VerticalLines().CountChildren(AllKinds)) << c.what;
			// The letters stay where they were; every line carries its score.
			EXPECT_EQ(8, block.Words.CountChildren(AllKinds));
			for (const CImageObject* line = detector.HorizontalLines().GetFirstChild(); line != nullptr;
				 line = line->GetNextSibling()) {
				EXPECT_GE(static_cast<const CCJKLineImageObject*>(line)->Value, ZObj::rational(0, 1));
			}
		});
	}
}

TEST(StructureCjkDirection, EmptyBlockIsUndecided)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CRXYCBlock block(CRect(0, 0, 500, 500));
		// A word without area takes no part.
		block.Words.AddChildLast(new CImageObject(CRect(10, 10, 10, 40), IOF_Word));
		CCjkDirectionDetector detector(&block, Resolution);
		EXPECT_EQ(CTD_Undecided, detector.Decide());
		EXPECT_EQ(-1, detector.MedianLetterGap(detector.VerticalLines()));
	});
}

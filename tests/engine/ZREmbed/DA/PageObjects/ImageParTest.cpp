#include <ZREmbed/DA/PageObjects/ImagePar.h>

#include "PageObjectsTestSupport.h"

#include <functional>

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;

namespace {

class ImageParagraphTest : public CAnalysisTest {};

void expectInternalError(const std::function<void()>& work)
{
	try {
		work();
		ADD_FAILURE() << "no error";
	} catch (ZObj::CException* e) {
		EXPECT_EQ(ZObj::EK_Internal, e->Kind());
		e->Delete();
	}
}

} // namespace

TEST_F(ImageParagraphTest, TwoLinesGiveTruncatedAveragesUpperLineFirst)
{
	Run([] {
		CImageObject* lower = Solid(0, 40, 100, 51, 0x800040);
		CImageObject* upper = Solid(10, 10, 90, 20, 0x1200);
		CImageParagraph paragraph(lower, upper);
		EXPECT_EQ(upper, paragraph.GetFirstChild());
		EXPECT_EQ(lower, paragraph.GetLastChild());
		EXPECT_EQ(10, paragraph.AverageLineHeight); // (11 + 10) / 2
		EXPECT_EQ(30, paragraph.LineSpacing);		// |91 - 30| / 2
		EXPECT_EQ(2, paragraph.LineCount);
		EXPECT_EQ(0x840040u, paragraph.KindFlags); // paragraph bit plus the inherited bits
		EXPECT_TRUE(SameRect(ZObj::CRect(0, 10, 100, 51), paragraph.Rect()));
		EXPECT_EQ(1100 + 800, paragraph.PixelCount);
		EXPECT_EQ(100, paragraph.MaxRunLength);
	});
}

TEST_F(ImageParagraphTest, AbsorbInitialisesOnlyEmptyStatisticsAndAppendSkipsOverlappingCentres)
{
	Run([] {
		CImageObject block;
		CImageParagraph* paragraph = new CImageParagraph;
		block.AddChildLast(paragraph);
		CImageObject* first = Solid(0, 100, 50, 112);
		block.AddChildLast(first);
		paragraph->AbsorbLine(first);
		EXPECT_EQ(1, paragraph->LineCount);
		EXPECT_EQ(12, paragraph->AverageLineHeight);
		EXPECT_EQ(&block, paragraph->GetParentObject());
		// A second absorbed line changes no statistics.
		CImageObject* higher = Solid(0, 50, 50, 70);
		block.AddChildFirst(higher);
		paragraph->AbsorbLine(higher);
		EXPECT_EQ(1, paragraph->LineCount);
		EXPECT_EQ(12, paragraph->AverageLineHeight);
		EXPECT_EQ(paragraph, block.GetFirstChild()) << "the paragraph takes the higher line's place";
		// A line whose centre lies inside the last line (the higher one) adds no statistics but is taken.
		paragraph->AppendLine(Solid(0, 55, 50, 65));
		EXPECT_EQ(1, paragraph->LineCount);
		EXPECT_EQ(3, paragraph->ChildCount());
		// A line below: the centre distance (268 - 120) / 2 = 74 becomes the spacing.
		paragraph->AppendLine(Solid(0, 128, 50, 140));
		EXPECT_EQ(2, paragraph->LineCount);
		EXPECT_EQ(12, paragraph->AverageLineHeight);
		EXPECT_EQ(74, paragraph->LineSpacing);
		expectInternalError([&] { paragraph->AbsorbLine(paragraph); });
		CImageParagraph other;
		expectInternalError([&] { paragraph->AbsorbLine(&other); });
	});
}

TEST_F(ImageParagraphTest, MergedParagraphsAverageOverAllGapsAndClonesKeepTheKind)
{
	Run([] {
		CImageObject block;
		CImageParagraph* a = new CImageParagraph(Solid(0, 0, 50, 10), Solid(0, 20, 50, 30));  // spacing 20
		CImageParagraph* b = new CImageParagraph(Solid(0, 40, 50, 52), Solid(0, 70, 50, 82)); // spacing 30
		block.AddChildLast(a);
		block.AddChildLast(b);
		a->AbsorbParagraph(b);
		EXPECT_EQ(4, a->LineCount);
		EXPECT_EQ(11, a->AverageLineHeight); // (10 * 2 + 12 * 2 + 2) / 4
		EXPECT_EQ(25, a->LineSpacing);		 // (20 + 30 + 1) / 2
		EXPECT_EQ(4, a->ChildCount());
		EXPECT_EQ(1, block.ChildCount());
		CImageObject* copy = a->Clone();
		ASSERT_NE(nullptr, dynamic_cast<CImageParagraph*>(copy));
		EXPECT_EQ(25, static_cast<CImageParagraph*>(copy)->LineSpacing);
		EXPECT_EQ(4, copy->ChildCount());
		delete copy;
		a->KindFlags &= ~ParagraphKind;
		copy = a->Clone();
		EXPECT_EQ(nullptr, dynamic_cast<CImageParagraph*>(copy));
		delete copy;
	});
}

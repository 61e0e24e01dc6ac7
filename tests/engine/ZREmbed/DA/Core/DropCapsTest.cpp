#include "DATestSupport.h"

#include <ZREmbed/DA/Core/DropCaps.h>
#include <ZREmbed/DA/PageObjects/ImagePar.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

// A word-like object with the counters of a letter stroke: a third black, two runs per row.
CImageObject* letter(const CRect& r, uint32_t flags = IOF_Word)
{
	CImageObject* o = new CImageObject(r, flags);
	o->PixelCount = r.Width() * r.Height() / 3;
	o->RunCount = 2 * r.Height();
	o->TopEdgePixelCount = r.Width();
	return o;
}

// A paragraph of lines 20 high at a pitch of 30, with sparse counters: the first three lines start at
// `indent`, the later ones at `left`.
CImageParagraph* paragraph(int left, int indent, int top, int right, int lines)
{
	CImageParagraph* p = new CImageParagraph();
	for (int k = 0; k < lines; k++) {
		const int start = k < 3 ? indent : left;
		CImageObject* line = new CImageObject(CRect(start, top + 30 * k, right, top + 30 * k + 20), IOF_HorzLine);
		line->PixelCount = line->Width() * 4;
		line->RunCount = line->Width();
		p->AddLineWithSpacing(line, 30);
	}
	return p;
}

} // namespace

TEST(DropCapsTest, CollectsTallInitialsAndHandsThemToTheirParagraph)
{
	DATest::RunInAnalysis(300, [] {
		struct TCase {
			const char* Name;
			CRect Initial;
			CRect Neighbour;
			bool Collected;
		};
		// The block's text is 20 high: an initial must be at least 40 high.
		const TCase cases[] = {
			{"initial three lines tall", CRect(100, 100, 150, 180), CRect(160, 100, 400, 120), true},
			{"neighbour nearly as tall", CRect(100, 100, 150, 180), CRect(160, 100, 400, 172), false},
			{"small text on its left", CRect(100, 100, 150, 180), CRect(40, 120, 90, 140), false},
			{"too low for an initial", CRect(100, 100, 130, 139), CRect(160, 100, 400, 120), false},
		};
		for (const TCase& c : cases) {
			CRXYCBlock root(CRect(0, 0, 600, 600));
			root.TextHeight = 20;
			root.Words.AddChildLast(letter(c.Initial));
			root.Words.AddChildLast(letter(c.Neighbour));
			root.Words.SortChildrenByPosition();
			CDropCapFinder finder(&root);
			finder.Collect(false);
			EXPECT_EQ(c.Collected ? 1 : 0, finder.CandidateCount()) << c.Name;
			EXPECT_EQ(c.Collected ? 1 : 2, root.Words.ChildCount()) << c.Name;
			finder.Attach();
			EXPECT_EQ(2, root.Words.ChildCount()) << c.Name << ": without a paragraph the initial returns";
			EXPECT_EQ(0, finder.CandidateCount());
		}

		// After line building the paragraph that the initial heads (first lines beside it, later ones below
		// it at its left edge) takes it in.
		CRXYCBlock root(CRect(0, 0, 600, 600));
		root.TextHeight = 20;
		root.Words.AddChildLast(letter(CRect(100, 100, 150, 180)));
		root.Words.AddChildLast(letter(CRect(160, 100, 400, 120)));
		CDropCapFinder finder(&root);
		finder.FindCandidates(&root);
		ASSERT_EQ(1, finder.CandidateCount());
		delete root.Words.ExtractChildren(AllKinds);
		CImageParagraph* text = paragraph(100, 160, 100, 400, 5);
		root.Words.AddChildLast(text);
		finder.AttachCandidates();
		ASSERT_EQ(1, root.Words.ChildCount());
		EXPECT_EQ(CRect(100, 100, 400, 240), text->Rect());
		EXPECT_EQ(6, text->ChildCount());
		EXPECT_EQ(CRect(100, 100, 150, 180), text->GetFirstChild()->Rect()) << "children in position order";

		EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDropCapFinder none(nullptr); }));
	});
}

TEST(DropCapsTest, SolidOrnamentInTheBlockCornerCountsAsInitial)
{
	DATest::RunInAnalysis(300, [] {
		struct TCase {
			const char* Name;
			int Left;
			int Black;
			bool Collected;
		};
		const TCase cases[] = {{"solid ornament", 100, 80, true},
							   {"ornament left of the block", 40, 80, false},
							   {"ornament too light", 100, 60, false}};
		for (const TCase& c : cases) {
			CRXYCBlock root(CRect(50, 50, 600, 600));
			root.TextHeight = 20;
			CImageObject* ornament = new CImageObject(CRect(c.Left, 100, c.Left + 40, 180), IOF_LetterClass800);
			ornament->PixelCount = 40 * 80 * c.Black / 100;
			ornament->RunCount = 80;
			root.Words.AddChildLast(ornament);
			CDropCapFinder finder(&root);
			finder.Collect(true);
			EXPECT_EQ(c.Collected ? 1 : 0, finder.CandidateCount()) << c.Name;
			finder.Attach();
		}
	});
}

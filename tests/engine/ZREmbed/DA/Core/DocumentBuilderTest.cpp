#include "DATestSupport.h"

#include <ZREmbed/DA/Core/DocumentBuilder.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

int countOf(const CImageObject& container)
{
	return container.ChildCount();
}

} // namespace

TEST(DocumentBuilderTest, WideFlatPicturesOutsideTheTextLeave)
{
	DATest::RunInAnalysis(300, [] {
		struct TCase {
			const char* Name;
			bool WithText;
			CRect Picture;
			uint32_t Flags;
			bool Moves;
		};
		// The text spans (100, 100, 500, 300).
		const TCase cases[] = {
			{"strip inside the text", true, CRect(150, 150, 450, 160), IOF_Picture, false},
			{"strip below the text", true, CRect(150, 400, 450, 410), IOF_Picture, true},
			{"persistent strip below the text", true, CRect(150, 400, 450, 410), IOF_Picture | IOF_Persistent, false},
			{"square below the text", true, CRect(150, 400, 190, 440), IOF_Picture, false},
			{"strip on a page without text", false, CRect(150, 150, 450, 160), IOF_Picture, true},
		};
		for (const TCase& c : cases) {
			CRXYCBlock root(CRect(0, 0, 600, 600));
			CImageObject target;
			if (c.WithText) {
				root.Words.AddChildLast(new CImageObject(CRect(100, 100, 500, 300), IOF_Paragraph | IOF_LargeObject));
			}
			root.Words.AddChildLast(new CImageObject(c.Picture, c.Flags));
			CDocumentBuilder builder(&root, &target, nullptr, 0);
			builder.MovePictureStrips();
			EXPECT_EQ(c.Moves ? 1 : 0, countOf(target)) << c.Name;
			if (c.WithText) {
				EXPECT_EQ(0u, root.Words.GetFirstChild()->KindFlags & IOF_LargeObject) << c.Name;
			}
		}
		CImageObject target;
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CDocumentBuilder none(nullptr, &target, nullptr, 0); }));
	});
}

TEST(DocumentBuilderTest, WhiteSeparatorsCentredInTextGo)
{
	DATest::RunInAnalysis(300, [] {
		CRXYCBlock root(CRect(0, 0, 600, 600));
		CImageObject target;
		root.Words.AddChildLast(new CImageObject(CRect(100, 100, 500, 300), IOF_Paragraph));
		root.Words.AddChildLast(new CImageObject(CRect(100, 400, 300, 420), IOF_Word));
		struct TCase {
			CRect Rect;
			uint32_t Flags;
			bool Stays;
		};
		// A white separator centred in a paragraph goes; one centred outside it, a black separator, and one
		// centred in a plain word stay.
		const TCase cases[] = {{CRect(290, 120, 310, 280), IOF_VertWhiteSeparator, false},
							   {CRect(290, 250, 310, 390), IOF_VertWhiteSeparator, true},
							   {CRect(290, 120, 310, 280), IOF_VertSeparator, true},
							   {CRect(190, 395, 210, 425), IOF_VertWhiteSeparator, true}};
		for (const TCase& c : cases) {
			root.Objects.AddChildLast(new CImageObject(c.Rect, c.Flags));
		}
		CDocumentBuilder builder(&root, &target, nullptr, 0);
		builder.RemoveSeparatorsInText();
		std::vector<CRect> kept;
		for (const CImageObject* o = root.Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			kept.push_back(o->Rect());
		}
		std::vector<CRect> expected;
		for (const TCase& c : cases) {
			if (c.Stays) {
				expected.push_back(c.Rect);
			}
		}
		EXPECT_EQ(expected, kept);
	});
}

TEST(DocumentBuilderTest, OneLetterInARuledCellIsNoMark)
{
	DATest::RunInAnalysis(300, [] {
		CRXYCBlock root(CRect(0, 0, 600, 600));
		CImageObject target;
		// One cell: rules across at 50 and 150, down at 100 and 300.
		root.Objects.AddChildLast(new CImageObject(CRect(90, 48, 310, 52), IOF_HorzSeparator));
		root.Objects.AddChildLast(new CImageObject(CRect(90, 148, 310, 152), IOF_HorzSeparator));
		root.Objects.AddChildLast(new CImageObject(CRect(98, 50, 102, 150), IOF_VertSeparator));
		root.Objects.AddChildLast(new CImageObject(CRect(298, 50, 302, 150), IOF_VertSeparator));
		const uint32_t marked = IOF_Word | IOF_LetterClass8000;
		CImageObject* letter = new CImageObject(CRect(190, 90, 206, 110), marked);
		CImageObject* dot = new CImageObject(CRect(220, 100, 224, 104), IOF_LetterClass8000);
		CImageObject* outside = new CImageObject(CRect(190, 200, 206, 220), marked);
		root.Words.AddChildLast(letter);
		root.Words.AddChildLast(dot);
		root.Words.AddChildLast(outside);
		CDocumentBuilder builder(&root, &target, nullptr, 0);
		builder.MoveMarkedObjects();
		EXPECT_EQ(&root.Words, letter->GetParentObject());
		EXPECT_EQ(static_cast<uint32_t>(IOF_Word), letter->KindFlags);
		EXPECT_EQ(&target, dot->GetParentObject());
		EXPECT_EQ(&target, outside->GetParentObject());
	});
}

#include <ZREmbed/DA/PageObjects/ObjectUtilities.h>

#include "PageObjectsTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class ObjectUtilitiesTest : public CAnalysisTest {};

} // namespace

TEST_F(ObjectUtilitiesTest, PathIsBlockedOnlyByObjectsSharingEnoughRows)
{
	Run([] {
		CImageObject block;
		CImageObject* a = Solid(0, 100, 50, 130, 0x1200);
		CImageObject* b = Solid(300, 100, 350, 130, 0x1200);
		block.AddChildLast(a);
		block.AddChildLast(b);
		EXPECT_TRUE(IsPathClear(*a, *b));
		// Overlapping a's and b's rows by exactly a third of the smaller height: ignored.
		CImageObject* grazing = Solid(150, 60, 200, 110, 0x1200); // m = 30 / 3 = 10, bottom - m = 100
		block.AddChildLast(grazing);
		EXPECT_TRUE(IsPathClear(*a, *b));
		// A paragraph in their rows with its centre between them blocks.
		CImageObject* between = Solid(150, 105, 200, 125, 0x40000);
		block.AddChildLast(between);
		EXPECT_FALSE(IsPathClear(*a, *b));
		delete between;
		// A picture overlapping a blocks whatever the rows.
		CImageObject* picture = Solid(40, 0, 60, 101, 0x1);
		block.AddChildLast(picture);
		EXPECT_FALSE(IsPathClear(*a, *b));
		delete picture;
		// Objects of other kinds never block.
		block.AddChildLast(Solid(150, 100, 200, 130, 0x4));
		EXPECT_TRUE(IsPathClear(*a, *b));
	});
}

TEST_F(ObjectUtilitiesTest, TextObjectsCollectedThroughContainersAndParagraphs)
{
	Run([] {
		CDocumentObject page(DOK_Container);
		CDocumentObject* text = new CDocumentObject(DOK_Text);
		text->KindFlags = 0x1200;
		CDocumentObject* paragraph = new CDocumentObject(DOK_Paragraph);
		CImageObject* line = Solid(0, 0, 10, 10, 0x200);
		paragraph->AddChildLast(line);
		paragraph->AddChildLast(Solid(0, 20, 10, 30, 0x4));
		CDocumentObject* inner = new CDocumentObject(DOK_Container);
		CDocumentObject* innerText = new CDocumentObject(DOK_Text);
		innerText->KindFlags = 0x40000;
		inner->AddChildLast(innerText);
		CDocumentObject* picture = new CDocumentObject(DOK_Picture);
		picture->KindFlags = 0x1200;
		page.AddChildLast(text);
		page.AddChildLast(paragraph);
		page.AddChildLast(inner);
		page.AddChildLast(picture);
		ZObj::CArray<CImageObject*> found;
		CollectTextObjects(found, &page);
		ASSERT_EQ(3, found.Size());
		EXPECT_EQ(text, found[0]);
		EXPECT_EQ(line, found[1]);
		EXPECT_EQ(innerText, found[2]);
	});
}

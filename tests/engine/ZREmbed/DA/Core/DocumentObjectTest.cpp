#include "DATestSupport.h"

#include <ZREmbed/DA/Core/DocumentObject.h>
#include <ZREmbed/DA/Layout/Graph.h>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

CDocumentObject* textBlock(const CRect& rect, int32_t lineHeight, int32_t linePitch, int32_t kind = DOK_Text)
{
	CDocumentObject* object = new CDocumentObject(kind);
	object->SetRect(rect);
	object->LineHeight = lineHeight;
	object->LinePitch = linePitch;
	return object;
}

TEST(DocumentObjectTest, KindsFromFlags)
{
	const std::pair<uint32_t, int32_t> cases[] = {{0x1000, 2}, {0x40200, 2},  {0x40000, 1}, {0x20001, 4},
												  {0x1, 3},	   {0x400000, 5}, {0x8, 6}};
	DATest::RunInAnalysis(300, [&] {
		for (const auto& c : cases) {
			CImageObject source(CRect(0, 0, 10, 20), c.first);
			CDocumentObject* object = CDocumentObject::InitFromImageObject(source);
			EXPECT_EQ(c.second, object->Kind) << std::hex << c.first;
			EXPECT_EQ(20, object->LineHeight) << "without line measures the height counts";
			EXPECT_EQ(0, object->LinePitch);
			delete object;
		}
		EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDocumentObject excluded(DOK_Excluded); }));
	});
}

TEST(DocumentObjectTest, AddChildAveragesByArea)
{
	DATest::RunInAnalysis(300, [] {
		CDocumentObject container(DOK_Container);
		container.AddChild(textBlock(CRect(0, 0, 10, 10), 20, 0));
		EXPECT_EQ(100 * 20 / 101, container.LineHeight) << "the + 1 keeps the first average below the child's";
		EXPECT_EQ(0, container.LinePitch) << "a child without pitch leaves the pitch alone";
		container.AddChild(textBlock(CRect(0, 10, 10, 20), 30, 40, DOK_Paragraph));
		EXPECT_EQ((100 * 19 + 100 * 30) / 201, container.LineHeight);
		EXPECT_EQ(100 * 40 / 101, container.LinePitch) << "pitch is averaged over paragraphs only";
		const int32_t height = container.LineHeight;
		container.AddChild(textBlock(CRect(0, 0, 500, 500), 99, 99, DOK_Picture));
		EXPECT_EQ(height, container.LineHeight) << "a picture only grows the rectangle";
		EXPECT_EQ(CRect(0, 0, 500, 500), container.Rect());
		EXPECT_EQ(3, container.ChildCount());
	});
}

TEST(DocumentObjectTest, SplitAtRegionBreaks)
{
	DATest::RunInAnalysis(300, [] {
		CImageObject parent;
		CDocumentObject* touching = textBlock(CRect(0, 0, 10, 20), 5, 0);
		touching->Region.Rects().Add(CRect(0, 0, 10, 10));
		touching->Region.Rects().Add(CRect(5, 10, 20, 20));
		parent.AddChildLast(touching);
		touching->SplitAtRegionBreaks();
		EXPECT_EQ(1, parent.ChildCount());

		CDocumentObject* apart = textBlock(CRect(0, 0, 100, 100), 5, 0);
		apart->KindFlags = 0x200;
		for (const CRect& rect : {CRect(0, 0, 10, 10), CRect(50, 10, 60, 20), CRect(0, 30, 10, 40)}) {
			apart->Region.Rects().Add(rect);
		}
		apart->AddChildLast(new CImageObject(CRect(1, 1, 2, 2)));
		apart->AddChildLast(new CImageObject(CRect(51, 11, 52, 12)));
		apart->AddChildLast(new CImageObject(CRect(1, 31, 2, 32)));
		parent.AddChildLast(apart);
		apart->SplitAtRegionBreaks();
		ASSERT_EQ(4, parent.ChildCount());
		const CImageObject* first = touching->GetNextSibling();
		EXPECT_EQ(CRect(0, 0, 10, 10), first->Rect());
		EXPECT_EQ(CRect(50, 10, 60, 20), first->GetNextSibling()->Rect());
		EXPECT_EQ(apart, first->GetNextSibling()->GetNextSibling()) << "the object keeps the last rectangle";
		EXPECT_EQ(CRect(0, 30, 10, 40), apart->Rect());
		EXPECT_EQ(0x200u, first->KindFlags);
		EXPECT_EQ(1, first->ChildCount());
		EXPECT_EQ(1, apart->ChildCount());
	});
}

} // namespace

namespace {

TEST(DocumentObjectTest, GraphLinksDieWithTheirObjects)
{
	DATest::RunInAnalysis(300, [] {
		CDocumentObject* left = textBlock(CRect(0, 0, 10, 10), 5, 0);
		CDocumentObject* right = textBlock(CRect(20, 0, 30, 10), 5, 0);
		CGraphLink* link = new CGraphLink(&left->GraphNode(), &right->GraphNode());
		EXPECT_EQ(right, CDocumentObject::FromGraphNode(link->OtherNode(&left->GraphNode())));
		delete left;
		EXPECT_TRUE(right->GraphNode().IsEmpty()) << "the link left the other object's list";
		delete right;
	});
}

} // namespace

#include <ZREmbed/DA/PageObjects/NeighbouringObjectsMerger.h>

#include "PageObjectsTestSupport.h"

#include <ZREmbed/DA/Layout/Graph.h>

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class NeighbouringObjectsMergerTest : public CAnalysisTest {};

CDocumentObject* documentObject(int32_t kind, const CRect& rect)
{
	CDocumentObject* o = new CDocumentObject(kind);
	o->SetRect(rect);
	return o;
}

int linkCount(CDocumentObject* a, CDocumentObject* b)
{
	int n = 0;
	for (CGraphLink* link = CGraphLink::FirstOf(&a->GraphNode()); link != nullptr;
		 link = link->NextOf(&a->GraphNode())) {
		n += link->OtherNode(&a->GraphNode()) == &b->GraphNode() ? 1 : 0;
	}
	return n;
}

} // namespace

TEST_F(NeighbouringObjectsMergerTest, LeafJoinsParagraphAndLinksMoveToTarget)
{
	Run([] {
		CDocumentObject page(DOK_Container);
		CDocumentObject* target = documentObject(DOK_Paragraph, CRect(0, 0, 100, 50));
		CDocumentObject* source = documentObject(DOK_Text, CRect(0, 60, 120, 80));
		CDocumentObject* third = documentObject(DOK_Text, CRect(200, 0, 300, 80));
		page.AddChildLast(target);
		page.AddChildLast(source);
		page.AddChildLast(third);
		new CGraphLink(&source->GraphNode(), &target->GraphNode());
		new CGraphLink(&target->GraphNode(), &source->GraphNode());
		new CGraphLink(&third->GraphNode(), &source->GraphNode());
		new CGraphLink(&third->GraphNode(), &target->GraphNode());
		MergeNeighbouringObjects(source, target);
		EXPECT_EQ(target, source->GetParentObject());
		EXPECT_TRUE(SameRect(CRect(0, 0, 120, 80), target->Rect()));
		EXPECT_EQ(2, linkCount(third, target)) << "links are not deduplicated";
		EXPECT_EQ(2, page.ChildCount());
	});
}

TEST_F(NeighbouringObjectsMergerTest, LeavesOfSourceArePlacedByRowsInContainer)
{
	Run([] {
		CDocumentObject page(DOK_Container);
		CDocumentObject* target = documentObject(DOK_Container, CRect(0, 0, 200, 60));
		CDocumentObject* paragraph = documentObject(DOK_Paragraph, CRect(0, 0, 200, 50));
		target->AddChildLast(paragraph);
		CDocumentObject* source = documentObject(DOK_Container, CRect(0, 10, 300, 130));
		CImageObject* inRows = Solid(210, 10, 280, 20, 0x1200);
		CImageObject* below = Solid(10, 100, 90, 120, 0x1200);
		source->AddChildLast(inRows);
		source->AddChildLast(below);
		page.AddChildLast(target);
		page.AddChildLast(source);
		MergeNeighbouringObjects(source, target);
		EXPECT_EQ(paragraph, inRows->GetParentObject());
		EXPECT_TRUE(SameRect(CRect(0, 0, 280, 50), paragraph->Rect()));
		ASSERT_EQ(2, target->ChildCount());
		const CImageObject* added = target->GetLastChild();
		EXPECT_TRUE(SameRect(CRect(10, 100, 90, 120), added->Rect()));
		EXPECT_NE(nullptr, const_cast<CImageObject*>(added)->GetDocumentObject());
		EXPECT_TRUE(SameRect(CRect(0, 0, 280, 120), target->Rect()));
		EXPECT_EQ(1, page.ChildCount());
	});
}

TEST_F(NeighbouringObjectsMergerTest, LeafOnTextRowsIsDroppedAndOtherTargetKindsAreRefused)
{
	Run([] {
		CDocumentObject page(DOK_Container);
		CDocumentObject* target = documentObject(DOK_Container, CRect(0, 0, 200, 60));
		CDocumentObject* text = documentObject(DOK_Text, CRect(0, 0, 200, 30));
		target->AddChildLast(text);
		CDocumentObject* source = documentObject(DOK_Text, CRect(250, 5, 300, 25));
		page.AddChildLast(target);
		page.AddChildLast(source);
		MergeNeighbouringObjects(source, target);
		EXPECT_EQ(1, target->ChildCount());
		EXPECT_TRUE(SameRect(CRect(0, 0, 300, 30), text->Rect()));
		CDocumentObject* picture = documentObject(DOK_Picture, CRect(0, 100, 50, 150));
		CDocumentObject* other = documentObject(DOK_Text, CRect(60, 100, 90, 150));
		page.AddChildLast(picture);
		page.AddChildLast(other);
		try {
			MergeNeighbouringObjects(other, picture);
			ADD_FAILURE() << "no error";
		} catch (ZObj::CException* e) {
			EXPECT_EQ(ZObj::EK_Internal, e->Kind());
			e->Delete();
		}
	});
}

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Layout/Graph.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

TEST(NeighbourGraphLinks, LinkSitsInBothNodesAndKeepsOneDirectionPerEnd)
{
	CGraphNode a;
	CGraphNode b;
	CGraphLink* link = new CGraphLink(&a, &b);
	EXPECT_EQ(CGraphLink::FirstOf(&a), link);
	EXPECT_EQ(CGraphLink::FirstOf(&b), link);
	EXPECT_EQ(link->DirectionAt(&a), ND_Unset);
	link->SetDirectionAt(&a, ND_Right);
	link->SetDirectionAt(&b, ND_Left);
	EXPECT_EQ(link->DirectionAt(&a), ND_Right);
	EXPECT_EQ(link->DirectionAt(&b), ND_Left);
	EXPECT_EQ(link->OtherNode(&a), &b);
	EXPECT_EQ(link->OtherNode(&b), &a);
	EXPECT_EQ(link->EndOf(&a)->Tag, 0);
	EXPECT_EQ(link->EndOf(&b)->Tag, 1);
}

TEST(NeighbourGraphLinks, DeletingLinkOrNodeLeavesNoDanglingEnd)
{
	CGraphNode a;
	CGraphNode b;
	CGraphLink* ab = new CGraphLink(&a, &b);
	new CGraphLink(&b, &a);
	EXPECT_EQ(a.Count(), 2);
	delete ab;
	EXPECT_EQ(a.Count(), 1);
	EXPECT_EQ(b.Count(), 1);
	{
		CGraphNode c;
		new CGraphLink(&a, &c);
		EXPECT_EQ(a.Count(), 2);
	}
	// c's links went with it.
	EXPECT_EQ(a.Count(), 1);
	EXPECT_EQ(b.Count(), 1);
	CGraphLink* second = CGraphLink::FirstOf(&a);
	EXPECT_EQ(second->NextOf(&a), nullptr);
	a.DeleteAll();
	EXPECT_EQ(b.Count(), 0);
}

TEST(NeighbourGraphLinks, BrokenUseIsInternalError)
{
	CGraphNode a;
	CGraphNode b;
	CGraphNode stranger;
	EXPECT_TRUE(ModelTest::RaisesInternalError([&] { new CGraphLink(&a, &a); }));
	CGraphLink* link = new CGraphLink(&a, &b);
	EXPECT_TRUE(ModelTest::RaisesInternalError([&] { link->SetDirectionAt(&stranger, ND_Above); }));
	EXPECT_TRUE(ModelTest::RaisesInternalError([&] { link->EndOf(&stranger); }));
	link->FirstEnd()->Tag = 7;
	EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CGraphLink::OfEnd(a.First()); }));
	link->FirstEnd()->Tag = 0;
}

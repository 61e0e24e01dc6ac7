#include <ZObj/List.h>
#include <ZObj/Tree.h>

#include <gtest/gtest.h>

#include <vector>

using namespace ZObj;

namespace {

struct CNumber : CListNode<CNumber> {
	static int Live;
	int value;
	explicit CNumber(int v) : value(v) { Live++; }
	~CNumber() override { Live--; }
};
int CNumber::Live = 0;

std::vector<int> Values(const CList<CNumber>& list)
{
	std::vector<int> forward, backward;
	for (CNumber* node : list) {
		forward.push_back(node->value);
		EXPECT_EQ(node->Owner(), &list);
	}
	for (CNumber* node = list.Last(); node != nullptr; node = node->Previous()) {
		backward.insert(backward.begin(), node->value);
	}
	EXPECT_EQ(forward, backward);
	return forward;
}

struct CNode : CTree<CNode> {
	static int Live;
	int id;
	explicit CNode(int id) : id(id) { Live++; }
	~CNode() override { Live--; }
};
int CNode::Live = 0;

} // namespace

TEST(ListTest, LinksMovesAndDeletes)
{
	{
		CList<CNumber> list;
		EXPECT_TRUE(list.IsEmpty());
		CNumber* two = new CNumber(2);
		list.AddLast(two);
		list.AddFirst(new CNumber(1));
		list.AddLast(new CNumber(4));
		list.InsertAfter(two, new CNumber(3));
		list.InsertBefore(list.First(), new CNumber(0));
		EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));
		EXPECT_EQ(list.Count(), 5);

		// Adding a linked node moves it.
		list.AddLast(two);
		EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 3, 4, 2}));
		CList<CNumber> other;
		other.AddFirst(two);
		EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 3, 4}));
		EXPECT_EQ(Values(other), (std::vector<int>{2}));

		// Deleting a node anywhere unlinks it.
		delete list.First()->Next();
		EXPECT_EQ(Values(list), (std::vector<int>{0, 3, 4}));

		two->Detach();
		EXPECT_TRUE(other.IsEmpty());
		EXPECT_FALSE(two->IsInList());
		other.AddLast(two);
		other.AddLast(new CNumber(9));
		list.AddListLast(other);
		EXPECT_TRUE(other.IsEmpty());
		EXPECT_EQ(Values(list), (std::vector<int>{0, 3, 4, 2, 9}));
		other.AddLast(new CNumber(-1));
		list.AddListFirst(other);
		EXPECT_EQ(Values(list), (std::vector<int>{-1, 0, 3, 4, 2, 9}));

		list.DeleteAll();
		EXPECT_TRUE(list.IsEmpty());
		EXPECT_EQ(CNumber::Live, 0);
		list.AddLast(new CNumber(5));
	}
	// The list's destructor deletes what is left.
	EXPECT_EQ(CNumber::Live, 0);
}

TEST(ListTest, TreeParentsOwnTheirChildren)
{
	CNode* root = new CNode(0);
	CNode* a = new CNode(1);
	CNode* b = new CNode(2);
	root->AddChild(a);
	root->AddChild(b);
	a->AddChild(new CNode(3));
	a->AddChildFirst(new CNode(4));
	b->AddChild(new CNode(5));
	b->InsertChildAfter(b->GetFirstChild(), new CNode(6));
	EXPECT_EQ(a->GetParent(), root);
	EXPECT_EQ(root->GetParent(), nullptr);
	EXPECT_EQ(a->GetNextSibling(), b);
	EXPECT_EQ(b->GetPreviousSibling(), a);
	EXPECT_EQ(root->ChildCount(), 2);

	std::vector<int> walk;
	for (CTreeBase* node = root; node != nullptr; node = node->GetNextInSubtree(root)) {
		walk.push_back(static_cast<CNode*>(node)->id);
	}
	EXPECT_EQ(walk, (std::vector<int>{0, 1, 4, 3, 2, 5, 6}));

	// Moving a subtree to another parent.
	b->AddChild(a);
	EXPECT_EQ(root->ChildCount(), 1);
	EXPECT_EQ(a->GetParent(), b);

	// Deleting an inner node deletes its subtree and unlinks it.
	delete a;
	EXPECT_EQ(CNode::Live, 4);
	EXPECT_EQ(b->ChildCount(), 2);
	delete root;
	EXPECT_EQ(CNode::Live, 0);
}

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Layout/LeafTree.h>

#include <gtest/gtest.h>

#include <vector>

using DAEmbed_PAVO4::CLeafTree;

namespace {

struct TNode : CLeafTree {
	explicit TNode(int id) : Id(id) {}
	int Id;
};

TNode* add(TNode* parent, int id)
{
	TNode* child = new TNode(id);
	parent->AddChildLast(child);
	return child;
}

std::vector<int> leavesOf(const CLeafTree* root, const CLeafTree* walkRoot)
{
	std::vector<int> ids;
	const TNode* start = static_cast<const TNode*>(root);
	for (TNode* leaf = CLeafTree::FirstLeafOf(start); leaf != nullptr; leaf = CLeafTree::NextLeafOf(leaf, walkRoot)) {
		ids.push_back(leaf->Id);
	}
	return ids;
}

} // namespace

TEST(LeafTree, ChildlessRootHasNoLeafAndNoChildren)
{
	TNode root(0);
	EXPECT_EQ(CLeafTree::FirstLeaf(&root), nullptr);
	EXPECT_EQ(CLeafTree::ChildCount(&root), 0);
}

TEST(LeafTree, SingleLeafChild)
{
	TNode root(0);
	TNode* child = add(&root, 1);
	EXPECT_EQ(CLeafTree::FirstLeaf(&root), child);
	EXPECT_EQ(CLeafTree::NextLeaf(child, &root), nullptr);
	EXPECT_EQ(CLeafTree::ChildCount(&root), 1);
}

// root: a(1: leaves 11, b(12: leaves 121, 122)), 2, c(3: leaf 31)
TEST(LeafTree, WalksLeavesDepthFirstAndStopsAtTheSubtree)
{
	TNode root(0);
	TNode* a = add(&root, 1);
	add(a, 11);
	TNode* b = add(a, 12);
	add(b, 121);
	TNode* last = add(b, 122);
	add(&root, 2);
	TNode* c = add(&root, 3);
	add(c, 31);

	EXPECT_EQ(leavesOf(&root, &root), (std::vector<int>{11, 121, 122, 2, 31}));
	EXPECT_EQ(leavesOf(a, a), (std::vector<int>{11, 121, 122}));
	// Without a root the walk leaves the subtree and covers the rest of the tree.
	EXPECT_EQ(CLeafTree::NextLeafOf(last, nullptr)->Id, 2);
	EXPECT_EQ(CLeafTree::ChildCount(&root), 3);
	EXPECT_EQ(CLeafTree::ChildCount(b), 2);
}

TEST(LeafTree, NextLeafFromInnerNodeIsInternalError)
{
	TNode root(0);
	TNode* a = add(&root, 1);
	add(a, 2);
	EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CLeafTree::NextLeaf(a, &root); }));
}

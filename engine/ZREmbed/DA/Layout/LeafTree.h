#pragma once
// The ordered tree under every layout object of document analysis (image objects, XY-cut blocks, document
// objects), and the leaf walks that the builders share. A node's children list owns the children:
// destroying a node deletes its subtree and unlinks the node from its parent.
//
// The walks read only the foundation tree links, so they serve any node class built on ZObj::CTreeBase;
// the typed forms hand back the caller's node class (every node of a layout tree is of that class).

#include <ZObj/Tree.h>

namespace DAEmbed_PAVO4 {

class CLeafTree : public ZObj::CTree<ZObj::CTreeBase, ZObj::CTreeBase, ZObj::CTreeBase> {
public:
	using ZObj::CTreeBase::ChildCount;

	// The node reached from `node` by following first children down to a node without children; null
	// when `node` itself has no children (a node is not its own first leaf).
	static ZObj::CTreeBase* FirstLeaf(const ZObj::CTreeBase* node);
	// The leaf after `leaf` in depth-first order inside the subtree of `root` (an ancestor of the leaf, or
	// null for the whole tree the leaf is in); null after the last leaf. A node with children is not a
	// leaf: passing one is an internal error.
	static ZObj::CTreeBase* NextLeaf(const ZObj::CTreeBase* leaf, const ZObj::CTreeBase* root);
	// Number of direct children (0 for a leaf).
	static int ChildCount(const ZObj::CTreeBase* node);

	template <class TNode> static TNode* FirstLeafOf(const TNode* node) { return static_cast<TNode*>(FirstLeaf(node)); }
	template <class TNode> static TNode* NextLeafOf(const TNode* leaf, const ZObj::CTreeBase* root)
	{
		return static_cast<TNode*>(NextLeaf(leaf, root));
	}
};

} // namespace DAEmbed_PAVO4

#pragma once
// Intrusive ordered trees. A tree node is a list node (its place among its siblings, in its parent's
// children list) and a list (its children). A parent owns its children: destroying a node deletes all of
// its children, then unlinks the node from its parent.

#include "List.h"

namespace ZObj {

class ZOBJ_API CTreeBase : public CListNodeBase, public CListBase {
public:
	CTreeBase() {}
	// A copy is a new node without parent or children.
	CTreeBase(const CTreeBase&) : CListNodeBase(), CListBase() {}
	CTreeBase& operator=(const CTreeBase&) { return *this; }
	~CTreeBase() override;

	// The node whose children list holds this node; null for a root.
	CTreeBase* GetParent() const { return static_cast<CTreeBase*>(CListNodeBase::Owner()); }
	CTreeBase* GetFirstChild() const { return cast(CListBase::First()); }
	CTreeBase* GetLastChild() const { return cast(CListBase::Last()); }
	CTreeBase* GetNextSibling() const { return cast(CListNodeBase::Next()); }
	CTreeBase* GetPreviousSibling() const { return cast(CListNodeBase::Previous()); }
	bool HasChildren() const { return !CListBase::IsEmpty(); }
	int ChildCount() const { return CListBase::Count(); }

	// Appending a child makes this node its parent (moving it from any other parent).
	void AddChildFirst(CTreeBase* child) { CListBase::AddFirst(child); }
	void AddChildLast(CTreeBase* child) { CListBase::AddLast(child); }
	void AddChild(CTreeBase* child) { AddChildLast(child); }
	// `position` must be a child of this node.
	void InsertChildBefore(CTreeBase* position, CTreeBase* child) { CListBase::InsertBefore(position, child); }
	void InsertChildAfter(CTreeBase* position, CTreeBase* child) { CListBase::InsertAfter(position, child); }
	// Deletes every child (and so every descendant).
	void DeleteAllChildren() { CListBase::DeleteAll(); }

	// Depth-first, parent before children: the node after this one in the walk of the subtree of
	// `root`, or null at the end.
	CTreeBase* GetNextInSubtree(const CTreeBase* root) const;

private:
	// Every node of a children list is a tree node, so the cast from the list node is sound.
	static CTreeBase* cast(CListNodeBase* node) { return static_cast<CTreeBase*>(node); }
};

// Typed access over CTreeBase: `TNode` is the node class itself (siblings), `TChild` the class of its
// children and `TParent` the class of its parent. All three derive from CTreeBase.
template <class TNode, class TChild = TNode, class TParent = TNode> class CTree : public CTreeBase {
public:
	TParent* GetParent() const { return down<TParent>(CTreeBase::GetParent()); }
	TChild* GetFirstChild() const { return down<TChild>(CTreeBase::GetFirstChild()); }
	TChild* GetLastChild() const { return down<TChild>(CTreeBase::GetLastChild()); }
	TNode* GetNextSibling() const { return down<TNode>(CTreeBase::GetNextSibling()); }
	TNode* GetPreviousSibling() const { return down<TNode>(CTreeBase::GetPreviousSibling()); }
	TNode* Next() const { return GetNextSibling(); }
	TNode* Previous() const { return GetPreviousSibling(); }

	void AddChildFirst(TChild* child) { CTreeBase::AddChildFirst(child); }
	void AddChildLast(TChild* child) { CTreeBase::AddChildLast(child); }
	void AddChild(TChild* child) { CTreeBase::AddChildLast(child); }
	void InsertChildBefore(TChild* position, TChild* child) { CTreeBase::InsertChildBefore(position, child); }
	void InsertChildAfter(TChild* position, TChild* child) { CTreeBase::InsertChildAfter(position, child); }

private:
	template <class T> static T* down(CTreeBase* node) { return node == nullptr ? nullptr : static_cast<T*>(node); }
};

} // namespace ZObj

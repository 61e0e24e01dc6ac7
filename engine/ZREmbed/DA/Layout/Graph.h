#pragma once
// The neighbour graph of the blocks of a page: which block lies directly above, below, left or right of
// which. A node is a list of link ends; a link is two list nodes in one heap object, one end in each of
// its two nodes' lists, each end storing where the other node lies as seen from its own. Deleting a link
// takes it out of both lists; destroying a node deletes every link that touches it.

#include <ZObj/List.h>

#include <cstddef>

namespace DAEmbed_PAVO4 {

enum TNeighbourDirection {
	ND_Above = 0,
	ND_Right = 1,
	ND_Below = 2,
	ND_Left = 3,
	// The two rectangles overlap (set at both ends).
	ND_Overlap = 4,
	ND_Unset = 5
};

class CGraphLink;

// A list node with the tag that tells which end of its link it is (0 first, 1 second) and the direction
// stored at that end.
class CTaggedListNode : public ZObj::CListNodeBase {
public:
	explicit CTaggedListNode(int tag) : Tag(tag), Direction(ND_Unset) {}

	int Tag;
	TNeighbourDirection Direction;
};

class CListNode1 : public CTaggedListNode {
public:
	CListNode1() : CTaggedListNode(0) {}
};

class CListNode2 : public CTaggedListNode {
public:
	CListNode2() : CTaggedListNode(1) {}
};

// A node of the graph: a list of link ends (the second base of a document object). Deleting the list's
// nodes deletes whole links.
typedef ZObj::CListBase CGraphNode;

class CGraphLink : public CListNode1, public CListNode2 {
public:
	// Appends the first end to `first`'s list and the second end to `second`'s, both directions unset. A
	// link from a node to itself is an internal error.
	CGraphLink(CGraphNode* first, CGraphNode* second);
	// Takes the link out of both nodes' lists.
	~CGraphLink() override;
	CGraphLink(const CGraphLink&) = delete;
	CGraphLink& operator=(const CGraphLink&) = delete;

	// Links live on the calling thread's current memory manager.
	static void* operator new(std::size_t size);
	static void operator delete(void* block) noexcept;

	CGraphNode* FirstNode() const { return static_cast<CGraphNode*>(CListNode1::Owner()); }
	CGraphNode* SecondNode() const { return static_cast<CGraphNode*>(CListNode2::Owner()); }
	CTaggedListNode* FirstEnd() { return static_cast<CListNode1*>(this); }
	// The link that a list node of a node's list belongs to; a tag other than 0 or 1 is an internal error.
	static CGraphLink* OfEnd(ZObj::CListNodeBase* end);
	// Links of a node in list order: the first link, and the link after `link` (null at the end).
	static CGraphLink* FirstOf(const CGraphNode* node);
	CGraphLink* NextOf(const CGraphNode* node);
	CTaggedListNode* SecondEnd() { return static_cast<CListNode2*>(this); }

	// The end of the link that lies in `node`'s list, and the other end; a node that is neither end's is
	// an internal error.
	CTaggedListNode* EndOf(const CGraphNode* node);
	CTaggedListNode* OtherEnd(const CGraphNode* node);
	// The node at the other end, seen from `node`.
	CGraphNode* OtherNode(const CGraphNode* node);
	// Where the other node lies as seen from `node`, and setting it.
	TNeighbourDirection DirectionAt(const CGraphNode* node) { return EndOf(node)->Direction; }
	void SetDirectionAt(const CGraphNode* node, TNeighbourDirection direction);
	// The end is moved from its node's list to the end of `target`'s list (the other end stays).
	void MoveEnd(const CGraphNode* from, CGraphNode* target);
};

} // namespace DAEmbed_PAVO4

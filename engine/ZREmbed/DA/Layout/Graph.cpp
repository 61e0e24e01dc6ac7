#include "Graph.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

namespace DAEmbed_PAVO4 {

namespace {

[[noreturn]] void graphError(const wchar_t* what, int line)
{
	ZObj::GenerateInternalError(0, what, L"", __FILE__, line, 0);
}

} // namespace

CGraphLink* CGraphLink::OfEnd(ZObj::CListNodeBase* end)
{
	CTaggedListNode* tagged = static_cast<CTaggedListNode*>(end);
	switch (tagged->Tag) {
	case 0:
		return static_cast<CGraphLink*>(static_cast<CListNode1*>(tagged));
	case 1:
		return static_cast<CGraphLink*>(static_cast<CListNode2*>(tagged));
	default:
		graphError(L"CGraphLink::OfEnd: list node is no link end", __LINE__);
	}
}

CGraphLink* CGraphLink::FirstOf(const CGraphNode* node)
{
	return node->First() == nullptr ? nullptr : OfEnd(node->First());
}

CGraphLink* CGraphLink::NextOf(const CGraphNode* node)
{
	ZObj::CListNodeBase* next = EndOf(node)->Next();
	return next == nullptr ? nullptr : OfEnd(next);
}

CGraphLink::CGraphLink(CGraphNode* first, CGraphNode* second)
{
	if (first == second) {
		graphError(L"CGraphLink: link from a node to itself", __LINE__);
	}
	first->AddLast(static_cast<CListNode1*>(this));
	second->AddLast(static_cast<CListNode2*>(this));
}

CGraphLink::~CGraphLink()
{
	CListNode2::Detach();
	CListNode1::Detach();
}

void* CGraphLink::operator new(std::size_t size)
{
	return ZObj::doAlloc(size);
}

void CGraphLink::operator delete(void* block) noexcept
{
	ZObj::doFree(block);
}

CTaggedListNode* CGraphLink::EndOf(const CGraphNode* node)
{
	if (CListNode1::Owner() == node) {
		return FirstEnd();
	}
	if (CListNode2::Owner() == node) {
		return SecondEnd();
	}
	graphError(L"CGraphLink::EndOf: link does not touch the node", __LINE__);
}

CTaggedListNode* CGraphLink::OtherEnd(const CGraphNode* node)
{
	return EndOf(node) == FirstEnd() ? SecondEnd() : FirstEnd();
}

CGraphNode* CGraphLink::OtherNode(const CGraphNode* node)
{
	return static_cast<CGraphNode*>(OtherEnd(node)->Owner());
}

void CGraphLink::SetDirectionAt(const CGraphNode* node, TNeighbourDirection direction)
{
	if (CListNode1::Owner() == node) {
		FirstEnd()->Direction = direction;
	} else if (CListNode2::Owner() == node) {
		SecondEnd()->Direction = direction;
	} else {
		graphError(L"CGraphLink::SetDirectionAt: link does not touch the node", __LINE__);
	}
}

void CGraphLink::MoveEnd(const CGraphNode* from, CGraphNode* target)
{
	target->AddLast(EndOf(from));
}

} // namespace DAEmbed_PAVO4

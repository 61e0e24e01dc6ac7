#include <ZObj/List.h>

#include <ZObj/Exceptions.h>

namespace ZObj {

void CListNodeBase::Detach()
{
	if (owner != nullptr) {
		owner->unlink(this);
	}
}

void CListBase::link(CListNodeBase* previousNode, CListNodeBase* node, CListNodeBase* nextNode)
{
	ZOBJ_ASSERT(node != nullptr);
	node->Detach();
	node->owner = this;
	node->previous = previousNode;
	node->next = nextNode;
	if (previousNode != nullptr) {
		previousNode->next = node;
	} else {
		first = node;
	}
	if (nextNode != nullptr) {
		nextNode->previous = node;
	} else {
		last = node;
	}
}

void CListBase::unlink(CListNodeBase* node)
{
	if (node->previous != nullptr) {
		node->previous->next = node->next;
	} else {
		first = node->next;
	}
	if (node->next != nullptr) {
		node->next->previous = node->previous;
	} else {
		last = node->previous;
	}
	node->owner = nullptr;
	node->next = nullptr;
	node->previous = nullptr;
}

int CListBase::Count() const
{
	int count = 0;
	for (const CListNodeBase* node = first; node != nullptr; node = node->next) {
		count++;
	}
	return count;
}

void CListBase::AddFirst(CListNodeBase* node)
{
	ZOBJ_ASSERT(node != nullptr);
	// Unlink first: the node may be this list's own first node.
	node->Detach();
	link(nullptr, node, first);
}

void CListBase::AddLast(CListNodeBase* node)
{
	ZOBJ_ASSERT(node != nullptr);
	node->Detach();
	link(last, node, nullptr);
}

void CListBase::InsertBefore(CListNodeBase* position, CListNodeBase* node)
{
	ZOBJ_ASSERT(position != nullptr && position->owner == this && node != nullptr);
	if (node == position) {
		return;
	}
	node->Detach();
	link(position->previous, node, position);
}

void CListBase::InsertAfter(CListNodeBase* position, CListNodeBase* node)
{
	ZOBJ_ASSERT(position != nullptr && position->owner == this && node != nullptr);
	if (node == position) {
		return;
	}
	node->Detach();
	link(position, node, position->next);
}

void CListBase::AddListFirst(CListBase& other)
{
	if (&other == this) {
		return;
	}
	while (other.last != nullptr) {
		AddFirst(other.last);
	}
}

void CListBase::AddListLast(CListBase& other)
{
	if (&other == this) {
		return;
	}
	while (other.first != nullptr) {
		AddLast(other.first);
	}
}

void CListBase::DeleteAll()
{
	// A node's destructor unlinks it (and may unlink others, as objects with two list nodes do), so
	// always take the current first node.
	while (first != nullptr) {
		delete first;
	}
}

void CListBase::DetachAll()
{
	while (first != nullptr) {
		unlink(first);
	}
}

} // namespace ZObj

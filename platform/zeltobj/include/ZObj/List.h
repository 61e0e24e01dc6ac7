#pragma once
// Intrusive doubly linked lists: the links live inside the objects.
//
// A node is in at most one list at a time. Adding a node that is already in a list moves it. A list owns
// its nodes: DeleteAll (and the list's destructor) deletes every node through its virtual destructor,
// and a node's destructor unlinks it from its list, so deleting a node anywhere keeps its list sound.

#include "Types.h"

namespace ZObj {

class CListBase;

class ZOBJ_API CListNodeBase {
public:
	CListNodeBase() : owner(nullptr), next(nullptr), previous(nullptr) {}
	// A copy is a new, unlinked node.
	CListNodeBase(const CListNodeBase&) : owner(nullptr), next(nullptr), previous(nullptr) {}
	CListNodeBase& operator=(const CListNodeBase&) { return *this; }
	virtual ~CListNodeBase() { Detach(); }

	CListBase* Owner() const { return owner; }
	CListNodeBase* Next() const { return next; }
	CListNodeBase* Previous() const { return previous; }
	CListNodeBase* Prev() const { return previous; }
	bool IsInList() const { return owner != nullptr; }
	// Unlinks the node from its list (nothing when it is in none).
	void Detach();

private:
	CListBase* owner;
	CListNodeBase* next;
	CListNodeBase* previous;

	friend class CListBase;
};

class ZOBJ_API CListBase {
public:
	CListBase() : first(nullptr), last(nullptr) {}
	CListBase(const CListBase&) = delete;
	CListBase& operator=(const CListBase&) = delete;
	virtual ~CListBase() { DeleteAll(); }

	CListNodeBase* First() const { return first; }
	CListNodeBase* Last() const { return last; }
	bool IsEmpty() const { return first == nullptr; }
	// Walks the list.
	int Count() const;
	bool Has(const CListNodeBase* node) const { return node != nullptr && node->owner == this; }

	void AddFirst(CListNodeBase* node);
	void AddLast(CListNodeBase* node);
	// `position` must be a node of this list.
	void InsertBefore(CListNodeBase* position, CListNodeBase* node);
	void InsertAfter(CListNodeBase* position, CListNodeBase* node);
	// Moves every node of `other`, in order, to the start / end of this list.
	void AddListFirst(CListBase& other);
	void AddListLast(CListBase& other);

	// Deletes every node, first to last.
	void DeleteAll();
	// Unlinks every node without deleting it.
	void DetachAll();

private:
	CListNodeBase* first;
	CListNodeBase* last;

	void link(CListNodeBase* previousNode, CListNodeBase* node, CListNodeBase* nextNode);
	void unlink(CListNodeBase* node);

	friend class CListNodeBase;
};

template <class T> class CList;

// A node of a list of `T` (T derives from this class) that lives in lists of type `TList`.
template <class T, class TList = CList<T>> class CListNode : public CListNodeBase {
public:
	TList* Owner() const { return static_cast<TList*>(CListNodeBase::Owner()); }
	T* Next() const { return cast(CListNodeBase::Next()); }
	T* Previous() const { return cast(CListNodeBase::Previous()); }
	T* Prev() const { return Previous(); }

private:
	static T* cast(CListNodeBase* node) { return node == nullptr ? nullptr : static_cast<T*>(node); }
};

// A list of `T` (T derives from CListNodeBase).
template <class T> class CList : public CListBase {
public:
	T* First() const { return cast(CListBase::First()); }
	T* Last() const { return cast(CListBase::Last()); }
	static T* Next(const T* node) { return cast(node->CListNodeBase::Next()); }
	static T* Previous(const T* node) { return cast(node->CListNodeBase::Previous()); }

	void AddFirst(T* node) { CListBase::AddFirst(node); }
	void AddLast(T* node) { CListBase::AddLast(node); }
	void InsertBefore(T* position, T* node) { CListBase::InsertBefore(position, node); }
	void InsertAfter(T* position, T* node) { CListBase::InsertAfter(position, node); }

	class CIterator {
	public:
		explicit CIterator(T* node) : node(node) {}
		T* operator*() const { return node; }
		CIterator& operator++()
		{
			node = CList::Next(node);
			return *this;
		}
		bool operator!=(const CIterator& other) const { return node != other.node; }

	private:
		T* node;
	};
	// Range-for over the nodes; the current node must not be unlinked during the walk.
	CIterator begin() const { return CIterator(First()); }
	CIterator end() const { return CIterator(nullptr); }

private:
	static T* cast(CListNodeBase* node) { return node == nullptr ? nullptr : static_cast<T*>(node); }
};

} // namespace ZObj

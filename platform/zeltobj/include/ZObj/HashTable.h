#pragma once
// Hash containers: CHashTable<T> (a set) and, in Map.h, CMap<K, V>.
//
// Both chain their entries in a bucket array whose size is a prime from UpperPrimeNumber; the table grows
// when it holds more entries than buckets. Entries and buckets come from the policy's manager (by default
// the thread's current one) and always return to the manager that gave them. Iteration order is the
// table's own (bucket order) and changes when the table grows. Keys are hashed with HashKey(key), found
// by argument-dependent lookup, so a key type of another namespace brings its own HashKey; equality is
// operator==.

#include "Exceptions.h"
#include "Memory.h"
#include "MemoryManagers.h"
#include "UnicodeString.h"

#include <new>
#include <type_traits>
#include <utility>

namespace ZObj {

// The smallest prime of the foundation's table that is >= n (the largest prime of the table for larger
// n). The table grows by about a factor of 1.5 to 2, so sizes chosen from it stay near the request.
ZOBJ_API int UpperPrimeNumber(int n);

// Hashes of the common key types.
inline unsigned HashKey(uint64 value)
{
	// Mixes high bits into low ones so that keys differing only in high bits do not share a bucket.
	value ^= value >> 33;
	value *= 0xFF51AFD7ED558CCDull;
	value ^= value >> 33;
	return static_cast<unsigned>(value);
}
inline unsigned HashKey(int64 value)
{
	return HashKey(static_cast<uint64>(value));
}
inline unsigned HashKey(int32 value)
{
	return HashKey(static_cast<uint64>(static_cast<uint32>(value)));
}
inline unsigned HashKey(uint32 value)
{
	return HashKey(static_cast<uint64>(value));
}
inline unsigned HashKey(int16 value)
{
	return HashKey(static_cast<uint64>(static_cast<uint16>(value)));
}
inline unsigned HashKey(uint16 value)
{
	return HashKey(static_cast<uint64>(value));
}
inline unsigned HashKey(char value)
{
	return HashKey(static_cast<uint64>(static_cast<unsigned char>(value)));
}
inline unsigned HashKey(unsigned char value)
{
	return HashKey(static_cast<uint64>(value));
}
inline unsigned HashKey(wchar_t value)
{
	return HashKey(static_cast<uint64>(static_cast<uint32>(value)));
}
inline unsigned HashKey(const void* pointer)
{
	return HashKey(static_cast<uint64>(reinterpret_cast<std::uintptr_t>(pointer)));
}
inline unsigned HashKey(const CUnicodeString& text)
{
	return GetUnicodeStringHash(text);
}
ZOBJ_API unsigned HashKey(const CString& text);

namespace HashDetail {

struct CNode {
	CNode* next;
	unsigned hash;
};

// The type-independent part: buckets, chains, growth and the walk.
class ZOBJ_API CTableBase {
public:
	int Size() const { return count; }
	bool IsEmpty() const { return count == 0; }
	int BucketCount() const { return bucketCount; }

protected:
	CNode** buckets;
	int bucketCount;
	int count;

	CTableBase() : buckets(nullptr), bucketCount(0), count(0) {}
	CTableBase(const CTableBase&) = delete;
	CTableBase& operator=(const CTableBase&) = delete;

	CNode* chain(unsigned hash) const { return bucketCount == 0 ? nullptr : buckets[hash % bucketCount]; }
	// Links a new node, first making room (buckets from `manager`).
	void link(CNode* node, IMemoryManager* manager);
	// Unlinks a node of the table.
	void unlink(CNode* node);
	CNode* first() const;
	CNode* next(const CNode* node) const;
	// Unlinks every node, handing each to `destroy`, and frees the buckets.
	void clear(void (*destroy)(CNode* node));
	void swapWith(CTableBase& other);

private:
	void rehash(int newBucketCount, IMemoryManager* manager);
};

template <class K> const K& KeyOf(const K& key)
{
	return key;
}

} // namespace HashDetail

// Position of an entry during a walk; null at the end.
typedef const void* THashPosition;

// The shared template of CHashTable and CMap. `TEntry` derives from HashDetail::CNode and has a `Key`.
template <class TEntry, class TKey, class M> class CHashTableImpl : public HashDetail::CTableBase {
public:
	~CHashTableImpl() { DeleteAll(); }

	bool Has(const TKey& key) const { return find(key) != nullptr; }
	// Removes the entry of the key; false when there was none.
	bool Delete(const TKey& key)
	{
		TEntry* entry = find(key);
		if (entry == nullptr) {
			return false;
		}
		DeleteAt(entry);
		return true;
	}
	void DeleteAll() { clear(&destroyNode); }

	THashPosition GetFirstPosition() const { return first(); }
	THashPosition GetNextPosition(THashPosition position) const
	{
		return next(static_cast<const HashDetail::CNode*>(position));
	}
	const TKey& GetKey(THashPosition position) const { return entryAt(position)->Key; }
	// Removes the entry at a position of a walk; take the next position first.
	void DeleteAt(THashPosition position)
	{
		TEntry* entry = entryAt(position);
		unlink(entry);
		destroyNode(entry);
	}

	class CIterator {
	public:
		CIterator(const CHashTableImpl* table, HashDetail::CNode* node) : table(table), node(node) {}
		TEntry& operator*() const { return *static_cast<TEntry*>(node); }
		TEntry* operator->() const { return static_cast<TEntry*>(node); }
		CIterator& operator++()
		{
			node = table->next(node);
			return *this;
		}
		bool operator!=(const CIterator& other) const { return node != other.node; }

	private:
		const CHashTableImpl* table;
		HashDetail::CNode* node;
	};
	CIterator begin() const { return CIterator(this, first()); }
	CIterator end() const { return CIterator(this, nullptr); }

protected:
	CHashTableImpl() {}

	TEntry* find(const TKey& key) const
	{
		const unsigned hash = HashKey(key);
		for (HashDetail::CNode* node = chain(hash); node != nullptr; node = node->next) {
			if (node->hash == hash && static_cast<TEntry*>(node)->Key == key) {
				return static_cast<TEntry*>(node);
			}
		}
		return nullptr;
	}
	// Builds an entry from the arguments and links it; the key must not be in the table yet.
	template <class... Args> TEntry* insert(unsigned hash, Args&&... args)
	{
		void* block = doAllocOn(M::Manager(), sizeof(TEntry));
		TEntry* entry;
		try {
			entry = new (block) TEntry(std::forward<Args>(args)...);
		} catch (...) {
			doFree(block);
			throw;
		}
		entry->hash = hash;
		try {
			link(entry, M::Manager());
		} catch (...) {
			destroyNode(entry);
			throw;
		}
		return entry;
	}
	TEntry* entryAt(THashPosition position) const
	{
		ZOBJ_ASSERT(position != nullptr);
		return static_cast<TEntry*>(const_cast<HashDetail::CNode*>(static_cast<const HashDetail::CNode*>(position)));
	}

private:
	static void destroyNode(HashDetail::CNode* node)
	{
		TEntry* entry = static_cast<TEntry*>(node);
		entry->~TEntry();
		doFree(entry);
	}
};

namespace HashDetail {

template <class T> struct CSetEntry : CNode {
	T Key;
	template <class... Args> explicit CSetEntry(Args&&... args) : Key(std::forward<Args>(args)...) {}
};

} // namespace HashDetail

// A set of values.
template <class T, class M = CurrentMemoryManager>
class CHashTable : public CHashTableImpl<HashDetail::CSetEntry<T>, T, M> {
	typedef CHashTableImpl<HashDetail::CSetEntry<T>, T, M> TImpl;

public:
	CHashTable() {}
	CHashTable(CHashTable&& other) noexcept { this->swapWith(other); }
	CHashTable& operator=(CHashTable&& other) noexcept
	{
		this->swapWith(other);
		return *this;
	}

	// Adds the value; false when it was already there.
	bool Add(const T& value)
	{
		if (this->find(value) != nullptr) {
			return false;
		}
		this->insert(HashKey(value), value);
		return true;
	}
	bool Add(T&& value)
	{
		if (this->find(value) != nullptr) {
			return false;
		}
		const unsigned hash = HashKey(value);
		this->insert(hash, std::move(value));
		return true;
	}
	const T& GetValue(THashPosition position) const { return this->GetKey(position); }
	void CopyTo(CHashTable& destination) const
	{
		if (&destination == this) {
			return;
		}
		destination.DeleteAll();
		for (const auto& entry : *this) {
			destination.Add(entry.Key);
		}
	}
};

} // namespace ZObj

#pragma once
// CMap<K, V>: a hash map from keys to values (see HashTable.h for hashing, growth and memory).

#include "HashTable.h"

namespace ZObj {

namespace HashDetail {

template <class K, class V> struct CMapEntry : CNode {
	K Key;
	V Value;
	template <class KeyArg, class... ValueArgs>
	CMapEntry(KeyArg&& key, ValueArgs&&... value)
		: Key(std::forward<KeyArg>(key)), Value(std::forward<ValueArgs>(value)...)
	{}
};

} // namespace HashDetail

template <class K, class V, class M = CurrentMemoryManager>
class CMap : public CHashTableImpl<HashDetail::CMapEntry<K, V>, K, M> {
	typedef CHashTableImpl<HashDetail::CMapEntry<K, V>, K, M> TImpl;

public:
	typedef HashDetail::CMapEntry<K, V> TEntry;

	CMap() {}
	CMap(CMap&& other) noexcept { this->swapWith(other); }
	CMap& operator=(CMap&& other) noexcept
	{
		this->swapWith(other);
		return *this;
	}

	// Stores the value under the key, replacing an earlier one; returns the stored value.
	template <class Value> V& Set(const K& key, Value&& value)
	{
		TEntry* entry = this->find(key);
		if (entry != nullptr) {
			entry->Value = std::forward<Value>(value);
			return entry->Value;
		}
		return this->insert(HashKey(key), key, std::forward<Value>(value))->Value;
	}
	// The value of the key, default-constructed and stored when the key is new.
	V& GetOrCreate(const K& key)
	{
		TEntry* entry = this->find(key);
		return entry != nullptr ? entry->Value : this->insert(HashKey(key), key)->Value;
	}
	// The value of a key that must be present (internal error otherwise).
	V& Get(const K& key)
	{
		TEntry* entry = this->find(key);
		ZOBJ_ASSERT(entry != nullptr);
		return entry->Value;
	}
	const V& Get(const K& key) const
	{
		const TEntry* entry = this->find(key);
		ZOBJ_ASSERT(entry != nullptr);
		return entry->Value;
	}
	// Copies the value of the key into `value`; false (and `value` untouched) when the key is absent.
	bool Lookup(const K& key, V& value) const
	{
		const TEntry* entry = this->find(key);
		if (entry == nullptr) {
			return false;
		}
		value = entry->Value;
		return true;
	}
	// The stored value of the key, or null.
	V* Lookup(const K& key)
	{
		TEntry* entry = this->find(key);
		return entry == nullptr ? nullptr : &entry->Value;
	}
	const V* Lookup(const K& key) const
	{
		const TEntry* entry = this->find(key);
		return entry == nullptr ? nullptr : &entry->Value;
	}

	V& GetValue(THashPosition position) const { return this->entryAt(position)->Value; }

	void CopyTo(CMap& destination) const
	{
		if (&destination == this) {
			return;
		}
		destination.DeleteAll();
		for (const TEntry& entry : *this) {
			destination.Set(entry.Key, entry.Value);
		}
	}
};

} // namespace ZObj

#pragma once
// A growable array of plain values on the C library heap. The recognition machinery keeps its long-lived,
// shared bookkeeping here (module contexts, pooled managers, queued tasks): such arrays outlive calls and
// are touched from several threads, while the foundation's current memory manager changes per call and per
// thread. Growth adds the larger of what is needed and max(8, capacity / 2) entries; a refused block raises
// the foundation's memory exception and leaves the array as it was.

#include <ZObj/Exceptions.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T> class CHeapArray {
	static_assert(std::is_trivially_copyable<T>::value, "entries are moved as bytes");

public:
	CHeapArray() : items(nullptr), count(0), capacity(0) {}
	~CHeapArray() { std::free(items); }
	CHeapArray(const CHeapArray&) = delete;
	CHeapArray& operator=(const CHeapArray&) = delete;

	int Size() const { return count; }
	bool IsEmpty() const { return count == 0; }
	T& operator[](int index) { return items[index]; }
	const T& operator[](int index) const { return items[index]; }

	void Add(const T& value)
	{
		if (count == capacity) {
			grow(1);
		}
		items[count++] = value;
	}
	// Removes one entry, keeping the order of the rest.
	void RemoveAt(int index)
	{
		std::memmove(items + index, items + index + 1, sizeof(T) * static_cast<size_t>(count - index - 1));
		count--;
	}
	// The index of the first entry equal to `value`, or -1.
	int Find(const T& value) const
	{
		for (int i = 0; i < count; i++) {
			if (items[i] == value) {
				return i;
			}
		}
		return -1;
	}
	void SetSize(int newSize)
	{
		if (newSize > capacity) {
			grow(newSize - count);
		}
		count = newSize;
	}
	// Empties the array and gives its buffer back.
	void FreeBuffer()
	{
		std::free(items);
		items = nullptr;
		count = 0;
		capacity = 0;
	}

private:
	T* items;
	int count;
	int capacity;

	void grow(int needed)
	{
		int step = capacity / 2 > 8 ? capacity / 2 : 8;
		if (needed > step) {
			step = needed;
		}
		void* block = std::realloc(items, sizeof(T) * static_cast<size_t>(capacity + step));
		if (block == nullptr) {
			ZObj::ThrowMemoryException();
		}
		items = static_cast<T*>(block);
		capacity += step;
	}
};

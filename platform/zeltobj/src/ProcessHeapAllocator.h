#pragma once
// Allocator for the foundation's process-wide registries. They outlive every call and every manager, so
// they take their memory from the C heap directly, whatever manager the registering thread has current
// and whatever global operator new the process uses.

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ZObj {

template <class T> struct CProcessHeapAllocator {
	typedef T value_type;
	CProcessHeapAllocator() = default;
	template <class U> CProcessHeapAllocator(const CProcessHeapAllocator<U>&) {}
	T* allocate(std::size_t count) { return static_cast<T*>(ProcessHeap()->Alloc(checkedBytes(count))); }
	void deallocate(T* block, std::size_t) { ProcessHeap()->Free(block); }
	template <class U> bool operator==(const CProcessHeapAllocator<U>&) const { return true; }
	template <class U> bool operator!=(const CProcessHeapAllocator<U>&) const { return false; }

private:
	static int checkedBytes(std::size_t count)
	{
		if (count > static_cast<std::size_t>(0x7FFFFFFF) / sizeof(T)) {
			ThrowMemoryException();
		}
		return static_cast<int>(count * sizeof(T));
	}
};

template <class T> using CProcessHeapVector = std::vector<T, CProcessHeapAllocator<T>>;

// A copy of a zero-terminated text on the process heap; free with ProcessHeap()->Free.
template <class Char> Char* CopyToProcessHeap(const Char* text)
{
	std::size_t length = 0;
	while (text[length] != 0) {
		length++;
	}
	if (length >= static_cast<std::size_t>(0x7FFFFFFF) / sizeof(Char)) {
		ThrowMemoryException();
	}
	Char* copy = static_cast<Char*>(ProcessHeap()->Alloc(static_cast<int>((length + 1) * sizeof(Char))));
	std::memcpy(copy, text, (length + 1) * sizeof(Char));
	return copy;
}

} // namespace ZObj

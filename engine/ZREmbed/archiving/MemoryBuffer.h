#pragma once
// A growable block of bytes over a memory manager; the target of unpacking. Setting the capacity does
// not keep the contents.

#include <ZObj/Memory.h>

class CMemoryBuffer {
public:
	// Allocates `initialCapacity` bytes unless it is 0. With `roundToPages` capacities are rounded up to
	// multiples of 4096. A null manager is an internal error.
	CMemoryBuffer(ZObj::IMemoryManager* manager, int initialCapacity, bool roundToPages);
	// Returns a block still held to the manager.
	~CMemoryBuffer();
	CMemoryBuffer(const CMemoryBuffer&) = delete;
	CMemoryBuffer& operator=(const CMemoryBuffer&) = delete;

	// Frees the old block and allocates `capacity` bytes (rounded when asked) unless the capacity is
	// already that; the length becomes 0. A failed allocation raises the memory exception.
	void SetCapacity(int capacity);
	// 0 <= length <= capacity, else an internal error.
	void SetLength(int length);
	// Hands the block out; the buffer is left empty (length and capacity 0).
	void* Detach();

	void* Data() const { return data; }
	int Length() const { return length; }
	int Capacity() const { return capacity; }

private:
	ZObj::IMemoryManager* manager;
	void* data;
	int length;
	int capacity;
	bool roundToPages;
};

#include "MemoryBuffer.h"

#include <ZObj/Exceptions.h>

namespace {

// The page size capacities are rounded to when asked.
const int PageRounding = 4096;

} // namespace

CMemoryBuffer::CMemoryBuffer(ZObj::IMemoryManager* manager_, int initialCapacity, bool roundToPages_)
	: manager(manager_), data(nullptr), length(0), capacity(0), roundToPages(roundToPages_)
{
	ZOBJ_ASSERT(manager != nullptr);
	if (initialCapacity != 0) {
		SetCapacity(initialCapacity);
	}
}

CMemoryBuffer::~CMemoryBuffer()
{
	manager->Free(data);
}

void CMemoryBuffer::SetCapacity(int newCapacity)
{
	ZOBJ_ASSERT(newCapacity >= 0);
	long long rounded = newCapacity;
	if (roundToPages) {
		rounded = (rounded + PageRounding - 1) / PageRounding * PageRounding;
		if (rounded > 0x7FFFFFFF) {
			ZObj::ThrowMemoryException();
		}
	}
	length = 0;
	if (rounded == capacity) {
		return;
	}
	manager->Free(data);
	data = nullptr;
	capacity = 0;
	if (rounded > 0) {
		data = manager->Alloc(static_cast<int>(rounded));
		capacity = static_cast<int>(rounded);
	}
}

void CMemoryBuffer::SetLength(int newLength)
{
	ZOBJ_ASSERT(newLength >= 0 && newLength <= capacity);
	length = newLength;
}

void* CMemoryBuffer::Detach()
{
	void* result = data;
	data = nullptr;
	length = 0;
	capacity = 0;
	return result;
}

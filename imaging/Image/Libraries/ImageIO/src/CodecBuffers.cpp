#include "../CodecBuffers.h"

#include <cstring>

namespace Image {

CCodecBufferInMemory::CCodecBufferInMemory(void* _buffer, int _capacity)
	: buffer(static_cast<ZObj::uint8*>(_buffer)), capacity(_capacity), dataLength(0)
{
	ZOBJ_ASSERT(buffer != nullptr);
	ZOBJ_ASSERT(capacity >= 1);
}

void CCodecBufferInMemory::SetDataLength(int length)
{
	ZOBJ_ASSERT(length >= 0 && length <= capacity);
	dataLength = length;
}

CCodecBufferOnHeap::CCodecBufferOnHeap(int _capacity) : capacity(_capacity), dataLength(0), block(nullptr)
{
	ZOBJ_ASSERT(capacity >= 1);
	block = new ZObj::uint8[capacity];
}

CCodecBufferOnHeap::CCodecBufferOnHeap(const void* source, int length) : capacity(length), dataLength(0), block(nullptr)
{
	ZOBJ_ASSERT(source != nullptr);
	ZOBJ_ASSERT(length >= 1);
	block = new ZObj::uint8[capacity];
	std::memcpy(block, source, capacity);
}

CCodecBufferOnHeap::~CCodecBufferOnHeap()
{
	delete[] block;
}

void CCodecBufferOnHeap::SetDataLength(int length)
{
	ZOBJ_ASSERT(length >= 0 && length <= capacity);
	dataLength = length;
}

} // namespace Image

#pragma once
// Codec buffers: the unit of bytes passed between the compressed-data streams and codec objects. A stream
// sets how many bytes are valid and hands the buffer to a codec; a codec fills an output buffer up to its
// capacity and records how many bytes it wrote. Capacities are fixed for a buffer's life.

#include <ZObj/Object.h>
#include <ZObj/Types.h>

namespace Image {

class ICodecBuffer : public virtual ZObj::IObject {
public:
	virtual int GetCapacity() const = 0;
	virtual int GetDataLength() const = 0;
	// 0 to the capacity inclusive; anything else is an internal error and changes nothing.
	virtual void SetDataLength(int length) = 0;
	virtual ZObj::uint8* GetBuffer() const = 0;
};

// Lends memory its creator owns and keeps valid while the buffer lives.
class CCodecBufferInMemory : public ICodecBuffer {
public:
	CCodecBufferInMemory(void* buffer, int capacity);
	int GetCapacity() const override { return capacity; }
	int GetDataLength() const override { return dataLength; }
	void SetDataLength(int length) override;
	ZObj::uint8* GetBuffer() const override { return buffer; }

private:
	ZObj::uint8* buffer;
	int capacity;
	int dataLength;
};

class CCodecBufferOnHeap : public ICodecBuffer {
public:
	// Uninitialised bytes.
	explicit CCodecBufferOnHeap(int capacity);
	// A copy of `length` bytes; the data length still starts at 0.
	CCodecBufferOnHeap(const void* source, int length);
	~CCodecBufferOnHeap() override;
	int GetCapacity() const override { return capacity; }
	int GetDataLength() const override { return dataLength; }
	void SetDataLength(int length) override;
	ZObj::uint8* GetBuffer() const override { return block; }

private:
	int capacity;
	int dataLength;
	ZObj::uint8* block;
};

} // namespace Image

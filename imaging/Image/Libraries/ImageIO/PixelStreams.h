#pragma once
// Pixel streams: bytes travel between images, files, archives and codecs through chains of small stream
// objects. A read chain is pulled (each filter asks its source for what it needs), a write chain is pushed
// (each filter converts and hands on to its target in the same call). A filter holds its neighbour by a
// counted reference, so a chain lives exactly as long as its outermost stream.
//
// Reference counts are plain integers: a chain belongs to one thread at a time.
//
// Misuse (null buffers or neighbours, negative counts, counts that are not a multiple of a stream's unit)
// raises internal errors; short or bad data raises "ERR_IMAGE_INVALID_IMAGE_FILE" with the chain's file name.

#include "ImageIOMessages.h"

#include <ZObj/FastArray.h>
#include <ZObj/Object.h>
#include <ZObj/Types.h>
#include <ZObj/UnicodeString.h>

namespace Image {

using ZObj::uint8;

class CReadImageStream : public ZObj::CFastObject {
public:
	// Starts over: the next Read delivers the first byte again.
	virtual void Reset() = 0;
	// Up to `count` bytes; fewer means the data behind the chain has ended.
	virtual int Read(void* buffer, int count) = 0;
	// Passes over up to `count` bytes; fewer means the data has ended.
	virtual int Skip(int count) = 0;
	// The file behind the chain, for messages.
	virtual ZObj::CUnicodeString GetFileName() const = 0;
};

class CWriteImageStream : public ZObj::CFastObject {
public:
	// Appends `count` bytes; the caller's data is never modified.
	virtual void Write(const void* data, int count) = 0;
	// Once before the first Write of an image and once after the last.
	virtual void Begin() = 0;
	virtual void End() = 0;
};

typedef ZObj::CPtr<CReadImageStream> CReadImageStreamPtr;
typedef ZObj::CPtr<CWriteImageStream> CWriteImageStreamPtr;

// A read filter over one source, which must not be null: starting over and the file name are the source's.
class CReadImageFilter : public CReadImageStream {
public:
	void Reset() override { source->Reset(); }
	ZObj::CUnicodeString GetFileName() const override { return source->GetFileName(); }

protected:
	explicit CReadImageFilter(CReadImageStream* _source) : source(_source) { ZOBJ_ASSERT(source != nullptr); }

	CReadImageStreamPtr source;
};

// A write filter over one target, which must not be null: Begin and End pass straight to the target.
class CWriteImageFilter : public CWriteImageStream {
public:
	void Begin() override { target->Begin(); }
	void End() override { target->End(); }

protected:
	explicit CWriteImageFilter(CWriteImageStream* _target) : target(_target) { ZOBJ_ASSERT(target != nullptr); }

	CWriteImageStreamPtr target;
};

// Exactly `count` bytes or "ERR_IMAGE_INVALID_IMAGE_FILE" with the stream's file name.
void ReadExact(CReadImageStream& stream, void* buffer, int count);
void SkipExact(CReadImageStream& stream, int count);

// Exchanges the first and third byte of every 3-byte pixel: red, green, blue to blue, green, red and back.
class CSwapColorComponentsReadStream : public CReadImageFilter {
public:
	explicit CSwapColorComponentsReadStream(CReadImageStream* source);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
};

class CSwapColorComponentsWriteStream : public CWriteImageFilter {
public:
	explicit CSwapColorComponentsWriteStream(CWriteImageStream* target);
	void Write(const void* data, int count) override;

private:
	// Rows of ordinary width need no heap block.
	static const int InlinePixels = 1000;
	ZObj::CFastArray<uint8, 3 * InlinePixels> work;
};

// Reverses the bit order of every byte, for data stored with the first pixel in the lowest bit.
class CSwapBitsInBytes : public CReadImageFilter {
public:
	explicit CSwapBitsInBytes(CReadImageStream* source);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
};

// Shared guard of the read and write operations.
inline void CheckBufferAndCount(const void* buffer, int count)
{
	ZOBJ_ASSERT(buffer != nullptr);
	ZOBJ_ASSERT(count >= 0);
}

} // namespace Image

#include "../PixelStreams.h"

#include <cstring>

namespace Image {

namespace {

const int PixelBytes = 3;

struct CBitReversalTable {
	uint8 Values[256];
	CBitReversalTable()
	{
		for (int i = 0; i < 256; i++) {
			int reversed = 0;
			for (int bit = 0; bit < 8; bit++) {
				if ((i & (1 << bit)) != 0) {
					reversed |= 0x80 >> bit;
				}
			}
			Values[i] = static_cast<uint8>(reversed);
		}
	}
};

const CBitReversalTable bitReversal;

} // namespace

void ReadExact(CReadImageStream& stream, void* buffer, int count)
{
	if (stream.Read(buffer, count) != count) {
		RaiseImageCheck(MsgInvalidImageFile(), stream.GetFileName());
	}
}

void SkipExact(CReadImageStream& stream, int count)
{
	if (stream.Skip(count) != count) {
		RaiseImageCheck(MsgInvalidImageFile(), stream.GetFileName());
	}
}

CSwapColorComponentsReadStream::CSwapColorComponentsReadStream(CReadImageStream* _source) : CReadImageFilter(_source) {}

int CSwapColorComponentsReadStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	const int pixels = source->Read(buffer, count) / PixelBytes;
	uint8* pixel = static_cast<uint8*>(buffer);
	for (int i = 0; i < pixels; i++, pixel += PixelBytes) {
		const uint8 first = pixel[0];
		pixel[0] = pixel[2];
		pixel[2] = first;
	}
	return pixels * PixelBytes;
}

int CSwapColorComponentsReadStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PixelBytes == 0);
	SkipExact(*source, count);
	return count;
}

CSwapColorComponentsWriteStream::CSwapColorComponentsWriteStream(CWriteImageStream* _target)
	: CWriteImageFilter(_target)
{}

void CSwapColorComponentsWriteStream::Write(const void* data, int count)
{
	ZOBJ_ASSERT(data != nullptr);
	ZOBJ_ASSERT(count >= 1 && count % PixelBytes == 0);
	if (work.Size() < count) {
		work.SetSize(count);
	}
	const uint8* from = static_cast<const uint8*>(data);
	uint8* to = work.GetPtr();
	for (int i = 0; i < count; i += PixelBytes) {
		to[i] = from[i + 2];
		to[i + 1] = from[i + 1];
		to[i + 2] = from[i];
	}
	target->Write(to, count);
}

CSwapBitsInBytes::CSwapBitsInBytes(CReadImageStream* _source) : CReadImageFilter(_source) {}

int CSwapBitsInBytes::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	const int delivered = source->Read(buffer, count);
	uint8* bytes = static_cast<uint8*>(buffer);
	for (int i = 0; i < delivered; i++) {
		bytes[i] = bitReversal.Values[bytes[i]];
	}
	return delivered;
}

int CSwapBitsInBytes::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	return source->Skip(count);
}

} // namespace Image

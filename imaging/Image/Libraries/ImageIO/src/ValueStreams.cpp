#include "../ValueStreams.h"

#include <algorithm>
#include <cstring>

namespace Image {

namespace {

const int PixelBytes = 3;
// Temporary pixel blocks are at least this many pixels.
const int MinimumBlockPixels = 8;

} // namespace

CGrayNormalizer::CGrayNormalizer(CReadImageStream* _source, int bitsPerSample) : CReadImageFilter(_source), maxValue(0)
{
	ZOBJ_ASSERT(bitsPerSample >= 1 && bitsPerSample <= 7);
	maxValue = static_cast<uint8>((1 << bitsPerSample) - 1);
}

int CGrayNormalizer::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	const int delivered = source->Read(buffer, count);
	uint8* bytes = static_cast<uint8*>(buffer);
	for (int i = 0; i < delivered; i++) {
		bytes[i] = static_cast<uint8>((bytes[i] & maxValue) * 255u / maxValue);
	}
	return delivered;
}

int CGrayNormalizer::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	return source->Skip(count);
}

CInvertReadStream::CInvertReadStream(CReadImageStream* _source) : CReadImageFilter(_source) {}

int CInvertReadStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	const int delivered = source->Read(buffer, count);
	uint8* bytes = static_cast<uint8*>(buffer);
	for (int i = 0; i < delivered; i++) {
		bytes[i] = static_cast<uint8>(~bytes[i]);
	}
	return delivered;
}

int CInvertReadStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	return source->Skip(count);
}

CInvertWriteStream::CInvertWriteStream(CWriteImageStream* _target) : CWriteImageFilter(_target) {}

void CInvertWriteStream::Write(const void* data, int count)
{
	CheckBufferAndCount(data, count);
	if (static_cast<int>(work.size()) < count) {
		work.resize(count);
	}
	const uint8* from = static_cast<const uint8*>(data);
	for (int i = 0; i < count; i++) {
		work[i] = static_cast<uint8>(~from[i]);
	}
	target->Write(work.data(), count);
}

CColorMaskToRGB::CColorMaskToRGB(CReadImageStream* _source, IColorMask* _mask) : CReadImageFilter(_source), mask(_mask)
{
	ZOBJ_ASSERT(mask != nullptr);
	pixelBytes();
}

int CColorMaskToRGB::pixelBytes() const
{
	const int width = mask->GetPixelWidth();
	ZOBJ_ASSERT(width == IColorMask::PW_16 || width == IColorMask::PW_32);
	return width == IColorMask::PW_16 ? 2 : 4;
}

int CColorMaskToRGB::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	const int width = pixelBytes();
	const int pixels = count / PixelBytes;
	if (pixels == 0) {
		return source->Read(buffer, 0);
	}
	ZOBJ_ASSERT(pixels <= 0x7FFFFFFF / 4);
	// 32-bit words keep the block aligned for either pixel width.
	std::vector<ZObj::uint32> block((static_cast<size_t>(std::max(pixels, MinimumBlockPixels)) * width + 3) / 4);
	const int delivered = source->Read(block.data(), pixels * width);
	ZOBJ_ASSERT(delivered % width == 0);
	const int converted = delivered / width;
	uint8* out = static_cast<uint8*>(buffer);
	if (width == 2) {
		mask->Convert16(reinterpret_cast<const ZObj::uint16*>(block.data()), out, converted);
	} else {
		mask->Convert32(block.data(), out, converted);
	}
	return PixelBytes * converted;
}

int CColorMaskToRGB::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PixelBytes == 0);
	const int width = pixelBytes();
	const int skipped = source->Skip(count / PixelBytes * width);
	ZOBJ_ASSERT(skipped % width == 0);
	return PixelBytes * (skipped / width);
}

} // namespace Image

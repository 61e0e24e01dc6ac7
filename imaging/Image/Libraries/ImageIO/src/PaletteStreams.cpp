#include "../PaletteStreams.h"

namespace Image {

namespace {

const int PixelBytes = 3;
const int MaxCheckedPaletteSize = 255;

// Replaces each byte by its table entry; an index past the table is bad file data.
void lookUp(CReadImageStream& source, uint8* bytes, int count, const uint8* table, int tableSize)
{
	for (int i = 0; i < count; i++) {
		if (bytes[i] >= tableSize) {
			RaiseImageCheck(MsgInvalidImageFile(), source.GetFileName());
		}
		bytes[i] = table[bytes[i]];
	}
}

} // namespace

CCheckPaletteCodesStream::CCheckPaletteCodesStream(CReadImageStream* _source, int _paletteSize)
	: source(_source), paletteSize(0)
{
	ZOBJ_ASSERT(source != nullptr);
	ZOBJ_ASSERT(_paletteSize >= 1 && _paletteSize <= MaxCheckedPaletteSize);
	paletteSize = static_cast<uint8>(_paletteSize);
}

int CCheckPaletteCodesStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	const int delivered = source->Read(buffer, count);
	const uint8* bytes = static_cast<const uint8*>(buffer);
	for (int i = 0; i < delivered; i++) {
		if (bytes[i] >= paletteSize) {
			RaiseImageCheck(MsgInvalidImageFile(), source->GetFileName());
		}
	}
	return delivered;
}

CColorMapToRGB::CColorMapToRGB(CReadImageStream* _source, IRGBColorMap* _palette) : source(_source), palette(_palette)
{
	ZOBJ_ASSERT(source != nullptr);
	ZOBJ_ASSERT(palette != nullptr);
}

int CColorMapToRGB::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	const int wanted = count / PixelBytes;
	work.SetSize(wanted);
	const int got = wanted > 0 ? source->Read(work.GetPtr(), wanted) : 0;
	const int size = palette->GetSize();
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < got; i++) {
		if (work[i] >= size) {
			RaiseImageCheck(MsgInvalidImageFile(), source->GetFileName());
		}
		const CRGBColor& color = palette->GetColor(work[i]);
		out[PixelBytes * i] = color.Blue;
		out[PixelBytes * i + 1] = color.Green;
		out[PixelBytes * i + 2] = color.Red;
	}
	return PixelBytes * got;
}

int CColorMapToRGB::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PixelBytes == 0);
	return PixelBytes * source->Skip(count / PixelBytes);
}

CColorMapToGray::CColorMapToGray(CReadImageStream* _source, IRGBColorMap* palette) : source(_source)
{
	ZOBJ_ASSERT(source != nullptr);
	ZOBJ_ASSERT(palette != nullptr && palette->IsGray());
	const int size = palette->GetSize();
	ZOBJ_ASSERT(size <= 256);
	table.SetSize(size);
	for (int i = 0; i < size; i++) {
		table[i] = static_cast<uint8>(255 - palette->GetColor(i).Red);
	}
}

int CColorMapToGray::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	const int delivered = source->Read(buffer, count);
	lookUp(*source, static_cast<uint8*>(buffer), delivered, table.GetPtr(), table.Size());
	return delivered;
}

CColorMapToBW::CColorMapToBW(CReadImageStream* _source, IRGBColorMap* palette) : source(_source)
{
	ZOBJ_ASSERT(source != nullptr);
	ZOBJ_ASSERT(palette != nullptr && palette->IsBlackAndWhite());
	const int size = palette->GetSize();
	ZOBJ_ASSERT(size <= 256);
	table.SetSize(size);
	for (int i = 0; i < size; i++) {
		table[i] = palette->GetColor(i).Red == 0 ? 0 : 1;
	}
}

int CColorMapToBW::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	const int delivered = source->Read(buffer, count);
	lookUp(*source, static_cast<uint8*>(buffer), delivered, table.GetPtr(), table.Size());
	return delivered;
}

} // namespace Image

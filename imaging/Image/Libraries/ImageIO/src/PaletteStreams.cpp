#include "../PaletteStreams.h"

#include "PaletteLookup.h"

namespace Image {

namespace {

const int MaxCheckedPaletteSize = 255;

// Reads up to `count` bytes and replaces each by its table entry; an index past the table is bad file data.
int readThroughTable(CReadImageStream& source, void* buffer, int count, const uint8* table, int tableSize)
{
	CheckBufferAndCount(buffer, count);
	const int delivered = source.Read(buffer, count);
	uint8* bytes = static_cast<uint8*>(buffer);
	for (int i = 0; i < delivered; i++) {
		if (bytes[i] >= tableSize) {
			RaiseImageCheck(MsgInvalidImageFile(), source.GetFileName());
		}
		bytes[i] = table[bytes[i]];
	}
	return delivered;
}

} // namespace

CCheckPaletteCodesStream::CCheckPaletteCodesStream(CReadImageStream* _source, int _paletteSize)
	: CReadImageFilter(_source), paletteSize(0)
{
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

CColorMapToRGB::CColorMapToRGB(CReadImageStream* _source, IRGBColorMap* _palette)
	: CReadImageFilter(_source), palette(_palette)
{
	ZOBJ_ASSERT(palette != nullptr);
}

int CColorMapToRGB::Read(void* buffer, int count)
{
	return ReadColorsThroughPalette(*source, *palette, work, buffer, count, [](const CRGBColor& color, uint8* pixel) {
		pixel[0] = color.Blue;
		pixel[1] = color.Green;
		pixel[2] = color.Red;
	});
}

int CColorMapToRGB::Skip(int count)
{
	return SkipColorsThroughPalette(*source, count);
}

CColorMapToGray::CColorMapToGray(CReadImageStream* _source, IRGBColorMap* palette) : CReadImageFilter(_source)
{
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
	return readThroughTable(*source, buffer, count, table.GetPtr(), table.Size());
}

CColorMapToBW::CColorMapToBW(CReadImageStream* _source, IRGBColorMap* palette) : CReadImageFilter(_source)
{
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
	return readThroughTable(*source, buffer, count, table.GetPtr(), table.Size());
}

} // namespace Image

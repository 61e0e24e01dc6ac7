#pragma once
// The read and skip steps shared by the streams that turn one-byte palette indexes into 3-byte colour
// pixels, whatever the palette's entry format.

#include "../PixelStreams.h"

namespace Image {

// Bytes of one colour pixel delivered per index byte read.
const int PaletteColorPixelBytes = 3;

// Reads the indexes of up to `count` / 3 pixels into `indexes` and writes each entry through
// `writeColor(entry, pixel)`; an index at or past the palette's size is bad file data. Returns the bytes
// written.
template <class TPalette, class TIndexes, class TWriteColor>
int ReadColorsThroughPalette(CReadImageStream& source, const TPalette& palette, TIndexes& indexes, void* buffer,
							 int count, TWriteColor writeColor)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PaletteColorPixelBytes == 0);
	const int wanted = count / PaletteColorPixelBytes;
	indexes.SetSize(wanted);
	const int got = wanted > 0 ? source.Read(indexes.GetPtr(), wanted) : 0;
	const int size = palette.GetSize();
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < got; i++) {
		if (indexes[i] >= size) {
			RaiseImageCheck(MsgInvalidImageFile(), source.GetFileName());
		}
		writeColor(palette.GetColor(indexes[i]), out + PaletteColorPixelBytes * i);
	}
	return PaletteColorPixelBytes * got;
}

// Passes over the indexes of `count` / 3 pixels; returns the colour bytes passed over.
inline int SkipColorsThroughPalette(CReadImageStream& source, int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PaletteColorPixelBytes == 0);
	return PaletteColorPixelBytes * source.Skip(count / PaletteColorPixelBytes);
}

} // namespace Image

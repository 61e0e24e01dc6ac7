#pragma once
// Streams over palette indexes (one byte per pixel): a check that every index lies inside the palette, and
// lookups that turn indexes into colour pixels, grey values (0 white) or black-and-white values (0 black,
// 1 white). Every lookup also refuses an index outside its palette with "ERR_IMAGE_INVALID_IMAGE_FILE",
// so a chain without a checking stream under it cannot read outside the palette.

#include "PixelStreams.h"

#include <Image/ColorMap.h>

#include <vector>

namespace Image {

class CCheckPaletteCodesStream : public CReadImageFilter {
public:
	// The palette size lies in 1 to 255.
	CCheckPaletteCodesStream(CReadImageStream* source, int paletteSize);
	int Read(void* buffer, int count) override;
	int Skip(int count) override { return source->Skip(count); }

private:
	uint8 paletteSize;
};

// Index to the palette entry's three bytes (blue, green, red). Counts are multiples of 3.
class CColorMapToRGB : public CReadImageFilter {
public:
	CColorMapToRGB(CReadImageStream* source, IRGBColorMap* palette);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	ZObj::CPtr<IRGBColorMap> palette;
	ZObj::CFastArray<uint8, 1000> work;
};

// Index to darkness, 255 minus the entry's level; the palette must be grey. The table is taken at
// construction.
class CColorMapToGray : public CReadImageFilter {
public:
	CColorMapToGray(CReadImageStream* source, IRGBColorMap* palette);
	int Read(void* buffer, int count) override;
	int Skip(int count) override { return source->Skip(count); }

private:
	ZObj::CFastArray<uint8, 256> table;
};

// Index to 0 for a black entry and 1 for a white one; the palette must be black and white.
class CColorMapToBW : public CReadImageFilter {
public:
	CColorMapToBW(CReadImageStream* source, IRGBColorMap* palette);
	int Read(void* buffer, int count) override;
	int Skip(int count) override { return source->Skip(count); }

private:
	ZObj::CFastArray<uint8, 2> table;
};

} // namespace Image

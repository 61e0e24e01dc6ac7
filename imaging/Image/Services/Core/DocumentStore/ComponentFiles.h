#pragma once
// The picture files of a document folder and their readers.
//
// Component raster file: a top-down Windows bitmap (54-byte headers, for 8-bit gray a 256-entry palette
// that shows 255 - b for byte b, rows padded to 4 bytes) whose pixels are memory-mapped while in use.
// Bitonal page record: archive version 0, the page's image information, then per row the count of 32-bit
// words and the run-length words, terminator included.
// Colour pages are kept as 255 - Y, Cb and Cr gray planes; chroma may be subsampled two to one with a
// phase per direction (a set phase makes the first column or row a sample of its own).

#include <Image/Image.h>

#include <ZObj/Archive.h>
#include <ZObj/Rect.h>

namespace Image {

// Kinds of component raster files.
enum TComponentKind {
	CK_Gray = 1,
	CK_Color = 2
};

const int BmpFileHeaderSize = 14;
const int BmpInfoHeaderSize = 40;
const int BmpHeadersSize = BmpFileHeaderSize + BmpInfoHeaderSize;
const int BmpGrayPaletteSize = 1024;
// The largest side of a component image: the image model's limit for in-memory images.
const int MaxComponentSide = 32512;

struct CBmpFileHeader {
	ZObj::uint16 Type;
	ZObj::uint32 FileSize;
	ZObj::uint32 PixelOffset;
};

struct CBmpInfoHeader {
	ZObj::int32 Width;
	ZObj::int32 Height;
	ZObj::uint16 Planes;
	ZObj::uint16 BitsPerPixel;
	ZObj::uint32 Compression;
	ZObj::int32 XPixelsPerMetre;
	ZObj::int32 YPixelsPerMetre;
};

// Bytes of the pixel area: rows of the kind's pixels padded to 4 bytes. Sizes below 1 are internal errors.
ZObj::int64 GetRasterDataSize(int width, int height, TComponentKind kind);
// floor((r * 10000 + 127) / 254): 300 dpi gives 11811.
int PixelsPerMetreFromResolution(int resolution);
// Dots per inch of a pixels-per-metre value, rounded half up, at least 1; 0 stays 0.
int ResolutionFromPixelsPerMetre(int pixelsPerMetre);

// Reads a header at exactly that offset; false when the bytes are missing (or the type is not "BM").
bool ReadBmpFileHeader(ZObj::CBaseFile& file, ZObj::int64 offset, CBmpFileHeader& header);
bool ReadBmpInfoHeader(ZObj::CBaseFile& file, ZObj::int64 offset, CBmpInfoHeader& header);

// Creates a component raster file of the info's size and resolution and returns a writable mapped image
// over its pixels. Unequal resolutions are an internal error.
ZObj::CPtr<IImage> CreateComponentFile(const IImageInfo& info, TComponentKind kind, const ZObj::CUnicodeString& path);
// A read-only mapped gray or colour image over a component raster file; null for a missing file or one
// that is not a top-down, uncompressed 8- or 24-bit bitmap whose declared pixels lie inside the file.
ZObj::CPtr<IImage> OpenBmpComponentImage(const ZObj::CUnicodeString& path);

// Chroma plane size and resolution for a page of that size and resolution (phases: DA_ChromaPhaseX/Y).
ZObj::CSize GetChromaSize(const ZObj::CSize& size, bool phaseX, bool phaseY);
int GetChromaResolution(int resolution);
// Writes 255 - Y, Cb and Cr of a colour image into three gray images (full size, or chroma subsampled).
void SplitColorComponents(const IImage& image, IImage& y, IImage& cb, IImage& cr);
void SplitSubsampledColorComponents(const IImage& image, IImage& y, IImage& cb, IImage& cr, bool phaseX,
	bool phaseY);
// The colour image of a gray plane (255 - Y) and its chroma planes (full-size or subsampled with the
// phases), as a new in-memory image.
ZObj::CPtr<IImage> MergeColorComponents(const IImage& y, const IImage& cb, const IImage& cr, bool subsampled,
	bool phaseX, bool phaseY);

// The bitonal page record. Writing requires a bitonal page whose information carries neither properties
// nor metadata; reading raises "ERR_BAD_ARCHIVE" for a size, count or row the archive cannot hold.
void WriteBitonalPageRecord(const IImage& page, ZObj::CArchive& archive);
ZObj::CPtr<IImage> ReadBitonalPageRecord(ZObj::CArchive& archive);

// Copies every row of one image into another of the same colour type and size (internal errors otherwise).
void CopyImagePixels(const IImage& source, IImage& target);

} // namespace Image

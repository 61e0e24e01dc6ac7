#include "ComponentFiles.h"

#include "../src/ImageHeapManager.h"
#include "../src/ImageInfoImpl.h"
#include "../src/MappedRasterImage.h"
#include "../src/MemoryImage.h"
#include "../src/MemoryRLEImage.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/FileSystem.h>
#include <ZObj/MemoryManagers.h>

#include <algorithm>
#include <vector>

using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::int64;
using ZObj::uint8;

namespace Image {

namespace {

const ZObj::uint16 BmpType = 0x4D42; // "BM" read little-endian
const int BmpRowAlignment = 4;
const int PageRecordVersion = 0;
// Fixed-point weights of the luminance and chroma conversion, in units of 1/32768.
const int FixedShift = 15;
const int ChromaRounding = 4210687; // 128 * 32768 + 16383

int bytesPerPixel(TComponentKind kind)
{
	ZOBJ_ASSERT(kind == CK_Gray || kind == CK_Color);
	return kind == CK_Gray ? 1 : 3;
}

void putU16(uint8* at, unsigned value)
{
	at[0] = static_cast<uint8>(value);
	at[1] = static_cast<uint8>(value >> 8);
}

void putU32(uint8* at, ZObj::uint32 value)
{
	for (int i = 0; i < 4; i++) {
		at[i] = static_cast<uint8>(value >> (8 * i));
	}
}

ZObj::uint32 getU32(const uint8* at)
{
	return static_cast<ZObj::uint32>(at[0]) | (static_cast<ZObj::uint32>(at[1]) << 8) |
		(static_cast<ZObj::uint32>(at[2]) << 16) | (static_cast<ZObj::uint32>(at[3]) << 24);
}

unsigned getU16(const uint8* at)
{
	return at[0] | (at[1] << 8);
}

bool readAt(ZObj::CBaseFile& file, int64 offset, uint8* buffer, int size)
{
	if (offset < 0 || offset + size > file.GetLength()) {
		return false;
	}
	file.Seek(offset, ZObj::CBaseFile::SP_Begin);
	int done = 0;
	while (done < size) {
		const int read = file.Read(buffer + done, size - done);
		if (read <= 0) {
			return false;
		}
		done += read;
	}
	return true;
}

struct CYCbCr {
	uint8 Y;
	uint8 Cb;
	uint8 Cr;
};

inline CYCbCr toYCbCr(const CRGBColor& pixel)
{
	const int r = pixel.Red;
	const int g = pixel.Green;
	const int b = pixel.Blue;
	CYCbCr result;
	result.Y = static_cast<uint8>((9798 * r + 19235 * g + 3735 * b + 16384) >> FixedShift);
	result.Cb = static_cast<uint8>((-5529 * r - 10855 * g + 16384 * b + ChromaRounding) >> FixedShift);
	result.Cr = static_cast<uint8>((16384 * r - 13720 * g - 2664 * b + ChromaRounding) >> FixedShift);
	return result;
}

inline uint8 clampByte(int value)
{
	return static_cast<uint8>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Sample groups along one direction: with the phase the first element alone, then pairs, then a last
// single element when one is left. Returns the first element of each group.
std::vector<int> groupStarts(int length, bool phase)
{
	std::vector<int> starts;
	int at = 0;
	if (phase && length > 0) {
		starts.push_back(0);
		at = 1;
	}
	for (; at < length; at += 2) {
		starts.push_back(at);
	}
	return starts;
}

void checkSize(const IImage& image, const ZObj::CSize& size)
{
	CPtr<IImageInfo> info = image.GetImageInfo();
	ZOBJ_ASSERT(info->GetWidth() == size.cx && info->GetHeight() == size.cy);
}

ZObj::CSize sizeOf(const IImage& image)
{
	CPtr<IImageInfo> info = image.GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

} // namespace

int64 GetRasterDataSize(int width, int height, TComponentKind kind)
{
	ZOBJ_ASSERT(width >= 1 && height >= 1);
	const int64 unpadded = static_cast<int64>(width) * bytesPerPixel(kind);
	return (unpadded + BmpRowAlignment - 1) / BmpRowAlignment * BmpRowAlignment * height;
}

int PixelsPerMetreFromResolution(int resolution)
{
	return static_cast<int>((static_cast<int64>(resolution) * 10000 + 127) / 254);
}

int ResolutionFromPixelsPerMetre(int pixelsPerMetre)
{
	if (pixelsPerMetre <= 0) {
		return 0;
	}
	const int64 resolution = (static_cast<int64>(pixelsPerMetre) * 254 + 5000) / 10000;
	return static_cast<int>(std::max<int64>(resolution, 1));
}

bool ReadBmpFileHeader(ZObj::CBaseFile& file, int64 offset, CBmpFileHeader& header)
{
	uint8 bytes[BmpFileHeaderSize];
	if (!readAt(file, offset, bytes, BmpFileHeaderSize)) {
		return false;
	}
	header.Type = static_cast<ZObj::uint16>(getU16(bytes));
	header.FileSize = getU32(bytes + 2);
	header.PixelOffset = getU32(bytes + 10);
	return header.Type == BmpType;
}

bool ReadBmpInfoHeader(ZObj::CBaseFile& file, int64 offset, CBmpInfoHeader& header)
{
	uint8 bytes[BmpInfoHeaderSize];
	if (!readAt(file, offset, bytes, BmpInfoHeaderSize)) {
		return false;
	}
	header.Width = static_cast<ZObj::int32>(getU32(bytes + 4));
	header.Height = static_cast<ZObj::int32>(getU32(bytes + 8));
	header.Planes = static_cast<ZObj::uint16>(getU16(bytes + 12));
	header.BitsPerPixel = static_cast<ZObj::uint16>(getU16(bytes + 14));
	header.Compression = getU32(bytes + 16);
	header.XPixelsPerMetre = static_cast<ZObj::int32>(getU32(bytes + 24));
	header.YPixelsPerMetre = static_cast<ZObj::int32>(getU32(bytes + 28));
	return true;
}

CPtr<IImage> CreateComponentFile(const IImageInfo& info, TComponentKind kind, const CUnicodeString& path)
{
	const int width = info.GetWidth();
	const int height = info.GetHeight();
	ZOBJ_ASSERT(info.GetHorizontalResolution() == info.GetVerticalResolution());
	const int resolution = info.GetHorizontalResolution();
	const int paletteSize = kind == CK_Gray ? BmpGrayPaletteSize : 0;
	const int pixelOffset = BmpHeadersSize + paletteSize;
	const int64 fileSize = pixelOffset + GetRasterDataSize(width, height, kind);

	std::vector<uint8> headers(pixelOffset, 0);
	headers[0] = 'B';
	headers[1] = 'M';
	putU32(&headers[2], static_cast<ZObj::uint32>(fileSize));
	putU32(&headers[10], static_cast<ZObj::uint32>(pixelOffset));
	uint8* infoHeader = &headers[BmpFileHeaderSize];
	putU32(infoHeader, BmpInfoHeaderSize);
	putU32(infoHeader + 4, static_cast<ZObj::uint32>(width));
	// Negative height: rows are stored top row first.
	putU32(infoHeader + 8, static_cast<ZObj::uint32>(-height));
	putU16(infoHeader + 12, 1);
	putU16(infoHeader + 14, kind == CK_Gray ? 8 : 24);
	const ZObj::uint32 pixelsPerMetre = static_cast<ZObj::uint32>(PixelsPerMetreFromResolution(resolution));
	putU32(infoHeader + 24, pixelsPerMetre);
	putU32(infoHeader + 28, pixelsPerMetre);
	for (int i = 0; i < paletteSize / 4; i++) {
		// Gray bytes count darkness: the palette shows byte b as the display gray 255 - b.
		const uint8 shown = static_cast<uint8>(255 - i);
		uint8* entry = &headers[BmpHeadersSize + 4 * i];
		entry[0] = entry[1] = entry[2] = shown;
	}
	{
		ZObj::CFile file(path, ZObj::CFile::CreateForReadWrite);
		file.SetLength(fileSize);
		file.Write(headers.data(), pixelOffset);
		file.Close();
	}
	if (kind == CK_Gray) {
		return CPtr<IImage>(new CMappedGrayImage(path, pixelOffset, ZObj::CFileMapping::MM_ReadWrite, width, height,
			resolution, BmpRowAlignment));
	}
	return CPtr<IImage>(new CMappedRGBImage(path, pixelOffset, ZObj::CFileMapping::MM_ReadWrite, width, height,
		resolution, BmpRowAlignment));
}

CPtr<IImage> OpenBmpComponentImage(const CUnicodeString& path)
{
	if (!ZObj::FileSystem::AccessFile(path)) {
		return nullptr;
	}
	CBmpFileHeader fileHeader;
	CBmpInfoHeader infoHeader;
	int64 fileLength = 0;
	{
		ZObj::CFile file(path, ZObj::CFile::OpenForReading);
		fileLength = file.GetLength();
		if (!ReadBmpFileHeader(file, 0, fileHeader) || !ReadBmpInfoHeader(file, BmpFileHeaderSize, infoHeader)) {
			return nullptr;
		}
	}
	if (infoHeader.Height >= 0 || infoHeader.Width < 1 || infoHeader.Planes != 1 || infoHeader.Compression != 0 ||
		infoHeader.XPixelsPerMetre < 0 || infoHeader.XPixelsPerMetre != infoHeader.YPixelsPerMetre ||
		(infoHeader.BitsPerPixel != 8 && infoHeader.BitsPerPixel != 24)) {
		return nullptr;
	}
	// The declared raster must lie inside the file: a forged size would otherwise map pages past its end.
	const int64 width = infoHeader.Width;
	const int64 height = -static_cast<int64>(infoHeader.Height);
	if (width > MaxComponentSide || height > MaxComponentSide || fileHeader.PixelOffset < BmpHeadersSize) {
		return nullptr;
	}
	const TComponentKind kind = infoHeader.BitsPerPixel == 8 ? CK_Gray : CK_Color;
	const int64 rasterEnd = fileHeader.PixelOffset + GetRasterDataSize(static_cast<int>(width), static_cast<int>(height), kind);
	if (rasterEnd > fileLength) {
		return nullptr;
	}
	const int resolution = ResolutionFromPixelsPerMetre(infoHeader.XPixelsPerMetre);
	ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
	if (kind == CK_Gray) {
		return CPtr<IImage>(new CMappedGrayImage(path, static_cast<int>(fileHeader.PixelOffset),
			ZObj::CFileMapping::MM_ReadOnly, static_cast<int>(width), static_cast<int>(height), resolution,
			BmpRowAlignment));
	}
	return CPtr<IImage>(new CMappedRGBImage(path, static_cast<int>(fileHeader.PixelOffset),
		ZObj::CFileMapping::MM_ReadOnly, static_cast<int>(width), static_cast<int>(height), resolution,
		BmpRowAlignment));
}

ZObj::CSize GetChromaSize(const ZObj::CSize& size, bool phaseX, bool phaseY)
{
	auto chroma = [](int n, bool phase) { return phase ? (n >= 2 ? n / 2 + 1 : n) : (n + 1) / 2; };
	return ZObj::CSize(chroma(size.cx, phaseX), chroma(size.cy, phaseY));
}

int GetChromaResolution(int resolution)
{
	return resolution > 0 ? (resolution + 1) / 2 : resolution / 2;
}

void SplitColorComponents(const IImage& image, IImage& y, IImage& cb, IImage& cr)
{
	const ZObj::CSize size = sizeOf(image);
	checkSize(y, size);
	checkSize(cb, size);
	checkSize(cr, size);
	CPtr<IRGBImageReader> reader = image.GetImageReader<IRGBImageReader>();
	CPtr<IGrayImageWriter> yWriter = y.GetImageWriter<IGrayImageWriter>();
	CPtr<IGrayImageWriter> cbWriter = cb.GetImageWriter<IGrayImageWriter>();
	CPtr<IGrayImageWriter> crWriter = cr.GetImageWriter<IGrayImageWriter>();
	for (int row = 0; row < size.cy; row++) {
		const CRGBColor* source = reader->GetLine(row);
		CGrayColor* yRow = yWriter->GetLine(row);
		CGrayColor* cbRow = cbWriter->GetLine(row);
		CGrayColor* crRow = crWriter->GetLine(row);
		for (int x = 0; x < size.cx; x++) {
			const CYCbCr value = toYCbCr(source[x]);
			yRow[x] = static_cast<CGrayColor>(255 - value.Y);
			cbRow[x] = value.Cb;
			crRow[x] = value.Cr;
		}
		reader->ReleaseLine(row);
		yWriter->ReleaseLine(row);
		cbWriter->ReleaseLine(row);
		crWriter->ReleaseLine(row);
	}
}

void SplitSubsampledColorComponents(const IImage& image, IImage& y, IImage& cb, IImage& cr, bool phaseX,
	bool phaseY)
{
	const ZObj::CSize size = sizeOf(image);
	const ZObj::CSize chromaSize = GetChromaSize(size, phaseX, phaseY);
	checkSize(y, size);
	checkSize(cb, chromaSize);
	checkSize(cr, chromaSize);
	CPtr<IRGBImageReader> reader = image.GetImageReader<IRGBImageReader>();
	CPtr<IGrayImageWriter> yWriter = y.GetImageWriter<IGrayImageWriter>();
	CPtr<IGrayImageWriter> cbWriter = cb.GetImageWriter<IGrayImageWriter>();
	CPtr<IGrayImageWriter> crWriter = cr.GetImageWriter<IGrayImageWriter>();
	const std::vector<int> columns = groupStarts(size.cx, phaseX);
	const std::vector<int> rows = groupStarts(size.cy, phaseY);
	// Chroma of the pixels of one or two source rows, one row at a time.
	std::vector<CYCbCr> converted[2] = {std::vector<CYCbCr>(size.cx), std::vector<CYCbCr>(size.cx)};
	for (int group = 0; group < static_cast<int>(rows.size()); group++) {
		const int first = rows[group];
		const int last = group + 1 < static_cast<int>(rows.size()) ? rows[group + 1] - 1 : size.cy - 1;
		const int count = last - first + 1;
		for (int i = 0; i < count; i++) {
			const CRGBColor* source = reader->GetLine(first + i);
			CGrayColor* yRow = yWriter->GetLine(first + i);
			for (int x = 0; x < size.cx; x++) {
				converted[i][x] = toYCbCr(source[x]);
				yRow[x] = static_cast<CGrayColor>(255 - converted[i][x].Y);
			}
			reader->ReleaseLine(first + i);
			yWriter->ReleaseLine(first + i);
		}
		CGrayColor* cbRow = cbWriter->GetLine(group);
		CGrayColor* crRow = crWriter->GetLine(group);
		for (int column = 0; column < static_cast<int>(columns.size()); column++) {
			const int left = columns[column];
			const int right = column + 1 < static_cast<int>(columns.size()) ? columns[column + 1] - 1 : size.cx - 1;
			const int pixels = (right - left + 1) * count;
			int sumCb = 0;
			int sumCr = 0;
			for (int i = 0; i < count; i++) {
				for (int x = left; x <= right; x++) {
					sumCb += converted[i][x].Cb;
					sumCr += converted[i][x].Cr;
				}
			}
			// Pairs round with +1 >> 1, blocks of four with +2 >> 2, singles stay.
			const int shift = pixels == 4 ? 2 : (pixels == 2 ? 1 : 0);
			const int rounding = shift == 0 ? 0 : 1 << (shift - 1);
			cbRow[column] = static_cast<CGrayColor>((sumCb + rounding) >> shift);
			crRow[column] = static_cast<CGrayColor>((sumCr + rounding) >> shift);
		}
		cbWriter->ReleaseLine(group);
		crWriter->ReleaseLine(group);
	}
}

CPtr<IImage> MergeColorComponents(const IImage& y, const IImage& cb, const IImage& cr, bool subsampled, bool phaseX,
	bool phaseY)
{
	const ZObj::CSize size = sizeOf(y);
	const ZObj::CSize chromaSize = subsampled ? GetChromaSize(size, phaseX, phaseY) : size;
	checkSize(cb, chromaSize);
	checkSize(cr, chromaSize);
	CPtr<IImageInfo> info = y.GetImageInfo();
	CPtr<CMemoryRGBImage> result(new CMemoryRGBImage(size.cx, size.cy, info->GetHorizontalResolution(), BmpRowAlignment));
	CPtr<IGrayImageReader> yReader = y.GetImageReader<IGrayImageReader>();
	CPtr<IGrayImageReader> cbReader = cb.GetImageReader<IGrayImageReader>();
	CPtr<IGrayImageReader> crReader = cr.GetImageReader<IGrayImageReader>();
	CPtr<IRGBImageWriter> writer = result->GetImageWriter<IRGBImageWriter>();
	// Chroma index of every column and row: the sample whose group covers it.
	auto sampleIndex = [&](int at, bool phase) { return !subsampled ? at : (phase ? (at + 1) / 2 : at / 2); };
	for (int row = 0; row < size.cy; row++) {
		const int chromaRow = sampleIndex(row, phaseY);
		const CGrayColor* yRow = yReader->GetLine(row);
		const CGrayColor* cbRow = cbReader->GetLine(chromaRow);
		const CGrayColor* crRow = crReader->GetLine(chromaRow);
		CRGBColor* out = writer->GetLine(row);
		for (int x = 0; x < size.cx; x++) {
			const int chromaX = sampleIndex(x, phaseX);
			const int luminance = 255 - yRow[x];
			const int u = cbRow[chromaX] - 128;
			const int v = crRow[chromaX] - 128;
			// JFIF inverse in 1/65536 units.
			out[x].Red = clampByte(luminance + ((91881 * v + 32768) >> 16));
			out[x].Green = clampByte(luminance - ((22554 * u + 46802 * v - 32768) >> 16));
			out[x].Blue = clampByte(luminance + ((116130 * u + 32768) >> 16));
		}
		yReader->ReleaseLine(row);
		cbReader->ReleaseLine(chromaRow);
		crReader->ReleaseLine(chromaRow);
		writer->ReleaseLine(row);
	}
	return CPtr<IImage>(result.Ptr());
}

void CopyImagePixels(const IImage& source, IImage& target)
{
	const ZObj::CSize size = sizeOf(source);
	checkSize(target, size);
	ZOBJ_ASSERT(source.GetColorType() == target.GetColorType());
	switch (source.GetColorType()) {
	case CT_Gray: {
		CPtr<IGrayImageReader> reader = source.GetImageReader<IGrayImageReader>();
		CPtr<IGrayImageWriter> writer = target.GetImageWriter<IGrayImageWriter>();
		for (int row = 0; row < size.cy; row++) {
			std::copy_n(reader->GetLine(row), size.cx, writer->GetLine(row));
			reader->ReleaseLine(row);
			writer->ReleaseLine(row);
		}
		break;
	}
	case CT_RGB: {
		CPtr<IRGBImageReader> reader = source.GetImageReader<IRGBImageReader>();
		CPtr<IRGBImageWriter> writer = target.GetImageWriter<IRGBImageWriter>();
		for (int row = 0; row < size.cy; row++) {
			std::copy_n(reader->GetLine(row), size.cx, writer->GetLine(row));
			reader->ReleaseLine(row);
			writer->ReleaseLine(row);
		}
		break;
	}
	case CT_BW: {
		CPtr<IRLEImageReader> reader = source.GetImageReader<IRLEImageReader>();
		CPtr<IRLEImageWriter> writer = target.GetImageWriter<IRLEImageWriter>();
		for (int row = 0; row < size.cy; row++) {
			const CRleStroke* line = reader->GetLine(row);
			CRleStroke* out = writer->GetLineBuffer(row);
			out = CopyRleLines(line, out, 1);
			writer->CommitLine(row, out);
			writer->ReleaseLine(row);
			reader->ReleaseLine(row);
		}
		break;
	}
	}
}

void WriteBitonalPageRecord(const IImage& page, ZObj::CArchive& archive)
{
	ZOBJ_ASSERT(page.GetColorType() == CT_BW);
	ZOBJ_ASSERT(archive.IsStoring());
	archive.SerializeVersion(PageRecordVersion);
	CPtr<IImageInfo> info = page.GetImageInfo();
	ZOBJ_ASSERT(info->GetProperties().IsNull() && info->GetMetadata().IsNull());
	CPtr<CImageInfo> copy(new CImageInfo(info, false));
	copy->Serialize(archive);
	const int width = info->GetWidth();
	CPtr<IRLEImageReader> reader = page.GetImageReader<IRLEImageReader>();
	for (int row = 0; row < info->GetHeight(); row++) {
		const CRleStroke* line = reader->GetLine(row);
		ZOBJ_ASSERT(IsValidRleImage(line, width, 1));
		const int words = static_cast<int>(SkipRleLines(line, line + RleLineCapacity(width), 1) - line);
		archive << static_cast<ZObj::int32>(words);
		archive.Write(line, words * static_cast<int>(sizeof(CRleStroke)));
		reader->ReleaseLine(row);
	}
}

CPtr<IImage> ReadBitonalPageRecord(ZObj::CArchive& archive)
{
	ZOBJ_ASSERT(archive.IsLoading());
	archive.SerializeVersion(PageRecordVersion);
	CPtr<CImageInfo> info(new CImageInfo());
	info->Serialize(archive);
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	if (width < 1 || height < 1 || width > RleMaxWidth || height > RleMaxHeight) {
		archive.ThrowBadArchive();
	}
	// Every row takes at least its count and terminator: a height the archive cannot hold allocates nothing.
	archive.CheckCount(height, 8);
	CPtr<CCompactableMemoryRLEImage> image(new CCompactableMemoryRLEImage(info));
	CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	const int capacity = RleLineCapacity(width);
	for (int row = 0; row < height; row++) {
		ZObj::int32 words = 0;
		archive >> words;
		// A row never needs more words than the widest valid row of the page.
		if (words < 1 || words > capacity) {
			archive.ThrowBadArchive();
		}
		archive.CheckCount(words, static_cast<int>(sizeof(CRleStroke)));
		CRleStroke* buffer = writer->GetLineBuffer(row, words);
		archive.Read(buffer, words * static_cast<int>(sizeof(CRleStroke)));
		// The terminator must be the last word read, before the strokes are looked at.
		if (SkipRleLines(buffer, buffer + words, 1) != buffer + words || !IsValidRleImage(buffer, width, 1)) {
			archive.ThrowBadArchive();
		}
		writer->CommitLine(row, buffer + words);
		writer->ReleaseLine(row);
	}
	return CPtr<IImage>(image.Ptr());
}

} // namespace Image

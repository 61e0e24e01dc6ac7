// BMP: uncompressed Windows bitmaps of 1, 4, 8, 24 and 32 bits per pixel (32 without or with the plain
// bit-field masks), bottom-up or top-down, with the core, info and later headers. Palette pages of black
// and white become 1-bit pages, grey palettes 8-bit pages, the rest 24-bit pages.

#include "FormatCommon.h"

#include <cmath>
#include <cstring>

namespace Image {

namespace {

const size_t FileHeaderSize = 14;
const uint32_t CoreHeaderSize = 12;
const uint32_t InfoHeaderSize = 40;
const uint32_t CompressionRgb = 0;
const uint32_t CompressionBitFields = 3;

uint32_t readU32(const unsigned char* p)
{
	return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readU16(const unsigned char* p)
{
	return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool checkHead(const unsigned char* head, size_t size)
{
	if (size < FileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') {
		return false;
	}
	const uint32_t headerSize = readU32(head + FileHeaderSize);
	return headerSize == CoreHeaderSize || (headerSize >= InfoHeaderSize && headerSize <= 1024);
}

// What the headers say, checked against the bytes.
struct CBmpLayout {
	long long Width = 0;
	long long Height = 0;
	bool TopDown = false;
	int Bits = 0;
	std::vector<CPaletteEntry> Palette;
	size_t PixelOffset = 0;
	size_t Stride = 0;
	int XResolution = 0;
	int YResolution = 0;
};

CBmpLayout readLayout(const CFileBytes& bytes, const ZObj::CUnicodeString& name)
{
	if (!checkHead(bytes.data(), bytes.size())) {
		RaiseInvalidFile(name);
	}
	const unsigned char* data = bytes.data();
	CBmpLayout layout;
	const uint32_t headerSize = readU32(data + FileHeaderSize);
	if (FileHeaderSize + headerSize > bytes.size()) {
		RaiseInvalidFile(name);
	}
	const unsigned char* header = data + FileHeaderSize;
	uint32_t compression = CompressionRgb;
	uint32_t paletteCount = 0;
	size_t paletteEntrySize = 4;
	if (headerSize == CoreHeaderSize) {
		layout.Width = readU16(header + 4);
		layout.Height = readU16(header + 6);
		layout.Bits = readU16(header + 10);
		paletteEntrySize = 3;
	} else {
		layout.Width = static_cast<int32_t>(readU32(header + 4));
		const int32_t height = static_cast<int32_t>(readU32(header + 8));
		layout.TopDown = height < 0;
		layout.Height = layout.TopDown ? -static_cast<long long>(height) : height;
		layout.Bits = readU16(header + 14);
		compression = readU32(header + 16);
		layout.XResolution = DotsPerInchFromMetre(static_cast<int32_t>(readU32(header + 24)));
		layout.YResolution = DotsPerInchFromMetre(static_cast<int32_t>(readU32(header + 28)));
		paletteCount = readU32(header + 32);
	}
	if (readU16(header + (headerSize == CoreHeaderSize ? 8 : 12)) != 1) {
		RaiseInvalidFile(name);
	}
	CheckPageSize(layout.Width, layout.Height, name);
	const int bits = layout.Bits;
	if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
		RaiseUnsupportedFile(name);
	}
	if (compression == CompressionBitFields && bits == 32 && headerSize >= InfoHeaderSize) {
		// Only the plain masks of blue, green and red bytes; they follow the info header or lie inside a
		// later one.
		if (FileHeaderSize + InfoHeaderSize + 12 > bytes.size()) {
			RaiseInvalidFile(name);
		}
		const unsigned char* masks = header + InfoHeaderSize;
		if (readU32(masks) != 0x00FF0000u || readU32(masks + 4) != 0x0000FF00u || readU32(masks + 8) != 0x000000FFu) {
			RaiseUnsupportedFile(name);
		}
	} else if (compression != CompressionRgb) {
		RaiseUnsupportedFile(name);
	}
	if (bits <= 8) {
		const uint32_t maximum = 1u << bits;
		if (paletteCount == 0 || paletteCount > maximum) {
			paletteCount = maximum;
		}
		size_t paletteStart = FileHeaderSize + headerSize;
		if (compression == CompressionBitFields && headerSize == InfoHeaderSize) {
			paletteStart += 12;
		}
		if (paletteStart + paletteCount * paletteEntrySize > bytes.size()) {
			RaiseInvalidFile(name);
		}
		layout.Palette.resize(maximum, CPaletteEntry{0, 0, 0});
		for (uint32_t i = 0; i < paletteCount; i++) {
			const unsigned char* entry = data + paletteStart + i * paletteEntrySize;
			layout.Palette[i] = CPaletteEntry{entry[2], entry[1], entry[0]};
		}
	}
	layout.PixelOffset = readU32(data + 10);
	layout.Stride = static_cast<size_t>((layout.Width * bits + 31) / 32 * 4);
	// The last row needs only its pixels, not its padding.
	const size_t lastRow = static_cast<size_t>((layout.Width * bits + 7) / 8);
	if (layout.PixelOffset > bytes.size()) {
		RaiseInvalidFile(name);
	}
	const size_t available = bytes.size() - layout.PixelOffset;
	if (available < lastRow || (available - lastRow) / layout.Stride < static_cast<size_t>(layout.Height - 1)) {
		RaiseInvalidFile(name);
	}
	return layout;
}

int pageBits(const CBmpLayout& layout)
{
	if (layout.Bits > 8) {
		return 24;
	}
	const std::vector<CPaletteEntry>& palette = layout.Palette;
	if (layout.Bits == 1) {
		const bool whiteBlack = palette[0].Red == 255 && palette[0].Green == 255 && palette[0].Blue == 255 &&
								palette[1].Red == 0 && palette[1].Green == 0 && palette[1].Blue == 0;
		const bool blackWhite = palette[1].Red == 255 && palette[1].Green == 255 && palette[1].Blue == 255 &&
								palette[0].Red == 0 && palette[0].Green == 0 && palette[0].Blue == 0;
		if (whiteBlack || blackWhite) {
			return 1;
		}
	}
	return IsGreyPalette(palette.data(), static_cast<int>(palette.size())) ? 8 : 24;
}

void decodeRows(const CFileBytes& bytes, const CBmpLayout& layout, CImageFilePage& page);

void decode(const CFileBytes& bytes, const CBmpLayout& layout, CImageFilePage& page)
{
	decodeRows(bytes, layout, page);
	if (page.BitsPerPixel == 1) {
		WhitenRowPadding(page);
	}
}

void decodeRows(const CFileBytes& bytes, const CBmpLayout& layout, CImageFilePage& page)
{
	const int width = page.Width;
	const bool blackIsOne = layout.Bits == 1 && layout.Palette[1].Red == 0;
	for (int y = 0; y < page.Height; y++) {
		const size_t fileRow = static_cast<size_t>(layout.TopDown ? y : page.Height - 1 - y);
		const unsigned char* source = bytes.data() + layout.PixelOffset + fileRow * layout.Stride;
		unsigned char* target = page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
		if (page.BitsPerPixel == 1) {
			for (int i = 0; i < page.Stride; i++) {
				target[i] = blackIsOne ? static_cast<unsigned char>(~source[i]) : source[i];
			}
			continue;
		}
		for (int x = 0; x < width; x++) {
			CPaletteEntry colour;
			if (layout.Bits <= 8) {
				const int perByte = 8 / layout.Bits;
				const int shift = 8 - layout.Bits * (x % perByte + 1);
				colour = layout.Palette[(source[x / perByte] >> shift) & ((1 << layout.Bits) - 1)];
			} else {
				const unsigned char* pixel = source + static_cast<size_t>(x) * static_cast<size_t>(layout.Bits / 8);
				colour = CPaletteEntry{pixel[2], pixel[1], pixel[0]};
			}
			if (page.BitsPerPixel == 8) {
				target[x] = colour.Red;
			} else {
				target[3 * x] = colour.Blue;
				target[3 * x + 1] = colour.Green;
				target[3 * x + 2] = colour.Red;
			}
		}
	}
}

ZObj::CPtr<IImageFile> open(CFileBytesPtr bytes, const ZObj::CUnicodeString& name)
{
	const CBmpLayout layout = readLayout(*bytes, name);
	ZObj::CPtr<CImageFileOverBytes> file(new CImageFileOverBytes(name, bytes));
	CImageFilePageInfo info;
	info.Width = static_cast<int>(layout.Width);
	info.Height = static_cast<int>(layout.Height);
	info.BitsPerPixel = pageBits(layout);
	info.HorizontalResolution = layout.XResolution;
	info.VerticalResolution = layout.YResolution;
	file->AddPage(info);
	const CImageFileOverBytes* self = file.Ptr();
	file->SetDecoder([self, layout](int, CImageFilePage& page) { decode(self->Bytes(), layout, page); });
	return ZObj::CPtr<IImageFile>(file.Ptr());
}

void putU32(CFileBytes& out, uint32_t value)
{
	for (int i = 0; i < 4; i++) {
		out.push_back(static_cast<unsigned char>(value >> (8 * i)));
	}
}

void putU16(CFileBytes& out, uint16_t value)
{
	out.push_back(static_cast<unsigned char>(value));
	out.push_back(static_cast<unsigned char>(value >> 8));
}

const wchar_t* const extensions[] = {L"bmp", L"dib", nullptr};

} // namespace

void WriteBmpBytes(const CImageFilePage& page, CFileBytes& out)
{
	CheckPageForWriting(page);
	const int bits = page.BitsPerPixel;
	const uint32_t paletteCount = bits == 24 ? 0 : (1u << bits);
	const size_t stride = static_cast<size_t>((static_cast<long long>(page.Width) * bits + 31) / 32 * 4);
	const uint32_t pixelOffset = static_cast<uint32_t>(FileHeaderSize + InfoHeaderSize + 4 * paletteCount);
	const size_t total = pixelOffset + stride * static_cast<size_t>(page.Height);
	ZOBJ_ASSERT(total <= 0xFFFFFFFFu);
	out.clear();
	out.reserve(total);
	out.push_back('B');
	out.push_back('M');
	putU32(out, static_cast<uint32_t>(total));
	putU32(out, 0);
	putU32(out, pixelOffset);
	putU32(out, InfoHeaderSize);
	putU32(out, static_cast<uint32_t>(page.Width));
	putU32(out, static_cast<uint32_t>(-page.Height)); // top-down rows
	putU16(out, 1);
	putU16(out, static_cast<uint16_t>(bits));
	putU32(out, CompressionRgb);
	putU32(out, static_cast<uint32_t>(stride * static_cast<size_t>(page.Height)));
	putU32(out, static_cast<uint32_t>(std::lround(page.HorizontalResolution / 0.0254)));
	putU32(out, static_cast<uint32_t>(std::lround(page.VerticalResolution / 0.0254)));
	putU32(out, paletteCount);
	putU32(out, 0);
	for (uint32_t i = 0; i < paletteCount; i++) {
		// 1-bit pages: index 0 is black; 8-bit pages: index i is grey level i.
		const unsigned char level = bits == 1 ? (i == 0 ? 0 : 255) : static_cast<unsigned char>(i);
		out.insert(out.end(), {level, level, level, 0});
	}
	for (int y = 0; y < page.Height; y++) {
		const unsigned char* row = page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
		const size_t used = static_cast<size_t>((static_cast<long long>(page.Width) * bits + 7) / 8);
		out.insert(out.end(), row, row + used);
		out.insert(out.end(), stride - used, 0);
	}
}

const CFormatDescription BmpFormatDescription = {
	IFFT_Bmp, L"BMP", extensions, 0, true, static_cast<int>(FileHeaderSize + 4), &checkHead, &open, &WriteBmpBytes};

} // namespace Image

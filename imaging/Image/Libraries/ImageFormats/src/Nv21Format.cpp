// Raw frame dumps: five little-endian 32-bit values (version 0, width, height, stride, bits per pixel)
// followed by the rows. Bits per pixel 8 is a grey brightness plane, 24 blue, green, red rows, and 12 an
// NV21 camera frame (a luma plane of `stride`-byte rows, then one row of interleaved V and U per two luma
// rows), which becomes a 24-bit page through BT.601 video-range conversion.

#include "FormatCommon.h"

#include <algorithm>

namespace Image {

namespace {

const size_t HeaderSize = 20;
const int Nv21Bits = 12;

uint32_t readU32(const unsigned char* p)
{
	return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct CDumpHeader {
	long long Width = 0;
	long long Height = 0;
	long long Stride = 0;
	int Bits = 0;
};

bool readHeader(const unsigned char* head, size_t size, CDumpHeader& header)
{
	if (size < HeaderSize || readU32(head) != 0) {
		return false;
	}
	header.Width = static_cast<int32_t>(readU32(head + 4));
	header.Height = static_cast<int32_t>(readU32(head + 8));
	header.Stride = static_cast<int32_t>(readU32(head + 12));
	header.Bits = static_cast<int32_t>(readU32(head + 16));
	const int bytesPerPixel = header.Bits == Nv21Bits ? 1 : header.Bits / 8;
	return (header.Bits == 8 || header.Bits == 24 || header.Bits == Nv21Bits) && header.Width >= 1 &&
		   header.Height >= 1 && header.Stride >= header.Width * bytesPerPixel &&
		   (header.Bits != Nv21Bits || header.Width % 2 == 0);
}

bool checkHead(const unsigned char* head, size_t size)
{
	CDumpHeader header;
	return readHeader(head, size, header);
}

// The frame's bytes after the header.
long long dataBytes(const CDumpHeader& header)
{
	if (header.Bits == Nv21Bits) {
		return header.Stride * header.Height + header.Stride * ((header.Height + 1) / 2);
	}
	return header.Stride * header.Height;
}

unsigned char clampByte(int value)
{
	return static_cast<unsigned char>(std::min(255, std::max(0, value)));
}

void decode(const CFileBytes& bytes, const CDumpHeader& header, CImageFilePage& page)
{
	const unsigned char* data = bytes.data() + HeaderSize;
	const size_t stride = static_cast<size_t>(header.Stride);
	for (int y = 0; y < page.Height; y++) {
		unsigned char* target = page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
		const unsigned char* row = data + static_cast<size_t>(y) * stride;
		if (header.Bits != Nv21Bits) {
			std::copy(row, row + page.Stride, target);
			continue;
		}
		const unsigned char* chroma =
			data + stride * static_cast<size_t>(page.Height) + static_cast<size_t>(y / 2) * stride;
		for (int x = 0; x < page.Width; x++) {
			// BT.601 video range in 8.8 fixed point.
			const int luma = 298 * (row[x] - 16);
			const int v = chroma[x & ~1] - 128;
			const int u = chroma[(x & ~1) + 1] - 128;
			target[3 * x] = clampByte((luma + 516 * u + 128) >> 8);
			target[3 * x + 1] = clampByte((luma - 100 * u - 208 * v + 128) >> 8);
			target[3 * x + 2] = clampByte((luma + 409 * v + 128) >> 8);
		}
	}
}

ZObj::CPtr<IImageFile> open(CFileBytesPtr bytes, const ZObj::CUnicodeString& name)
{
	CDumpHeader header;
	if (!readHeader(bytes->data(), bytes->size(), header)) {
		RaiseInvalidFile(name);
	}
	CheckPageSize(header.Width, header.Height, name);
	if (static_cast<long long>(bytes->size() - HeaderSize) < dataBytes(header)) {
		RaiseInvalidFile(name);
	}
	CImageFilePageInfo info;
	info.Width = static_cast<int>(header.Width);
	info.Height = static_cast<int>(header.Height);
	info.BitsPerPixel = header.Bits == Nv21Bits ? 24 : header.Bits;
	ZObj::CPtr<CImageFileOverBytes> file(new CImageFileOverBytes(name, bytes));
	file->AddPage(info);
	const CImageFileOverBytes* self = file.Ptr();
	file->SetDecoder([self, header](int, CImageFilePage& page) { decode(self->Bytes(), header, page); });
	return ZObj::CPtr<IImageFile>(file.Ptr());
}

const wchar_t* const extensions[] = {L"nv21", L"dump", nullptr};

// Only five numbers identify a dump: the other formats are asked first.
const int Priority = -1;

} // namespace

const CFormatDescription Nv21FormatDescription = {
	IFFT_Nv21, L"NV21", extensions, Priority, false, static_cast<int>(HeaderSize), &checkHead, &open, nullptr};

} // namespace Image

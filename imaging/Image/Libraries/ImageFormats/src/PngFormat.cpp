// PNG over libpng. Grey pages of one bit become 1-bit pages (both store white as 1), other grey pages 8-bit pages,
// colour and palette pages 24-bit pages; 16-bit samples keep their high byte and alpha is dropped.

#include "FormatCommon.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

namespace Image {

namespace {

const size_t SignatureSize = 8;
// Ancillary chunks may not make libpng keep more than this (text, ICC profiles...).
const png_alloc_size_t MaxChunkBytes = 16 << 20;

bool checkHead(const unsigned char* head, size_t size)
{
	return size >= SignatureSize && png_sig_cmp(head, 0, SignatureSize) == 0;
}

struct CPngSource {
	const CFileBytes* Bytes;
	size_t Position;
};

void readData(png_structp png, png_bytep target, png_size_t count)
{
	CPngSource* source = static_cast<CPngSource*>(png_get_io_ptr(png));
	if (source->Bytes->size() - source->Position < count) {
		png_error(png, "file ends early");
	}
	std::memcpy(target, source->Bytes->data() + source->Position, count);
	source->Position += count;
}

// libpng reports through longjmp; the reader turns the jump into the library's check error once it is back
// in its own frame.
void onError(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// A libpng read session over the bytes. Its destructor frees what libpng holds.
class CPngReader {
public:
	explicit CPngReader(const CFileBytes& bytes) : source{&bytes, 0}
	{
		png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
		info = png != nullptr ? png_create_info_struct(png) : nullptr;
		if (png == nullptr || info == nullptr) {
			png_destroy_read_struct(png != nullptr ? &png : nullptr, nullptr, nullptr);
			ZObj::ThrowMemoryException();
		}
		png_set_read_fn(png, &source, &readData);
		png_set_user_limits(png, MaxImageSide, MaxImageSide);
		png_set_chunk_malloc_max(png, MaxChunkBytes);
		// Checksums are checked: a damaged file is refused, not shown damaged.
		png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
	}
	~CPngReader() { png_destroy_read_struct(&png, &info, nullptr); }
	CPngReader(const CPngReader&) = delete;
	CPngReader& operator=(const CPngReader&) = delete;

	png_structp png;
	png_infop info;

private:
	CPngSource source;
};

// Reads the header; false when libpng refused it.
bool readHeader(CPngReader& reader, CImageFilePageInfo& page)
{
	png_structp png = reader.png;
	png_infop info = reader.info;
	if (setjmp(png_jmpbuf(png)) != 0) {
		return false;
	}
	png_read_info(png, info);
	const int colourType = png_get_color_type(png, info);
	const int depth = png_get_bit_depth(png, info);
	page.Width = static_cast<int>(png_get_image_width(png, info));
	page.Height = static_cast<int>(png_get_image_height(png, info));
	if (colourType == PNG_COLOR_TYPE_GRAY && depth == 1) {
		page.BitsPerPixel = 1;
	} else if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
		page.BitsPerPixel = 8;
	} else {
		page.BitsPerPixel = 24;
	}
	png_uint_32 xRes = 0;
	png_uint_32 yRes = 0;
	int unit = 0;
	if (png_get_pHYs(png, info, &xRes, &yRes, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
		page.HorizontalResolution = DotsPerInchFromMetre(xRes);
		page.VerticalResolution = DotsPerInchFromMetre(yRes);
	}
	return true;
}

// Decodes the rows into the page; false when libpng refused the data.
bool readRows(CPngReader& reader, CImageFilePage& page)
{
	png_structp png = reader.png;
	png_infop info = reader.info;
	if (setjmp(png_jmpbuf(png)) != 0) {
		return false;
	}
	const int colourType = png_get_color_type(png, info);
	if (png_get_bit_depth(png, info) == 16) {
		png_set_strip_16(png);
	}
	png_set_strip_alpha(png);
	if (colourType == PNG_COLOR_TYPE_PALETTE) {
		png_set_palette_to_rgb(png);
	}
	if (colourType == PNG_COLOR_TYPE_GRAY && page.BitsPerPixel == 8) {
		png_set_expand_gray_1_2_4_to_8(png);
	}
	if (page.BitsPerPixel == 24) {
		png_set_bgr(png);
	}
	const int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);
	if (png_get_rowbytes(png, info) != static_cast<size_t>(page.Stride)) {
		return false;
	}
	for (int pass = 0; pass < passes; pass++) {
		for (int y = 0; y < page.Height; y++) {
			png_read_row(png, page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride), nullptr);
		}
	}
	if (page.BitsPerPixel == 1) {
		WhitenRowPadding(page);
	}
	return true;
}

ZObj::CPtr<IImageFile> open(CFileBytesPtr bytes, const ZObj::CUnicodeString& name)
{
	if (!checkHead(bytes->data(), bytes->size())) {
		RaiseInvalidFile(name);
	}
	CImageFilePageInfo info;
	{
		CPngReader reader(*bytes);
		if (!readHeader(reader, info)) {
			RaiseInvalidFile(name);
		}
	}
	CheckPageSize(info.Width, info.Height, name);
	CheckExpansion(info, bytes->size(), name);
	ZObj::CPtr<CImageFileOverBytes> file(new CImageFileOverBytes(name, bytes));
	file->AddPage(info);
	const CImageFileOverBytes* self = file.Ptr();
	file->SetDecoder([self](int, CImageFilePage& page) {
		CPngReader reader(self->Bytes());
		CImageFilePageInfo header;
		if (!readHeader(reader, header) || !readRows(reader, page)) {
			RaiseInvalidFile(self->GetFileName());
		}
	});
	return ZObj::CPtr<IImageFile>(file.Ptr());
}

void writeData(png_structp png, png_bytep data, png_size_t count)
{
	CFileBytes* out = static_cast<CFileBytes*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + count);
}

void flushData(png_structp) {}

bool writeRows(png_structp png, png_infop info, const CImageFilePage& page)
{
	if (setjmp(png_jmpbuf(png)) != 0) {
		return false;
	}
	const int colourType = page.BitsPerPixel == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
	const int depth = page.BitsPerPixel == 1 ? 1 : 8;
	png_set_IHDR(png, info, static_cast<png_uint_32>(page.Width), static_cast<png_uint_32>(page.Height), depth,
				 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (page.HorizontalResolution > 0 && page.VerticalResolution > 0) {
		png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(page.HorizontalResolution / 0.0254)),
					 static_cast<png_uint_32>(std::lround(page.VerticalResolution / 0.0254)), PNG_RESOLUTION_METER);
	}
	png_write_info(png, info);
	if (page.BitsPerPixel == 24) {
		png_set_bgr(png);
	}
	for (int y = 0; y < page.Height; y++) {
		png_write_row(png, page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride));
	}
	png_write_end(png, info);
	return true;
}

const wchar_t* const extensions[] = {L"png", nullptr};

} // namespace

void WritePngBytes(const CImageFilePage& page, CFileBytes& out)
{
	CheckPageForWriting(page);
	out.clear();
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	if (png == nullptr || info == nullptr) {
		png_destroy_write_struct(png != nullptr ? &png : nullptr, nullptr);
		ZObj::ThrowMemoryException();
	}
	png_set_write_fn(png, &out, &writeData, &flushData);
	const bool written = writeRows(png, info, page);
	png_destroy_write_struct(&png, &info);
	if (!written) {
		ZObj::ThrowMemoryException();
	}
}

const CFormatDescription PngFormatDescription = {
	IFFT_Png, L"PNG", extensions, 0, true, static_cast<int>(SignatureSize), &checkHead, &open, &WritePngBytes};

} // namespace Image

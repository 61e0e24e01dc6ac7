// TIFF over libtiff, every page of the file: bitonal pages become 1-bit pages, grey pages of 8 bits and
// grey palettes 8-bit pages, RGB and colour palettes 24-bit pages; other layouts (tiles, separate planes,
// CMYK, 16-bit samples, YCbCr) go through libtiff's RGBA reader into 24-bit pages. Every compression
// libtiff is built with is read: none, Group 3 and 4, LZW, PackBits, deflate, JPEG.
// Pages are written as bitonal Group 4 (white is zero, as fax readers expect), or as grey or RGB rows with
// LZW and horizontal differencing: lossless everywhere and read by every TIFF reader.

#include "FormatCommon.h"

#include <tiffio.h>

#include <cstring>

namespace Image {

namespace {

// A forged file can chain more directories than anyone scans.
const int MaxPages = 10000;
// Largest single allocation libtiff may make for a file (strip buffers, tag arrays).
const tmsize_t MaxTiffAllocation = 512 << 20;

bool checkHead(const unsigned char* head, size_t size)
{
	if (size < 4) {
		return false;
	}
	const bool little = head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0;
	const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42;
	const bool bigTiffLittle = head[0] == 'I' && head[1] == 'I' && head[2] == 43 && head[3] == 0;
	const bool bigTiffBig = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 43;
	return little || big || bigTiffLittle || bigTiffBig;
}

// libtiff's view of the bytes.
struct CTiffSource {
	const CFileBytes* Bytes;
	toff_t Position;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size)
{
	CTiffSource* source = static_cast<CTiffSource*>(handle);
	const toff_t length = source->Bytes->size();
	if (size <= 0 || source->Position >= length) {
		return 0;
	}
	const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), length - source->Position);
	std::memcpy(buffer, source->Bytes->data() + source->Position, count);
	source->Position += count;
	return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
	return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
	CTiffSource* source = static_cast<CTiffSource*>(handle);
	const toff_t length = source->Bytes->size();
	toff_t base = 0;
	if (whence == SEEK_CUR) {
		base = source->Position;
	} else if (whence == SEEK_END) {
		base = length;
	}
	// Offsets come unsigned; a "negative" one wraps and lands far beyond the end, where reads give nothing.
	source->Position = base + offset;
	return source->Position;
}

int closeProc(thandle_t)
{
	return 0;
}

toff_t sizeProc(thandle_t handle)
{
	return static_cast<CTiffSource*>(handle)->Bytes->size();
}

int mapProc(thandle_t, void**, toff_t*)
{
	return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
	// Failures reach the caller as the library's check error; libtiff's texts would only go to stderr.
	return 1;
}

// An open libtiff handle over the bytes; null handle when libtiff refused the header.
class CTiffHandle {
public:
	explicit CTiffHandle(const CFileBytes& bytes) : source{&bytes, 0}
	{
		TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
		if (options == nullptr) {
			ZObj::ThrowMemoryException();
		}
		TIFFOpenOptionsSetMaxSingleMemAlloc(options, MaxTiffAllocation);
		TIFFOpenOptionsSetErrorHandlerExtR(options, &quietHandler, nullptr);
		TIFFOpenOptionsSetWarningHandlerExtR(options, &quietHandler, nullptr);
		// "m": no memory mapping; "h": read only the header now.
		tiff = TIFFClientOpenExt("tiff", "rm", &source, &readProc, &writeProc, &seekProc, &closeProc, &sizeProc,
								 &mapProc, &unmapProc, options);
		TIFFOpenOptionsFree(options);
	}
	~CTiffHandle()
	{
		if (tiff != nullptr) {
			TIFFClose(tiff);
		}
	}
	CTiffHandle(const CTiffHandle&) = delete;
	CTiffHandle& operator=(const CTiffHandle&) = delete;

	TIFF* tiff;

private:
	CTiffSource source;
};

// How a page's rows are read.
enum TTiffLayout { TL_Bitonal, TL_Grey, TL_Rgb, TL_Palette, TL_Rgba };

struct CTiffPage {
	CImageFilePageInfo Info;
	TTiffLayout Layout = TL_Rgba;
	int Compression = COMPRESSION_NONE;
};

uint16_t field16(TIFF* tiff, ttag_t tag, uint16_t fallback)
{
	uint16_t value = fallback;
	if (TIFFGetFieldDefaulted(tiff, tag, &value) != 1) {
		return fallback;
	}
	return value;
}

int resolution(TIFF* tiff, ttag_t tag, uint16_t unit)
{
	float value = 0;
	if (TIFFGetField(tiff, tag, &value) != 1) {
		return 0;
	}
	if (unit == RESUNIT_CENTIMETER) {
		return DotsPerInchFromMetre(value * 100.0);
	}
	return unit == RESUNIT_INCH ? DotsPerInchFromMetre(value / 0.0254) : 0;
}

bool isGreyColourMap(TIFF* tiff, int bits)
{
	uint16_t* red = nullptr;
	uint16_t* green = nullptr;
	uint16_t* blue = nullptr;
	if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1) {
		return false;
	}
	for (int i = 0; i < (1 << bits); i++) {
		if (red[i] >> 8 != green[i] >> 8 || green[i] >> 8 != blue[i] >> 8) {
			return false;
		}
	}
	return true;
}

// The current directory as a page; false when libtiff cannot read it.
bool describePage(TIFF* tiff, CTiffPage& page, const ZObj::CUnicodeString& name)
{
	uint32_t width = 0;
	uint32_t height = 0;
	if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1) {
		return false;
	}
	CheckPageSize(width, height, name);
	page.Info.Width = static_cast<int>(width);
	page.Info.Height = static_cast<int>(height);
	const uint16_t bits = field16(tiff, TIFFTAG_BITSPERSAMPLE, 1);
	const uint16_t samples = field16(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
	const uint16_t planar = field16(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
	uint16_t photometric = 0;
	if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
		photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
	}
	page.Compression = field16(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
	const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
	const bool rows = !TIFFIsTiled(tiff) && (planar == PLANARCONFIG_CONTIG || samples == 1);
	if (rows && grey && samples == 1 && bits == 1) {
		page.Layout = TL_Bitonal;
		page.Info.BitsPerPixel = 1;
	} else if (rows && grey && samples == 1 && bits == 8) {
		page.Layout = TL_Grey;
		page.Info.BitsPerPixel = 8;
	} else if (rows && photometric == PHOTOMETRIC_RGB && samples == 3 && bits == 8) {
		page.Layout = TL_Rgb;
		page.Info.BitsPerPixel = 24;
	} else if (rows && photometric == PHOTOMETRIC_YCBCR && page.Compression == COMPRESSION_JPEG && samples == 3 &&
			   bits == 8) {
		// libjpeg converts to RGB inside libtiff.
		page.Layout = TL_Rgb;
		page.Info.BitsPerPixel = 24;
	} else if (rows && photometric == PHOTOMETRIC_PALETTE && samples == 1 &&
			   (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
		page.Layout = TL_Palette;
		page.Info.BitsPerPixel = isGreyColourMap(tiff, bits) ? 8 : 24;
	} else {
		page.Layout = TL_Rgba;
		page.Info.BitsPerPixel = 24;
	}
	const uint16_t unit = field16(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
	page.Info.HorizontalResolution = resolution(tiff, TIFFTAG_XRESOLUTION, unit);
	page.Info.VerticalResolution = resolution(tiff, TIFFTAG_YRESOLUTION, unit);
	return true;
}

bool decodeRgba(TIFF* tiff, CImageFilePage& page)
{
	std::vector<uint32_t> raster(static_cast<size_t>(page.Width) * static_cast<size_t>(page.Height));
	if (TIFFReadRGBAImageOriented(tiff, static_cast<uint32_t>(page.Width), static_cast<uint32_t>(page.Height),
								  raster.data(), ORIENTATION_TOPLEFT, 0) != 1) {
		return false;
	}
	for (int y = 0; y < page.Height; y++) {
		const uint32_t* source = raster.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Width);
		unsigned char* target = page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
		for (int x = 0; x < page.Width; x++) {
			target[3 * x] = static_cast<unsigned char>(TIFFGetB(source[x]));
			target[3 * x + 1] = static_cast<unsigned char>(TIFFGetG(source[x]));
			target[3 * x + 2] = static_cast<unsigned char>(TIFFGetR(source[x]));
		}
	}
	return true;
}

bool decodeRows(TIFF* tiff, const CTiffPage& description, CImageFilePage& page)
{
	if (description.Layout == TL_Rgba) {
		return decodeRgba(tiff, page);
	}
	if (description.Layout == TL_Rgb && description.Compression == COMPRESSION_JPEG &&
		field16(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == PHOTOMETRIC_YCBCR) {
		TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
	}
	const uint16_t photometric = field16(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
	const int bits = field16(tiff, TIFFTAG_BITSPERSAMPLE, 1);
	const tmsize_t scanlineSize = TIFFScanlineSize(tiff);
	const size_t needed = static_cast<size_t>(
		(static_cast<long long>(page.Width) * (description.Layout == TL_Rgb		  ? 24
											   : description.Layout == TL_Palette ? bits
																				  : page.BitsPerPixel) +
		 7) /
		8);
	if (scanlineSize <= 0 || static_cast<size_t>(scanlineSize) < needed) {
		return false;
	}
	std::vector<unsigned char> scanline(static_cast<size_t>(scanlineSize));
	uint16_t* red = nullptr;
	uint16_t* green = nullptr;
	uint16_t* blue = nullptr;
	if (description.Layout == TL_Palette && TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1) {
		return false;
	}
	for (int y = 0; y < page.Height; y++) {
		if (TIFFReadScanline(tiff, scanline.data(), static_cast<uint32_t>(y), 0) != 1) {
			return false;
		}
		unsigned char* target = page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
		const unsigned char* source = scanline.data();
		switch (description.Layout) {
		case TL_Bitonal:
			for (int i = 0; i < page.Stride; i++) {
				target[i] = photometric == PHOTOMETRIC_MINISWHITE ? static_cast<unsigned char>(~source[i]) : source[i];
			}
			break;
		case TL_Grey:
			for (int x = 0; x < page.Width; x++) {
				target[x] =
					photometric == PHOTOMETRIC_MINISBLACK ? source[x] : static_cast<unsigned char>(255 - source[x]);
			}
			break;
		case TL_Rgb:
			for (int x = 0; x < page.Width; x++) {
				target[3 * x] = source[3 * x + 2];
				target[3 * x + 1] = source[3 * x + 1];
				target[3 * x + 2] = source[3 * x];
			}
			break;
		case TL_Palette:
			for (int x = 0; x < page.Width; x++) {
				const int perByte = 8 / bits;
				const int index = (source[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1 << bits) - 1);
				if (page.BitsPerPixel == 8) {
					target[x] = static_cast<unsigned char>(red[index] >> 8);
				} else {
					target[3 * x] = static_cast<unsigned char>(blue[index] >> 8);
					target[3 * x + 1] = static_cast<unsigned char>(green[index] >> 8);
					target[3 * x + 2] = static_cast<unsigned char>(red[index] >> 8);
				}
			}
			break;
		case TL_Rgba:
			break;
		}
	}
	if (description.Layout == TL_Bitonal) {
		WhitenRowPadding(page);
	}
	return true;
}

ZObj::CPtr<IImageFile> open(CFileBytesPtr bytes, const ZObj::CUnicodeString& name)
{
	if (!checkHead(bytes->data(), bytes->size())) {
		RaiseInvalidFile(name);
	}
	std::vector<CTiffPage> pages;
	{
		CTiffHandle handle(*bytes);
		if (handle.tiff == nullptr) {
			RaiseInvalidFile(name);
		}
		for (;;) {
			CTiffPage page;
			if (!describePage(handle.tiff, page, name)) {
				RaiseInvalidFile(name);
			}
			pages.push_back(page);
			if (pages.size() > static_cast<size_t>(MaxPages)) {
				RaiseInvalidFile(name);
			}
			if (TIFFLastDirectory(handle.tiff) != 0) {
				break;
			}
			// A further page that cannot be read is a damaged file, not a shorter one.
			if (TIFFReadDirectory(handle.tiff) != 1) {
				RaiseInvalidFile(name);
			}
		}
	}
	ZObj::CPtr<CImageFileOverBytes> file(new CImageFileOverBytes(name, bytes));
	for (const CTiffPage& page : pages) {
		file->AddPage(page.Info, page.Compression);
	}
	const CImageFileOverBytes* self = file.Ptr();
	file->SetDecoder([self, pages](int index, CImageFilePage& page) {
		CTiffHandle handle(self->Bytes());
		if (handle.tiff == nullptr || TIFFSetDirectory(handle.tiff, static_cast<tdir_t>(index)) != 1 ||
			!decodeRows(handle.tiff, pages[static_cast<size_t>(index)], page)) {
			RaiseInvalidFile(self->GetFileName());
		}
	});
	return ZObj::CPtr<IImageFile>(file.Ptr());
}

// Writing: libtiff's view of a growing byte vector. libtiff seeks back to patch offsets, so writes land at
// the position and grow the vector as needed.
struct CTiffSink {
	CFileBytes* Bytes;
	toff_t Position;
};

tmsize_t sinkRead(thandle_t handle, void* buffer, tmsize_t size)
{
	CTiffSink* sink = static_cast<CTiffSink*>(handle);
	const toff_t length = sink->Bytes->size();
	if (size <= 0 || sink->Position >= length) {
		return 0;
	}
	const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), length - sink->Position);
	std::memcpy(buffer, sink->Bytes->data() + sink->Position, count);
	sink->Position += count;
	return static_cast<tmsize_t>(count);
}

tmsize_t sinkWrite(thandle_t handle, void* buffer, tmsize_t size)
{
	CTiffSink* sink = static_cast<CTiffSink*>(handle);
	if (size < 0 || static_cast<long long>(sink->Position) + size > MaxImageFileBytes) {
		return -1;
	}
	const size_t end = static_cast<size_t>(sink->Position) + static_cast<size_t>(size);
	if (sink->Bytes->size() < end) {
		sink->Bytes->resize(end);
	}
	std::memcpy(sink->Bytes->data() + sink->Position, buffer, static_cast<size_t>(size));
	sink->Position = end;
	return size;
}

toff_t sinkSeek(thandle_t handle, toff_t offset, int whence)
{
	CTiffSink* sink = static_cast<CTiffSink*>(handle);
	toff_t base = 0;
	if (whence == SEEK_CUR) {
		base = sink->Position;
	} else if (whence == SEEK_END) {
		base = sink->Bytes->size();
	}
	sink->Position = base + offset;
	return sink->Position;
}

toff_t sinkSize(thandle_t handle)
{
	return static_cast<CTiffSink*>(handle)->Bytes->size();
}

// Resolution fields in dots per inch; a page without a resolution gets none.
void setResolution(TIFF* tiff, const CImageFilePage& page)
{
	if (page.HorizontalResolution <= 0 || page.VerticalResolution <= 0) {
		return;
	}
	TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
	TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.HorizontalResolution));
	TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.VerticalResolution));
}

// One page as the current directory; false when libtiff refuses it.
bool writePage(TIFF* tiff, const CImageFilePage& page, int index, int count)
{
	TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.Width));
	TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.Height));
	TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
	TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
	const uint16_t samples = page.BitsPerPixel == 24 ? 3 : 1;
	TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
	TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(page.BitsPerPixel == 1 ? 1 : 8));
	if (page.BitsPerPixel == 1) {
		TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
		TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
	} else {
		TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
		TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
	}
	if (count > 1) {
		TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
		TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
	}
	setResolution(tiff, page);
	TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
	const size_t rowBytes = static_cast<size_t>((static_cast<long long>(page.Width) * page.BitsPerPixel + 7) / 8);
	std::vector<unsigned char> row(rowBytes);
	for (int y = 0; y < page.Height; y++) {
		const unsigned char* source = page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
		if (page.BitsPerPixel == 1) {
			// Our set bits are white; the file's are black.
			for (size_t i = 0; i < rowBytes; i++) {
				row[i] = static_cast<unsigned char>(~source[i]);
			}
		} else if (page.BitsPerPixel == 8) {
			std::memcpy(row.data(), source, rowBytes);
		} else {
			for (int x = 0; x < page.Width; x++) {
				row[3 * x] = source[3 * x + 2];
				row[3 * x + 1] = source[3 * x + 1];
				row[3 * x + 2] = source[3 * x];
			}
		}
		if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) != 1) {
			return false;
		}
	}
	return TIFFWriteDirectory(tiff) == 1;
}

const wchar_t* const extensions[] = {L"tif", L"tiff", nullptr};

void writeOnePage(const CImageFilePage& page, CFileBytes& out)
{
	WriteTiffBytes(std::vector<const CImageFilePage*>{&page}, out);
}

} // namespace

void WriteTiffBytes(const std::vector<const CImageFilePage*>& pages, CFileBytes& out)
{
	ZOBJ_ASSERT(!pages.empty() && pages.size() <= static_cast<size_t>(MaxPages));
	for (const CImageFilePage* page : pages) {
		ZOBJ_ASSERT(page != nullptr);
		CheckPageForWriting(*page);
	}
	out.clear();
	CTiffSink sink{&out, 0};
	TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
	if (options == nullptr) {
		ZObj::ThrowMemoryException();
	}
	TIFFOpenOptionsSetErrorHandlerExtR(options, &quietHandler, nullptr);
	TIFFOpenOptionsSetWarningHandlerExtR(options, &quietHandler, nullptr);
	TIFF* tiff = TIFFClientOpenExt("tiff", "wm", &sink, &sinkRead, &sinkWrite, &sinkSeek, &closeProc, &sinkSize,
								   &mapProc, &unmapProc, options);
	TIFFOpenOptionsFree(options);
	if (tiff == nullptr) {
		ZObj::ThrowMemoryException();
	}
	bool written = true;
	for (size_t i = 0; i < pages.size() && written; i++) {
		written = writePage(tiff, *pages[i], static_cast<int>(i), static_cast<int>(pages.size()));
	}
	TIFFClose(tiff);
	// Memory is the only thing that fails here: the pages were checked and the sink only grows.
	if (!written) {
		out.clear();
		ZObj::ThrowMemoryException();
	}
}

const CFormatDescription TiffFormatDescription = {IFFT_Tiff,  L"TIFF", extensions,	 0, true, 4,
												  &checkHead, &open,   &writeOnePage};

} // namespace Image

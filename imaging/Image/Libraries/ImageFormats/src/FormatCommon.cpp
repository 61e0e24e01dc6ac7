#include "FormatCommon.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace Image {

namespace {

// Files are read in blocks of this size, so a file's claimed length never sizes an allocation by itself.
const int ReadBlockBytes = 1 << 20;

// Files from the library's openers are made by this library's operator new, while their deleting
// destructor lives in the foundation library, whose operator delete belongs to another module: the file is
// destroyed here and its block freed by this library's own operator delete.
struct COpenedFileDeleter {
	void operator()(ZObj::CBaseFile* file) const
	{
		file->~CBaseFile();
		::operator delete(static_cast<void*>(file));
	}
};

std::unique_ptr<ZObj::CBaseFile, COpenedFileDeleter> openFile(IBaseFileOpener* opener)
{
	return std::unique_ptr<ZObj::CBaseFile, COpenedFileDeleter>(opener->OpenFile());
}

CFileBytesPtr readWhole(ZObj::CBaseFile& file, const ZObj::CUnicodeString& name)
{
	auto bytes = std::make_shared<CFileBytes>();
	for (;;) {
		const size_t used = bytes->size();
		if (static_cast<long long>(used) > MaxImageFileBytes) {
			RaiseInvalidFile(name);
		}
		bytes->resize(used + ReadBlockBytes);
		const int count = file.Read(bytes->data() + used, ReadBlockBytes);
		bytes->resize(used + static_cast<size_t>(count));
		if (count == 0) {
			break;
		}
	}
	bytes->shrink_to_fit();
	return bytes;
}

CFileBytes readHead(ZObj::CBaseFile& file, int count)
{
	CFileBytes head(static_cast<size_t>(count));
	int done = 0;
	while (done < count) {
		const int read = file.Read(head.data() + done, count - done);
		if (read == 0) {
			break;
		}
		done += read;
	}
	head.resize(static_cast<size_t>(done));
	return head;
}

// Runs a read; a file that cannot be opened or read gives an empty result.
template <class TRead> CFileBytes headOrEmpty(TRead read)
{
	try {
		return read();
	} catch (ZObj::CException* exception) {
		// A file that cannot be read is not of any format; the open that follows reports why.
		if (exception->Kind() != ZObj::EK_File) {
			throw;
		}
		exception->Delete();
		return CFileBytes();
	}
}

} // namespace

CFileBytesPtr ReadWholeFile(IBaseFileOpener* opener)
{
	ZOBJ_ASSERT(opener != nullptr);
	auto file = openFile(opener);
	return readWhole(*file, opener->GetFileName());
}

CFileBytesPtr ReadWholeFile(const ZObj::CUnicodeString& fileName)
{
	ZObj::CFile file(fileName, ZObj::CFile::OpenForReading);
	return readWhole(file, fileName);
}

CFileBytes ReadFileHead(IBaseFileOpener* opener, int count)
{
	ZOBJ_ASSERT(opener != nullptr && count >= 0);
	return headOrEmpty([&] {
		auto file = openFile(opener);
		return readHead(*file, count);
	});
}

CFileBytes ReadFileHead(const ZObj::CUnicodeString& fileName, int count)
{
	ZOBJ_ASSERT(count >= 0);
	return headOrEmpty([&] {
		ZObj::CFile file(fileName, ZObj::CFile::OpenForReading);
		return readHead(file, count);
	});
}

void RaiseInvalidFile(const ZObj::CUnicodeString& name)
{
	RaiseImageCheck(MsgInvalidImageFile(), name);
}

void RaiseUnsupportedFile(const ZObj::CUnicodeString& name)
{
	RaiseImageCheck(MsgUnsupportedImageFileFormat(), name);
}

void CheckPageSize(long long width, long long height, const ZObj::CUnicodeString& name)
{
	if (width < 1 || height < 1) {
		RaiseInvalidFile(name);
	}
	CheckImageSizeLimit(width <= MaxImageSide && height <= MaxImageSide && width * height <= MaxImageFilePixels, name);
}

void CheckExpansion(const CImageFilePageInfo& info, size_t fileBytes, const ZObj::CUnicodeString& name)
{
	const long long rowBytes = (static_cast<long long>(info.Width) * info.BitsPerPixel + 7) / 8;
	if (rowBytes * info.Height / MaxExpansion > static_cast<long long>(fileBytes)) {
		RaiseInvalidFile(name);
	}
}

void AllocatePage(CImageFilePage& page, const CImageFilePageInfo& info)
{
	page.Width = info.Width;
	page.Height = info.Height;
	page.BitsPerPixel = info.BitsPerPixel;
	page.HorizontalResolution = info.HorizontalResolution;
	page.VerticalResolution = info.VerticalResolution;
	page.Stride = static_cast<int>((static_cast<long long>(info.Width) * info.BitsPerPixel + 7) / 8);
	// White: full brightness, a set bit in 1-bit rows.
	page.Pixels.assign(static_cast<size_t>(page.Stride) * static_cast<size_t>(page.Height), 255);
}

void WhitenRowPadding(CImageFilePage& page)
{
	if (page.BitsPerPixel != 1 || page.Width % 8 == 0) {
		return;
	}
	const unsigned char padding = static_cast<unsigned char>(0xFF >> (page.Width % 8));
	for (int y = 0; y < page.Height; y++) {
		page.Pixels[static_cast<size_t>(y) * static_cast<size_t>(page.Stride) + static_cast<size_t>(page.Stride) - 1] |=
			padding;
	}
}

int DotsPerInchFromMetre(double dotsPerMetre)
{
	const double dpi = dotsPerMetre * 0.0254;
	if (!(dpi >= 1.0 && dpi <= 1000000.0)) {
		return 0;
	}
	return static_cast<int>(std::lround(dpi));
}

bool IsGreyPalette(const CPaletteEntry* palette, int count)
{
	for (int i = 0; i < count; i++) {
		if (palette[i].Red != palette[i].Green || palette[i].Green != palette[i].Blue) {
			return false;
		}
	}
	return true;
}

void WriteWholeFile(const ZObj::CUnicodeString& fileName, const CFileBytes& bytes)
{
	ZObj::CFile file(fileName, ZObj::CFile::CreateForWriting);
	size_t done = 0;
	while (done < bytes.size()) {
		const int count = static_cast<int>(std::min<size_t>(bytes.size() - done, 1u << 30));
		file.Write(bytes.data() + done, count);
		done += static_cast<size_t>(count);
	}
	file.Close();
}

void CheckPageForWriting(const CImageFilePage& page)
{
	ZOBJ_ASSERT(page.BitsPerPixel == 1 || page.BitsPerPixel == 8 || page.BitsPerPixel == 24);
	ZOBJ_ASSERT(page.Width >= 1 && page.Height >= 1);
	ZOBJ_ASSERT(page.Stride >= (static_cast<long long>(page.Width) * page.BitsPerPixel + 7) / 8);
	ZOBJ_ASSERT(page.Pixels.size() >= static_cast<size_t>(page.Stride) * static_cast<size_t>(page.Height));
}

// Opened files.

CImageFileOverBytes::CImageFileOverBytes(const ZObj::CUnicodeString& _name, CFileBytesPtr _bytes)
	: name(_name), bytes(std::move(_bytes))
{}

CImageFilePageInfo CImageFileOverBytes::GetPageInfo(int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < GetPageCount());
	return pages[static_cast<size_t>(index)];
}

int CImageFileOverBytes::GetPageCompression(int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < GetPageCount());
	return compressions[static_cast<size_t>(index)];
}

void CImageFileOverBytes::Decode(int index, CImageFilePage& page) const
{
	ZOBJ_ASSERT(index >= 0 && index < GetPageCount());
	ZOBJ_ASSERT(decoder != nullptr);
	AllocatePage(page, pages[static_cast<size_t>(index)]);
	decoder(index, page);
}

void CImageFileOverBytes::LoadPage(int index, unsigned char* pixels, int stride) const
{
	ZOBJ_ASSERT(pixels != nullptr);
	CImageFilePage page;
	Decode(index, page);
	ZOBJ_ASSERT(stride >= page.Stride);
	for (int y = 0; y < page.Height; y++) {
		std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride),
					page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride),
					static_cast<size_t>(page.Stride));
	}
}

void LoadPage(const IImageFile& file, int index, CImageFilePage& page)
{
	const CImageFileOverBytes* own = dynamic_cast<const CImageFileOverBytes*>(&file);
	if (own != nullptr) {
		own->Decode(index, page);
		return;
	}
	AllocatePage(page, file.GetPageInfo(index));
	file.LoadPage(index, page.Pixels.data(), page.Stride);
}

CImageFilePage CopyRows(const CImageFileRows& rows)
{
	ZOBJ_ASSERT(rows.Pixels != nullptr && rows.Height >= 1 && rows.Width >= 1);
	ZOBJ_ASSERT(rows.BitsPerPixel == 1 || rows.BitsPerPixel == 8 || rows.BitsPerPixel == 24);
	CImageFilePage page;
	AllocatePage(page, CImageFilePageInfo{rows.Width, rows.Height, rows.BitsPerPixel, rows.HorizontalResolution,
										  rows.VerticalResolution});
	ZOBJ_ASSERT(rows.Stride >= page.Stride);
	for (int y = 0; y < page.Height; y++) {
		std::memcpy(page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride),
					rows.Pixels + static_cast<size_t>(y) * static_cast<size_t>(rows.Stride),
					static_cast<size_t>(page.Stride));
	}
	CheckPageForWriting(page);
	return page;
}

void CImageFileOverBytes::AddPage(const CImageFilePageInfo& info, int compression)
{
	pages.push_back(info);
	compressions.push_back(compression);
}

// The formats behind the factory names.

ZObj::CPtr<IImageFile> OpenImageFileBytes(int formatType, CFileBytesPtr bytes, const ZObj::CUnicodeString& name)
{
	ZOBJ_ASSERT(bytes != nullptr);
	for (const CFormatDescription* description :
		 {&BmpFormatDescription, &PngFormatDescription, &JpegFormatDescription, &TiffFormatDescription,
		  &GifFormatDescription, &Nv21FormatDescription}) {
		if (description->Type == formatType) {
			return description->Open(std::move(bytes), name);
		}
	}
	ZOBJ_INTERNAL_ERROR_TEXT(L"no description of a registered format type", 0);
}

namespace {

template <const CFormatDescription& Description> class CPlainFormat : public CImageFileFormatBase<IImageFileFormat> {
public:
	CPlainFormat() : CImageFileFormatBase<IImageFileFormat>(Description) {}
};

class CTiffFormat : public CImageFileFormatBase<ITiffImageFileFormat> {
public:
	CTiffFormat() : CImageFileFormatBase<ITiffImageFileFormat>(TiffFormatDescription) {}
};

const ZObj::CClassRegistration<CPlainFormat<BmpFormatDescription>> bmpRegistration("Image.Format.BmpImageFileFormat");
const ZObj::CClassRegistration<CPlainFormat<GifFormatDescription>> gifRegistration("Image.Format.GifImageFileFormat");
const ZObj::CClassRegistration<CPlainFormat<JpegFormatDescription>>
	jpegRegistration("Image.Format.JpegImageFileFormat");
const ZObj::CClassRegistration<CPlainFormat<PngFormatDescription>> pngRegistration("Image.Format.PngImageFileFormat");
const ZObj::CClassRegistration<CTiffFormat> tiffRegistration("Image.Format.TiffImageFileFormat");
const ZObj::CClassRegistration<CPlainFormat<Nv21FormatDescription>> nv21Registration("Image.Format.Nv21FileFormat");

} // namespace

} // namespace Image

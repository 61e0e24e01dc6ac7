#pragma once
// What every reader of the library shares: reading a file into memory, the page limits, the opened-file
// object over the bytes and the format object behind each factory name.

#include "../ImageFormats.h"

#include <Image/Libraries/ImageIO/ImageIOMessages.h>
#include <Image/Libraries/ImageIO/StorageStreams.h>

#include <functional>

namespace Image {

// Reads the whole file ("ERR_IMAGE_INVALID_IMAGE_FILE" above MaxImageFileBytes).
CFileBytesPtr ReadWholeFile(IBaseFileOpener* opener);
CFileBytesPtr ReadWholeFile(const ZObj::CUnicodeString& fileName);
// Up to `count` first bytes; fewer when the file is shorter; empty when it cannot be opened.
CFileBytes ReadFileHead(IBaseFileOpener* opener, int count);
CFileBytes ReadFileHead(const ZObj::CUnicodeString& fileName, int count);

// Damaged file data: "ERR_IMAGE_INVALID_IMAGE_FILE" with the name.
[[noreturn]] void RaiseInvalidFile(const ZObj::CUnicodeString& name);
// A variant the reader does not decode: "ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT" with the name.
[[noreturn]] void RaiseUnsupportedFile(const ZObj::CUnicodeString& name);
// Sides of at least 1: invalid file otherwise; sides above 32512 or more than MaxImageFilePixels pixels:
// "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG".
void CheckPageSize(long long width, long long height, const ZObj::CUnicodeString& name);

// Refuses ("ERR_IMAGE_INVALID_IMAGE_FILE") a page whose packed rows would exceed MaxExpansion bytes per
// byte of the file: more than deflate, LZW or Huffman-coded JPEG produce, so a few bytes cannot claim a huge page.
const long long MaxExpansion = 4096;
void CheckExpansion(const CImageFilePageInfo& info, size_t fileBytes, const ZObj::CUnicodeString& name);

// Sets the page's size and allocates its rows, white.
void AllocatePage(CImageFilePage& page, const CImageFilePageInfo& info);

// Sets the bits past the width of 1-bit rows (white), so that equal pages have equal bytes.
void WhitenRowPadding(CImageFilePage& page);

// Dots per inch from dots per metre, rounded; 0 for values out of range.
int DotsPerInchFromMetre(double dotsPerMetre);

// A page whose pixels are all grey levels becomes 8-bit, an all black and white one stays 24-bit: the
// readers give what the file stores.
// Converts palette indexes into the page (8-bit when the palette is grey, 24-bit otherwise).
struct CPaletteEntry {
	unsigned char Red;
	unsigned char Green;
	unsigned char Blue;
};
bool IsGreyPalette(const CPaletteEntry* palette, int count);

// An opened file over its bytes: the page list is read at open, pages decode on request.
class CImageFileOverBytes : public ITiffImageFile {
public:
	typedef std::function<void(int index, CImageFilePage& page)> TDecoder;

	CImageFileOverBytes(const ZObj::CUnicodeString& name, CFileBytesPtr bytes);
	void DecreaseResolution() override {}
	int GetPageCount() const override { return static_cast<int>(pages.size()); }
	CImageFilePageInfo GetPageInfo(int index) const override;
	void LoadPage(int index, unsigned char* pixels, int stride) const override;
	void Decode(int index, CImageFilePage& page) const;
	ZObj::CUnicodeString GetFileName() const override { return name; }
	int GetPageCompression(int index) const override;

	void AddPage(const CImageFilePageInfo& info, int compression = 1);
	void SetDecoder(TDecoder value) { decoder = std::move(value); }
	const CFileBytes& Bytes() const { return *bytes; }

private:
	ZObj::CUnicodeString name;
	CFileBytesPtr bytes;
	std::vector<CImageFilePageInfo> pages;
	std::vector<int> compressions;
	TDecoder decoder;
};

// One format: what differs is its type, names, extensions, signature check and opener.
struct CFormatDescription {
	int Type;
	const wchar_t* Name;
	const wchar_t* const* Extensions; // null-terminated
	int Priority;
	bool Writes;
	// Head bytes needed by the signature check.
	int HeadSize;
	bool (*CheckHead)(const unsigned char* head, size_t size);
	ZObj::CPtr<IImageFile> (*Open)(CFileBytesPtr bytes, const ZObj::CUnicodeString& name);
	void (*Write)(const CImageFilePage& page, CFileBytes& out);
};

template <class TInterface> class CImageFileFormatBase : public TInterface, public IImageFileWriter {
public:
	explicit CImageFileFormatBase(const CFormatDescription& _description) : description(_description) {}

	int GetFormatType() const override { return description.Type; }
	ZObj::CUnicodeString GetFormatName() const override { return description.Name; }
	void GetExtensions(ZObj::CArray<ZObj::CUnicodeString>& extensions) const override
	{
		for (const wchar_t* const* extension = description.Extensions; *extension != nullptr; extension++) {
			extensions.Add(ZObj::CUnicodeString(*extension));
		}
	}
	bool IsAvailable() const override { return true; }
	bool IsSupported(int capability) const override
	{
		return capability == 0 || (capability == 1 && description.Writes);
	}
	bool CheckFile(const ZObj::CUnicodeString& fileName) const override
	{
		const CFileBytes head = ReadFileHead(fileName, description.HeadSize);
		return description.CheckHead(head.data(), head.size());
	}
	bool CheckFile(IBaseFileOpener* opener) const override
	{
		ZOBJ_ASSERT(opener != nullptr);
		const CFileBytes head = ReadFileHead(opener, description.HeadSize);
		return description.CheckHead(head.data(), head.size());
	}
	ZObj::CPtr<IImageFile> OpenFile(const ZObj::CUnicodeString& fileName) const override
	{
		return description.Open(ReadWholeFile(fileName), fileName);
	}
	ZObj::CPtr<IImageFile> OpenFile(IBaseFileOpener* opener) const override
	{
		ZOBJ_ASSERT(opener != nullptr);
		return description.Open(ReadWholeFile(opener), opener->GetFileName());
	}
	int GetPriority() const override { return description.Priority; }
	void WriteFile(const ZObj::CUnicodeString& fileName, const CImageFileRows& page) const override;

private:
	const CFormatDescription& description;
};

// Writes bytes to a new file ("ERR_IMAGE_INVALID_IMAGE_FILE" style file errors come from the foundation).
void WriteWholeFile(const ZObj::CUnicodeString& fileName, const CFileBytes& bytes);
// Checks a page handed to a writer (internal error when its fields disagree).
void CheckPageForWriting(const CImageFilePage& page);

// The caller's rows as a page of the library (internal error when their fields disagree).
CImageFilePage CopyRows(const CImageFileRows& rows);

template <class TInterface>
void CImageFileFormatBase<TInterface>::WriteFile(const ZObj::CUnicodeString& fileName, const CImageFileRows& rows) const
{
	if (description.Write == nullptr) {
		RaiseUnsupportedFile(fileName);
	}
	const CImageFilePage page = CopyRows(rows);
	CFileBytes bytes;
	description.Write(page, bytes);
	WriteWholeFile(fileName, bytes);
}

// Every format's own description, defined beside its reader.
extern const CFormatDescription BmpFormatDescription;
extern const CFormatDescription PngFormatDescription;
extern const CFormatDescription JpegFormatDescription;
extern const CFormatDescription TiffFormatDescription;
extern const CFormatDescription GifFormatDescription;
extern const CFormatDescription Nv21FormatDescription;

} // namespace Image

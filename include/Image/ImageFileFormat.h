#pragma once
// Image file formats and opened image files. The imaging library looks for the formats by factory name
// (the names below) and keeps the available ones in a list ordered by priority; a file is opened by the
// format whose extension and content check accept it.
//
// Formats registered by the imaging library: BMP, GIF (reading only), JPEG, PNG, TIFF and the raw frame
// dump ("Image.Format.Nv21FileFormat"). The other names of the table are not registered; asking for them
// creates nothing.

#include "ImageApi.h"

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

namespace Image {

class IBaseFileOpener;

// Format types. Types follow the order of the name table from 0, except BMP (first in the table): 0 asks the
// open-file processor to detect the format, so BMP takes 15.
enum TImageFileFormatType {
	IFFT_Detect = 0,
	IFFT_DjVu = 1,
	IFFT_Gif = 2,
	IFFT_Jbig = 3,
	IFFT_Jpeg = 4,
	IFFT_Jpeg2k = 5,
	IFFT_Dcx = 6,
	IFFT_Pcx = 7,
	IFFT_Pdf = 8,
	IFFT_Png = 9,
	IFFT_Tiff = 10,
	IFFT_Wdp = 11,
	IFFT_Wic = 12,
	IFFT_Xps = 13,
	IFFT_Nv21 = 14,
	IFFT_Bmp = 15
};

// Factory names of the fifteen formats, in the order the library asks for them.
const int ImageFileFormatNameCount = 15;
extern IMAGE_API const char* const ImageFileFormatNames[ImageFileFormatNameCount];

// Largest number of pixels of one decoded page: a file that declares more is refused before anything is
// decoded, so a small compressed file cannot make the reader allocate without bound. 100 million pixels
// hold an A3 page at 600 dots per inch. PNG, JPEG and GIF pages must also be backed by their data: at
// most 4096 decoded bytes per byte of the file, more than deflate, LZW or Huffman-coded JPEG produce.
const long long MaxImageFilePixels = 100000000;

// Rows of a page in the caller's memory, top-down, `Stride` bytes apart (at least the packed row length).
// BitsPerPixel 1: first pixel in the most significant bit, 0 black and 1 white (as the engine's 1-bit
//   images);
// BitsPerPixel 8: brightness, 0 black to 255 white;
// BitsPerPixel 24: blue, green, red brightness bytes.
// Resolutions are dots per inch, 0 when unknown. Libraries keep their own heaps, so pages cross between
// them only as rows in the caller's memory.
struct CImageFileRows {
	int Width;
	int Height;
	int BitsPerPixel;
	int HorizontalResolution;
	int VerticalResolution;
	int Stride;
	unsigned char* Pixels;
};

// What a page holds before it is decoded.
struct CImageFilePageInfo {
	int Width = 0;
	int Height = 0;
	// Bits per pixel of the decoded page (1, 8 or 24).
	int BitsPerPixel = 0;
	int HorizontalResolution = 0;
	int VerticalResolution = 0;
};

// An opened image file. Its pages are decoded on request; a damaged page is the check error
// "ERR_IMAGE_INVALID_IMAGE_FILE" with the file name.
class IMAGE_API IImageFile : public virtual ZObj::IObject {
public:
	// Asks the file to decode large pages at a lower resolution; the formats of the library keep their pages
	// as they are.
	virtual void DecreaseResolution() = 0;
	virtual int GetPageCount() const = 0;
	// Index outside [0, GetPageCount()) is an internal error.
	virtual CImageFilePageInfo GetPageInfo(int index) const = 0;
	// Decodes the page into the caller's rows: `pixels` holds `stride` * height bytes, `stride` at least the
	// packed row length of GetPageInfo; bytes past each packed row are left alone.
	virtual void LoadPage(int index, unsigned char* pixels, int stride) const = 0;
	virtual ZObj::CUnicodeString GetFileName() const = 0;
};

class IMAGE_API ITiffImageFile : public IImageFile {
public:
	// The TIFF compression tag of the page (1 none, 4 Group 4, 5 LZW, 7 JPEG, 8 or 32946 deflate, 32773
	// PackBits).
	virtual int GetPageCompression(int index) const = 0;
};

class IMAGE_API IImageFileFormat : public virtual ZObj::IObject {
public:
	virtual int GetFormatType() const = 0;
	// A short name for people ("PNG").
	virtual ZObj::CUnicodeString GetFormatName() const = 0;
	// Extensions without the leading dot, in lower case.
	virtual void GetExtensions(ZObj::CArray<ZObj::CUnicodeString>& extensions) const = 0;
	virtual bool IsAvailable() const = 0;
	// Capability 0: the format reads files. Other capabilities: 1 the format writes files.
	virtual bool IsSupported(int capability) const = 0;
	// True when the file's first bytes are of this format; a file that cannot be read is false.
	virtual bool CheckFile(const ZObj::CUnicodeString& fileName) const = 0;
	virtual bool CheckFile(IBaseFileOpener* opener) const = 0;
	// A new reference to the opened file; the file's bytes are read and its header checked here.
	virtual ZObj::CPtr<IImageFile> OpenFile(const ZObj::CUnicodeString& fileName) const = 0;
	virtual ZObj::CPtr<IImageFile> OpenFile(IBaseFileOpener* opener) const = 0;
	// Higher first in the file-format list.
	virtual int GetPriority() const = 0;
};

// Formats that also write one page of 1, 8 or 24 bits per pixel.
class IMAGE_API IImageFileWriter : public virtual ZObj::IObject {
public:
	virtual void WriteFile(const ZObj::CUnicodeString& fileName, const CImageFileRows& page) const = 0;
};

class IMAGE_API ITiffImageFileFormat : public IImageFileFormat {};

class IMAGE_API IPdfImageFileFormat : public IImageFileFormat {
public:
	virtual ZObj::CPtr<IImageFile> OpenPdfFile(const ZObj::CUnicodeString& fileName, int argument) const = 0;
};

// The priority-ordered list of available formats.
class IMAGE_API IFileFormats : public virtual ZObj::IObject {
public:
	virtual int GetCount() const = 0;
	// Index outside [0, GetCount()) is an internal error.
	virtual ZObj::CPtr<IImageFileFormat> GetFormat(int index) const = 0;
	// The first format of the type, or null.
	virtual ZObj::CPtr<IImageFileFormat> FindFormat(int formatType) const = 0;
	virtual void AddFormat(IImageFileFormat* format) = 0;
};

} // namespace Image

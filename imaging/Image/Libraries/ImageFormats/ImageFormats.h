#pragma once
// The image file formats of the library, over the well-kept libraries of the field (libpng,
// libjpeg-turbo, libtiff, giflib) and our own readers of BMP and raw frame dumps. Each reader takes the
// whole file as bytes, checks every size and offset against them, and refuses a page of more than
// MaxImageFilePixels pixels or a side above 32512 before decoding it.

#include <Image/ImageFileFormat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Image {

typedef std::vector<unsigned char> CFileBytes;

// One decoded page inside the library: rows packed, top-down, as CImageFileRows describes them.
struct CImageFilePage {
	int Width = 0;
	int Height = 0;
	int BitsPerPixel = 0;
	int HorizontalResolution = 0;
	int VerticalResolution = 0;
	int Stride = 0;
	CFileBytes Pixels;
};

// Decodes a page of a file into a page of the library.
void LoadPage(const IImageFile& file, int index, CImageFilePage& page);
typedef std::shared_ptr<const CFileBytes> CFileBytesPtr;

// Largest image file read into memory (1 GiB).
const long long MaxImageFileBytes = 1LL << 30;

// Opens bytes as a file of the format type (IFFT_*); the name is used in error texts. An unknown type is an
// internal error. Damaged data is "ERR_IMAGE_INVALID_IMAGE_FILE", an unsupported variant
// "ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT", a page above the limits "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG".
ZObj::CPtr<IImageFile> OpenImageFileBytes(int formatType, CFileBytesPtr bytes, const ZObj::CUnicodeString& name);

// Writers of one page.
void WritePngBytes(const CImageFilePage& page, CFileBytes& out);
void WriteBmpBytes(const CImageFilePage& page, CFileBytes& out);
// Quality 1 to 100.
void WriteJpegBytes(const CImageFilePage& page, int quality, CFileBytes& out);
// One TIFF file of one or more pages: 1-bit pages Group 4 coded, 8- and 24-bit pages LZW coded.
void WriteTiffBytes(const std::vector<const CImageFilePage*>& pages, CFileBytes& out);

} // namespace Image

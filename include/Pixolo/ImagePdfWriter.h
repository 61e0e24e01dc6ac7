#pragma once
// The imaging library's PDF writer ("Pixolo.ImagePdfWriter"): a PDF 1.5 file with one already encoded image
// (JPEG or JPEG 2000) per page, written to a caller's byte sink as it is produced. The writer never decodes
// the pixels; it reads only the headers of the encoded bytes to name their colour space.

#include <Image/ImageApi.h>
#include <ZObj/Object.h>

namespace Pixolo {

namespace ImagePdfWriter {

// The byte sink of a writer.
class IMAGE_API IWriteStream {
public:
	// Stores `size` bytes; false when they could not all be stored (the writer then reports a write error).
	virtual bool Write(const void* data, int size) = 0;

protected:
	~IWriteStream() = default;
};

} // namespace ImagePdfWriter

// Encodings of page images.
enum TPdfImageFormat {
	PIF_Jpeg = 0,	 // written with the filter DCTDecode
	PIF_Jpeg2000 = 1 // written with the filter JPXDecode
};

// The document information: zero-terminated texts; a null pointer leaves the entry out. Read during the call
// only.
struct CPdfInfo {
	const wchar_t* Title;
	const wchar_t* Subject;
	const wchar_t* Keywords;
	const wchar_t* Author;
	const wchar_t* Company;
	const wchar_t* Creator;
	const wchar_t* Producer;
};

// Calling order: SetStream, then pages and at most one SetInfo in any order, then Close. A writer makes one
// file. Every failure is a foundation exception: a missing stream, null page bytes, a negative size or an
// unknown format are internal errors; a sink that refuses bytes raises the file exception (FEK_HardIO) and
// leaves the writer failed, so later calls raise it again and write nothing more.
class IMAGE_API IImagePdfWriter : public virtual ZObj::IObject {
public:
	// The sink stays the caller's and must outlive the writer's last call. Null is an internal error.
	virtual void SetStream(ImagePdfWriter::IWriteStream* stream) = 0;
	// One page of pageWidth x pageHeight points showing the whole encoded image of imageWidth x imageHeight
	// pixels; the byteCount bytes at data are copied into the file unchanged.
	virtual void AddPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight, const unsigned char* data,
						 int byteCount, int format) = 0;
	// Creation and modification date are the current time.
	virtual void SetInfo(const CPdfInfo& info) = 0;
	// Writes the end of the file; nothing when no page was added.
	virtual void Close() = 0;
};

// The factory name of the writer.
const char* const ImagePdfWriterName = "Pixolo.ImagePdfWriter";

} // namespace Pixolo

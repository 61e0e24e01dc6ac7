#pragma once
// The image converter ("Mobile.ImageConverterClass"): SDK image records and NV21 camera frames to images of
// the imaging library and back.
//
// SDK 8-bit buffers and NV21 luma planes hold brightness, the library's gray images darkness: every copy
// between them inverts each byte, except the gray view of an NV21 frame (its reader serves the luma rows
// as they are). Views share the caller's bytes, which must outlive them; they cannot be written.

#include <Image/Image.h>
#include <Kitora/KitoraImage.h>

#include <ZObj/UnicodeString.h>

namespace Mobile {

class IMAGE_API IImageConverter : public virtual ZObj::IObject {
public:
	// A view of the record: gray or colour over a plain buffer, gray over the luma plane of an NV21 frame.
	// A record whose sizes do not describe its buffer (sizes below 1, rows shorter than the pixels) or an
	// unknown bits-per-pixel value is an internal error.
	virtual ZObj::CPtr<Image::IImage> ConvertToImage(const Velmora::Kitora::CImage& image) = 0;
	// Writes the gray or colour image in SDK layout (rows of width or 3 x width bytes, no padding) and
	// returns the bytes needed; size 0 only computes them. A smaller buffer or a bitonal image is an internal
	// error.
	virtual int CopyToBuffer(const Image::IImage* image, unsigned char* buffer, int size) = 0;
	// An NV21 record (IsNv21 1) as gray (a view, or an in-memory copy) or as an in-memory colour image.
	virtual ZObj::CPtr<Image::IImage> ConvertNv21ToImage(const Velmora::Kitora::CImage& image, bool toGray,
														 bool asView) = 0;
	// A raw frame dump: five 32-bit little-endian words (version 0, width, height, bytes per line, bits per
	// pixel) and the rows. A file shorter than its header raises the file exception FEK_EndOfFile; a version
	// other than 0 or rows beyond the file's end are internal errors.
	virtual ZObj::CPtr<Image::IImage> LoadFromDumpFile(const ZObj::CUnicodeString& fileName) = 0;
};

const char* const ImageConverterName = "Mobile.ImageConverterClass";

} // namespace Mobile

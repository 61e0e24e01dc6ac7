#pragma once
// The image model's contract: an image describes itself through its image information and hands out
// readers and writers that give access to one line at a time.
//
// Three colour types exist. Gray pixels count from white (0 white, 255 black); colour pixels are stored
// blue, green, red; bitonal lines are run-length lines of black strokes closed by the terminator
// (0x7FFF, -1). A pointer from GetLine is valid until the matching ReleaseLine or until the reader or
// writer is released. Line numbers outside [0, height) are internal errors.

#include "ImageApi.h"
#include "Metadata.h"
#include "PropertySet.h"

#include <ZObj/Object.h>

namespace Image {

struct CRleStroke;

enum TColorType { CT_BW = 0, CT_Gray = 1, CT_RGB = 2 };

// Gray level counted from white.
typedef unsigned char CGrayColor;

struct CRGBColor {
	unsigned char Blue;
	unsigned char Green;
	unsigned char Red;
	bool operator==(const CRGBColor& other) const
	{
		return Blue == other.Blue && Green == other.Green && Red == other.Red;
	}
	bool operator!=(const CRGBColor& other) const { return !(*this == other); }
};
static_assert(sizeof(CRGBColor) == 3, "colour pixels are packed");

// Bitonal colour: 1 white, 0 black.
typedef int TBWColor;

class IMAGE_API IImageInfo : public virtual ZObj::IObject {
public:
	virtual int GetWidth() const = 0;
	virtual int GetHeight() const = 0;
	// Dots per inch; 0 when none is given.
	virtual int GetHorizontalResolution() const = 0;
	virtual int GetVerticalResolution() const = 0;
	virtual ZObj::CPtr<IMetadata> GetMetadata() const = 0;
	virtual ZObj::CPtr<IPropertySet> GetProperties() const = 0;
};

class IMAGE_API IImageReader : public virtual ZObj::IObject {
public:
	virtual void ReleaseLine(int y) = 0;
};

class IMAGE_API IGrayImageReader : public IImageReader {
public:
	virtual const CGrayColor* GetLine(int y) = 0;
};

class IMAGE_API IRGBImageReader : public IImageReader {
public:
	virtual const CRGBColor* GetLine(int y) = 0;
};

class IMAGE_API IRLEImageReader : public IImageReader {
public:
	virtual const CRleStroke* GetLine(int y) = 0;
};

class IMAGE_API IImageWriter : public virtual ZObj::IObject {
public:
	virtual void ReleaseLine(int y) = 0;
	// Line y could not be filled completely from its source (only cached images keep this).
	virtual void SetTruncated(int y) = 0;
};

class IMAGE_API IGrayImageWriter : public IImageWriter {
public:
	virtual CGrayColor* GetLine(int y) = 0;
};

class IMAGE_API IRGBImageWriter : public IImageWriter {
public:
	virtual CRGBColor* GetLine(int y) = 0;
};

// Run-length lines are written into buffers: GetLineBuffer, fill the strokes and the terminator,
// CommitLine with the position just past the terminator, ReleaseLine.
class IMAGE_API IRLEImageWriter : public IImageWriter {
public:
	// Room for the longest line of the image.
	virtual CRleStroke* GetLineBuffer(int y) = 0;
	// Room for at least `capacity` strokes, terminator included.
	virtual CRleStroke* GetLineBuffer(int y, int capacity) = 0;
	virtual void CommitLine(int y, const CRleStroke* end) = 0;
	// The stored line for change in place (it never grows); images may refuse it.
	virtual CRleStroke* GetLine(int y) = 0;
};

class IMAGE_API IImage : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IImageInfo> GetImageInfo() const = 0;
	virtual TColorType GetColorType() const = 0;
	virtual ZObj::CPtr<IImageReader> GetReader() const = 0;
	virtual ZObj::CPtr<IImageWriter> GetWriter() = 0;
	virtual bool IsTruncated() const = 0;

	// Typed access: the reader or writer cast to the interface asked for; a null result or another colour
	// type is an internal error (no conversion happens).
	template <class TReader> ZObj::CPtr<TReader> GetImageReader() const { return checkedCast<TReader>(GetReader()); }
	template <class TWriter> ZObj::CPtr<TWriter> GetImageWriter() { return checkedCast<TWriter>(GetWriter()); }

private:
	template <class T, class U> static ZObj::CPtr<T> checkedCast(const ZObj::CPtr<U>& object)
	{
		T* result = dynamic_cast<T*>(object.Ptr());
		if (result == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"reader or writer of another colour type", 0);
		}
		return ZObj::CPtr<T>(result);
	}
};

// Line producers behind cached images. A call writes at least the requested line through the writer and
// may write further lines of the same strip: gray and colour lines by GetLine, filling, ReleaseLine;
// run-length lines by GetLineBuffer, filling, CommitLine, ReleaseLine. A source that comes short within
// the lines it tolerates as missing calls SetTruncated and fills the rest white.
class IMAGE_API IGrayImageFetcher : public virtual ZObj::IObject {
public:
	virtual void Fetch(int line, IGrayImageWriter* writer) = 0;
};

class IMAGE_API IRGBImageFetcher : public virtual ZObj::IObject {
public:
	virtual void Fetch(int line, IRGBImageWriter* writer) = 0;
};

class IMAGE_API IRLEImageFetcher : public virtual ZObj::IObject {
public:
	virtual void Fetch(int line, IRLEImageWriter* writer) = 0;
};

} // namespace Image

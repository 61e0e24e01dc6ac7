#pragma once
// The engine's raster images: a small family of counted interfaces, and views that present a CZeltImage
// record as an image without copying its pixels. Only two pixel formats exist: grey (8 bits, 0 black to
// 255 white) and colour (24 bits: blue, green, red). Records of 1 or 32 bits can be wrapped but have no
// colour type. Loops over all pixels take the record (GetConstZeltImage) and walk the rows themselves.
// Every misuse is an internal error.

#include <Lectra/PavoRecords.h>

#include <ZObj/Array.h>
#include <ZObj/Object.h>

namespace Image_PAVO4 {

enum TImageColorType { ICT_Gray = 0, ICT_RGB = 1 };

// The pixels of engine-owned images.
typedef ZObj::CArray<unsigned char> CByteArray;

class IImageInfo : public virtual ZObj::IObject {
public:
	virtual int GetWidth() const = 0;
	virtual int GetHeight() const = 0;
	virtual int GetHorizontalResolution() const = 0;
	virtual int GetVerticalResolution() const = 0;
	virtual ~IImageInfo() {}
};

class IImageReader : public virtual ZObj::IObject {
public:
	// Gives back a row obtained with GetLine; callers pair the two.
	virtual void ReleaseLine(int y) = 0;
	virtual ~IImageReader() {}
};

class IImageWriter : public virtual ZObj::IObject {
public:
	virtual void ReleaseLine(int y) = 0;
	virtual ~IImageWriter() {}
};

class IGrayImageReader : public IImageReader {
public:
	virtual const unsigned char* GetLine(int y) = 0;
};

class IRGBImageReader : public IImageReader {
public:
	virtual const unsigned char* GetLine(int y) = 0;
};

class IGrayImageWriter : public IImageWriter {
public:
	virtual unsigned char* GetLine(int y) = 0;
};

class IRGBImageWriter : public IImageWriter {
public:
	virtual unsigned char* GetLine(int y) = 0;
};

class IImage : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IImageInfo> GetImageInfo() = 0;
	virtual int GetColorType() const = 0;
	virtual ZObj::CPtr<IGrayImageReader> GetGrayReader() = 0;
	virtual ZObj::CPtr<IRGBImageReader> GetRGBReader() = 0;
	virtual ZObj::CPtr<IGrayImageWriter> GetGrayWriter() = 0;
	virtual ZObj::CPtr<IRGBImageWriter> GetRGBWriter() = 0;
	virtual CZeltImage* GetZeltImage() = 0;
	virtual const CZeltImage* GetConstZeltImage() const = 0;
	virtual ~IImage() {}
};

// A view over a record somebody else owns; the record and pixels must outlive the view and everything
// obtained from it.
class CImageOverZeltImage : public IImage, public IImageInfo {
public:
	CImageOverZeltImage(CZeltImage* writable, const CZeltImage* readable);

	ZObj::CPtr<IImageInfo> GetImageInfo() override;
	int GetColorType() const override;
	ZObj::CPtr<IGrayImageReader> GetGrayReader() override;
	ZObj::CPtr<IRGBImageReader> GetRGBReader() override;
	ZObj::CPtr<IGrayImageWriter> GetGrayWriter() override;
	ZObj::CPtr<IRGBImageWriter> GetRGBWriter() override;
	CZeltImage* GetZeltImage() override;
	const CZeltImage* GetConstZeltImage() const override;

	int GetWidth() const override;
	int GetHeight() const override;
	int GetHorizontalResolution() const override;
	int GetVerticalResolution() const override;

protected:
	CZeltImage* writableRecord;
	const CZeltImage* readRecord;

	const CZeltImage& checkedRead() const;
	CZeltImage& checkedWritable(int bitsPerPixel) const;
};

// The same view over a record and pixel array that the image owns.
class CDetachedImageOverZeltImage : public CImageOverZeltImage {
public:
	// Takes over the array's buffer (the array is left empty); the record's fields are copied.
	CDetachedImageOverZeltImage(const CZeltImage& record, CByteArray& pixels, bool writable);
	// Copies ImageByteWidth x ImageHeight bytes of the record's pixels.
	CDetachedImageOverZeltImage(const CZeltImage& record, bool writable);

private:
	CZeltImage ownRecord;
	CByteArray ownPixels;
};

ZObj::CPtr<IImage> CreateImageOverZeltImage(const CZeltImage* record);
ZObj::CPtr<IImage> CreateWritableImageOverZeltImage(CZeltImage* record);

} // namespace Image_PAVO4

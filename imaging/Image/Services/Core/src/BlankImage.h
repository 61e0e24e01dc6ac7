#pragma once
// Read-only images of one constant colour. They hold no pixel plane: every line a reader hands out is the
// same single line of the colour, built once (on the first reader for gray and colour images, at
// construction for bitonal ones).

#include "ImageInfoImpl.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Array.h>

namespace Image {

class CBlankImageBase : public IImage {
public:
	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return info; }
	ZObj::CPtr<IImageWriter> GetWriter() override;
	bool IsTruncated() const override { return false; }

	int GetHeight() const { return height; }

protected:
	// Keeps a copy of the information (properties copied).
	explicit CBlankImageBase(const IImageInfo* source);
	CBlankImageBase(int width, int height, int resolution);

	ZObj::CPtr<CImageInfo> info;
	int height;
};

template <class TPixel, class TReaderInterface, class TImage> class CBlankImageReader : public TReaderInterface {
public:
	explicit CBlankImageReader(const TImage* image_) : image(image_) {}
	void ReleaseLine(int) override {}
	const TPixel* GetLine(int y) override;

private:
	ZObj::CPtr<const TImage> image;
};

// Gray and colour: the row cache holds width copies of the colour after the first GetReader.
template <class TPixel, class TReaderInterface, TColorType ColorType> class CBlankRasterImage : public CBlankImageBase {
public:
	CBlankRasterImage(const IImageInfo* source, TPixel color_) : CBlankImageBase(source), color(color_) {}
	CBlankRasterImage(int width, int height, int resolution, TPixel color_)
		: CBlankImageBase(width, height, resolution), color(color_)
	{}

	TColorType GetColorType() const override { return ColorType; }
	ZObj::CPtr<IImageReader> GetReader() const override;
	const TPixel* GetRow() const { return row.GetPtr(); }

private:
	TPixel color;
	mutable ZObj::CArray<TPixel> row;
};

class CBlankGrayImage : public CBlankRasterImage<CGrayColor, IGrayImageReader, CT_Gray> {
public:
	using CBlankRasterImage::CBlankRasterImage;
};

class CBlankRGBImage : public CBlankRasterImage<CRGBColor, IRGBImageReader, CT_RGB> {
public:
	using CBlankRasterImage::CBlankRasterImage;
};

// Colour 0 is black (one stroke over the whole width), any other value white (no stroke).
class CBlankRLEImage : public CBlankImageBase {
public:
	CBlankRLEImage(const IImageInfo* source, TBWColor color);
	CBlankRLEImage(int width, int height, int resolution, TBWColor color);

	TColorType GetColorType() const override { return CT_BW; }
	ZObj::CPtr<IImageReader> GetReader() const override;
	const CRleStroke* GetRow() const { return row; }

private:
	TBWColor color;
	CRleStroke row[2];

	void buildRow();
};

} // namespace Image

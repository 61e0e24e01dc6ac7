#include "ImageConverter.h"

#include <ZObj/Exceptions.h>

namespace Mobile {

using Velmora::Kitora::CImage;

namespace {

void checkRow(int y, int height)
{
	if (y < 0 || y >= height) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The row lies outside the image.", 0);
	}
}

// Rows of colour pixels served in place.
class CRGBReaderOverPavoImage : public Image::IRGBImageReader {
public:
	CRGBReaderOverPavoImage(const CImage& record, const ZObj::IObject* image) : record(record), image(image) {}
	const Image::CRGBColor* GetLine(int y) override
	{
		checkRow(y, record.Height);
		return reinterpret_cast<const Image::CRGBColor*>(record.Data + static_cast<size_t>(y) * record.BytesPerLine);
	}
	void ReleaseLine(int) override {}

private:
	const CImage& record;
	// Keeps the view, and so the record, alive while the reader is.
	const ZObj::CPtr<const ZObj::IObject> image;
};

// Gray rows inverted into copies made on demand; a row's copy lives until the row is given back.
class CGrayReaderOverPavoImage : public Image::IGrayImageReader {
public:
	CGrayReaderOverPavoImage(const CImage& record, const ZObj::IObject* image)
		: record(record), image(image), rows(static_cast<size_t>(record.Height))
	{}
	const Image::CGrayColor* GetLine(int y) override
	{
		checkRow(y, record.Height);
		std::unique_ptr<Image::CGrayColor[]>& row = rows[static_cast<size_t>(y)];
		if (row == nullptr) {
			row.reset(new Image::CGrayColor[static_cast<size_t>(record.Width)]);
			const unsigned char* from = record.Data + static_cast<size_t>(y) * record.BytesPerLine;
			for (int x = 0; x < record.Width; x++) {
				row[x] = static_cast<Image::CGrayColor>(255 - from[x]);
			}
		}
		return row.get();
	}
	void ReleaseLine(int y) override
	{
		checkRow(y, record.Height);
		rows[static_cast<size_t>(y)].reset();
	}

private:
	const CImage& record;
	const ZObj::CPtr<const ZObj::IObject> image;
	std::vector<std::unique_ptr<Image::CGrayColor[]>> rows;
};

} // namespace

void CheckRecord(const CImage& image)
{
	if (image.Width < 1 || image.Height < 1 || image.Data == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The image record has no pixels.", 0);
	}
	if (image.IsNv21 == 1) {
		return;
	}
	const long long rowBytes = image.BitsPerPixel == 24	 ? 3LL * image.Width
							   : image.BitsPerPixel == 8 ? static_cast<long long>(image.Width)
														 : -1;
	if (rowBytes < 0 || image.BytesPerLine < rowBytes) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The image record's rows do not hold its pixels.", 0);
	}
}

CImageOverMobileImage::CImageOverMobileImage(const CImage& record, ZObj::IObject* owner) : record(record), owner(owner)
{
	CheckRecord(record);
}

Image::TColorType CImageOverMobileImage::GetColorType() const
{
	switch (record.BitsPerPixel) {
	case 8:
		return Image::CT_Gray;
	case 24:
		return Image::CT_RGB;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of record.BitsPerPixel", 0);
	}
}

ZObj::CPtr<Image::IImageReader> CImageOverMobileImage::GetReader() const
{
	if (GetColorType() == Image::CT_RGB) {
		return ZObj::CPtr<Image::IImageReader>(new CRGBReaderOverPavoImage(record, this));
	}
	return ZObj::CPtr<Image::IImageReader>(new CGrayReaderOverPavoImage(record, this));
}

ZObj::CPtr<Image::IImageWriter> CImageOverMobileImage::GetWriter()
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"A view of a caller's buffer cannot be written.", 0);
}

} // namespace Mobile

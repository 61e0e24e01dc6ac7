#include "Image.h"

#include <cstring>

namespace Image_PAVO4 {

namespace {

// Row access over a record; the record must outlive the reader or writer.
template <class TInterface, class TPixel> class CLineAccess : public TInterface {
public:
	explicit CLineAccess(const CZeltImage* record) : record(record) { ZOBJ_ASSERT(record != nullptr); }
	TPixel* GetLine(int y) override
	{
		ZOBJ_ASSERT(y >= 0 && y < record->ImageHeight);
		return static_cast<TPixel*>(record->Image) + static_cast<long long>(y) * record->ImageByteWidth;
	}
	void ReleaseLine(int) override {}

private:
	const CZeltImage* record;
};

typedef CLineAccess<IGrayImageReader, const unsigned char> CGrayReaderOverZeltImage;
typedef CLineAccess<IRGBImageReader, const unsigned char> CRGBReaderOverZeltImage;
typedef CLineAccess<IGrayImageWriter, unsigned char> CGrayWriterOverZeltImage;
typedef CLineAccess<IRGBImageWriter, unsigned char> CRGBWriterOverZeltImage;

const int GrayBits = 8;
const int RGBBits = 24;

} // namespace

CImageOverZeltImage::CImageOverZeltImage(CZeltImage* writable, const CZeltImage* readable)
	: writableRecord(writable), readRecord(readable)
{}

const CZeltImage& CImageOverZeltImage::checkedRead() const
{
	ZOBJ_ASSERT(readRecord != nullptr);
	return *readRecord;
}

CZeltImage& CImageOverZeltImage::checkedWritable(int bitsPerPixel) const
{
	ZOBJ_ASSERT(writableRecord != nullptr && writableRecord == readRecord);
	ZOBJ_ASSERT(writableRecord->BitsPerPixel == bitsPerPixel);
	return *writableRecord;
}

ZObj::CPtr<IImageInfo> CImageOverZeltImage::GetImageInfo()
{
	return ZObj::CPtr<IImageInfo>(this);
}

int CImageOverZeltImage::GetColorType() const
{
	switch (checkedRead().BitsPerPixel) {
	case GrayBits:
		return ICT_Gray;
	case RGBBits:
		return ICT_RGB;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of checkedRead().BitsPerPixel", 0);
	}
}

ZObj::CPtr<IGrayImageReader> CImageOverZeltImage::GetGrayReader()
{
	ZOBJ_ASSERT(checkedRead().BitsPerPixel == GrayBits);
	return ZObj::CPtr<IGrayImageReader>(new CGrayReaderOverZeltImage(readRecord));
}

ZObj::CPtr<IRGBImageReader> CImageOverZeltImage::GetRGBReader()
{
	ZOBJ_ASSERT(checkedRead().BitsPerPixel == RGBBits);
	return ZObj::CPtr<IRGBImageReader>(new CRGBReaderOverZeltImage(readRecord));
}

ZObj::CPtr<IGrayImageWriter> CImageOverZeltImage::GetGrayWriter()
{
	return ZObj::CPtr<IGrayImageWriter>(new CGrayWriterOverZeltImage(&checkedWritable(GrayBits)));
}

ZObj::CPtr<IRGBImageWriter> CImageOverZeltImage::GetRGBWriter()
{
	return ZObj::CPtr<IRGBImageWriter>(new CRGBWriterOverZeltImage(&checkedWritable(RGBBits)));
}

CZeltImage* CImageOverZeltImage::GetZeltImage()
{
	ZOBJ_ASSERT(writableRecord != nullptr);
	return writableRecord;
}

const CZeltImage* CImageOverZeltImage::GetConstZeltImage() const
{
	return &checkedRead();
}

int CImageOverZeltImage::GetWidth() const
{
	return checkedRead().ImageWidth;
}

int CImageOverZeltImage::GetHeight() const
{
	return checkedRead().ImageHeight;
}

int CImageOverZeltImage::GetHorizontalResolution() const
{
	return checkedRead().Resolution;
}

int CImageOverZeltImage::GetVerticalResolution() const
{
	return checkedRead().Resolution;
}

CDetachedImageOverZeltImage::CDetachedImageOverZeltImage(const CZeltImage& record, CByteArray& pixels, bool writable)
	: CImageOverZeltImage(nullptr, nullptr), ownRecord(record)
{
	pixels.MoveTo(ownPixels);
	ownRecord.Image = ownPixels.Size() > 0 ? ownPixels.GetPtr() : nullptr;
	readRecord = &ownRecord;
	writableRecord = writable ? &ownRecord : nullptr;
}

CDetachedImageOverZeltImage::CDetachedImageOverZeltImage(const CZeltImage& record, bool writable)
	: CImageOverZeltImage(nullptr, nullptr), ownRecord(record)
{
	const long long bytes = static_cast<long long>(record.ImageByteWidth) * record.ImageHeight;
	ZOBJ_ASSERT(bytes >= 0 && bytes <= 0x7FFFFFFF);
	ownPixels.SetSize(static_cast<int>(bytes));
	if (bytes > 0) {
		std::memcpy(ownPixels.GetPtr(), record.Image, static_cast<size_t>(bytes));
	}
	ownRecord.Image = ownPixels.Size() > 0 ? ownPixels.GetPtr() : nullptr;
	readRecord = &ownRecord;
	writableRecord = writable ? &ownRecord : nullptr;
}

ZObj::CPtr<IImage> CreateImageOverZeltImage(const CZeltImage* record)
{
	ZOBJ_ASSERT(record != nullptr);
	return ZObj::CPtr<IImage>(new CImageOverZeltImage(nullptr, record));
}

ZObj::CPtr<IImage> CreateWritableImageOverZeltImage(CZeltImage* record)
{
	ZOBJ_ASSERT(record != nullptr);
	return ZObj::CPtr<IImage>(new CImageOverZeltImage(record, record));
}

} // namespace Image_PAVO4

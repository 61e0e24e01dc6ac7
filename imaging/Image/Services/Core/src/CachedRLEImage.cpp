#include "CachedImage.h"

namespace Image {

using ZObj::CPtr;

CCachedRLEImage::CCachedRLEImage(const IImageInfo* info_, IRLEImageFetcher* fetcher_)
	: info(const_cast<IImageInfo*>(info_)), width(0), lineCapacity(0), fetcher(fetcher_), truncated(false), height(0)
{
	ZOBJ_ASSERT(info_ != nullptr);
}

CPtr<CCachedRLEImage> CCachedRLEImage::Create(const IImageInfo* info, IRLEImageFetcher* fetcher)
{
	ZOBJ_ASSERT(info != nullptr);
	CPtr<CCachedRLEImage> image(new CCachedRLEImage(info, fetcher));
	image->fill();
	return image;
}

CPtr<CCachedRLEImage> CCachedRLEImage::Create(int width, int height, int resolution, IRLEImageFetcher* fetcher)
{
	ZOBJ_ASSERT(width >= 1 && height >= 1);
	CPtr<IImageInfo> info(new CImageInfo(width, height, resolution, resolution));
	return Create(info, fetcher);
}

CCachedRLEImage::~CCachedRLEImage() {}

void CCachedRLEImage::fill()
{
	// Width first, then the height.
	width = info->GetWidth();
	ZOBJ_ASSERT(width >= 1);
	// Strokes hold 16-bit columns.
	ZOBJ_ASSERT(width <= RleMaxWidth);
	lineCapacity = RleLineCapacity(width);
	height = info->GetHeight();
	ZOBJ_ASSERT(height >= 1);
	// Room for every line at its capacity, within 32-bit counts.
	const ZObj::int64 count = static_cast<ZObj::int64>(height) * lineCapacity;
	if (count > INT32_MAX) {
		ZObj::ThrowMemoryException();
	}
	strokes.SetBufferSize(static_cast<int>(count));
	strokes.SetSize(static_cast<int>(count));
	// Lines not yet fetched are fetched now.
	for (int y = 0; y < height; y++) {
		if (fetched.Has(y)) {
			continue;
		}
		ZOBJ_ASSERT(!fetcher.IsNull());
		fetcher->Fetch(y, this);
	}
}

CRleStroke* CCachedRLEImage::slot(int y)
{
	return strokes.GetPtr() + static_cast<std::ptrdiff_t>(y) * lineCapacity;
}

CRleStroke* CCachedRLEImage::GetLineBuffer(int y)
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	fetched.Set(y);
	return slot(y);
}

CRleStroke* CCachedRLEImage::GetLineBuffer(int y, int)
{
	return GetLineBuffer(y);
}

void CCachedRLEImage::CommitLine(int y, const CRleStroke* end)
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	const CRleStroke* start = slot(y);
	ZOBJ_ASSERT(end > start);
	ZOBJ_ASSERT(end <= start + lineCapacity);
	ZOBJ_ASSERT(IsRleTerminator(end[-1]));
}

CRleStroke* CCachedRLEImage::GetLine(int)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a cached image has no lines in memory", 0);
}

CPtr<IImageReader> CCachedRLEImage::GetReader() const
{
	return CPtr<IImageReader>(new CReader(this));
}

CPtr<IImageWriter> CCachedRLEImage::GetWriter()
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a cached image is read-only", 0);
}

void CCachedRLEImage::FreeUnusedMemory()
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a cached image holds no memory to free", 0);
}

CCachedRLEImage::CReader::CReader(const CCachedRLEImage* image_) : image(image_)
{
	ZOBJ_ASSERT(!image->readers.Has(this));
	image->readers.Add(this);
}

CCachedRLEImage::CReader::~CReader()
{
	const int index = image->readers.Find(this);
	if (index >= 0) {
		image->readers.DeleteAt(index);
	}
}

const CRleStroke* CCachedRLEImage::CReader::GetLine(int y)
{
	ZOBJ_ASSERT(image->fetched.Has(y) && y < image->height);
	held.Set(y);
	return image->strokes.GetPtr() + static_cast<std::ptrdiff_t>(y) * image->lineCapacity;
}

void CCachedRLEImage::CReader::ReleaseLine(int y)
{
	ZOBJ_ASSERT(held.Has(y));
	held.Reset(y);
}

} // namespace Image

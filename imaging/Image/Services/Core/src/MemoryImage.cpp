#include "MemoryImage.h"

#include <ZObj/Memory.h>

#include <climits>

namespace Image {

using ZObj::CPtr;

CMemoryImage::CMemoryImage(int width, int height, int resolution)
{
	ZOBJ_ASSERT(width >= 1 && height >= 1);
	info = new CImageInfo(width, height, resolution, resolution);
}

CMemoryImage::CMemoryImage(const IImageInfo* source)
{
	ZOBJ_ASSERT(source != nullptr);
	info = new CImageInfo(source, true);
}

CMemoryImage::~CMemoryImage() {}

// ---------------------------------------------------------------------------------------------------------

template <class P, class R, class W, TColorType C>
CMemoryRasterImage<P, R, W, C>::CMemoryRasterImage(int width_, int height_, int resolution, int rowAlignment_)
	: CMemoryImage(width_, height_, resolution), width(0), height(0), rowAlignment(rowAlignment_), stride(0), offset(0),
	  block(nullptr), ownsBlock(false), writer(nullptr)
{
	init(nullptr);
}

template <class P, class R, class W, TColorType C>
CMemoryRasterImage<P, R, W, C>::CMemoryRasterImage(const IImageInfo* source, int rowAlignment_)
	: CMemoryImage(source), width(0), height(0), rowAlignment(rowAlignment_), stride(0), offset(0), block(nullptr),
	  ownsBlock(false), writer(nullptr)
{
	init(nullptr);
}

template <class P, class R, class W, TColorType C>
CMemoryRasterImage<P, R, W, C>::CMemoryRasterImage(int width_, int height_, int resolution, void* callerBlock)
	: CMemoryImage(width_, height_, resolution), width(0), height(0), rowAlignment(1), stride(0), offset(0),
	  block(nullptr), ownsBlock(false), writer(nullptr)
{
	ZOBJ_ASSERT(callerBlock != nullptr);
	init(callerBlock);
}

template <class P, class R, class W, TColorType C>
CMemoryRasterImage<P, R, W, C>::CMemoryRasterImage(const IImageInfo* source, void* callerBlock)
	: CMemoryImage(source), width(0), height(0), rowAlignment(1), stride(0), offset(0), block(nullptr),
	  ownsBlock(false), writer(nullptr)
{
	ZOBJ_ASSERT(callerBlock != nullptr);
	init(callerBlock);
}

template <class P, class R, class W, TColorType C> void CMemoryRasterImage<P, R, W, C>::init(void* callerBlock)
{
	ZOBJ_ASSERT(rowAlignment >= 1);
	width = imageInfo().GetWidth();
	height = imageInfo().GetHeight();
	ZOBJ_ASSERT(width >= 1 && height >= 1);
	const ZObj::int64 lineBytes = static_cast<ZObj::int64>(width) * sizeof(P);
	const ZObj::int64 alignedStride = (lineBytes + rowAlignment - 1) / rowAlignment * rowAlignment;
	const ZObj::int64 blockBytes = rowAlignment + alignedStride * height;
	if (alignedStride > INT_MAX || blockBytes > INT_MAX) {
		ZObj::ThrowMemoryException();
	}
	stride = static_cast<int>(alignedStride);
	if (callerBlock != nullptr) {
		block = static_cast<ZObj::uint8*>(callerBlock);
		offset = 0;
		return;
	}
	block = static_cast<ZObj::uint8*>(ZObj::doAlloc(static_cast<std::size_t>(blockBytes)));
	ownsBlock = true;
	const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(block) % rowAlignment;
	offset = misalignment == 0 ? 0 : rowAlignment - static_cast<int>(misalignment);
}

template <class P, class R, class W, TColorType C> CMemoryRasterImage<P, R, W, C>::~CMemoryRasterImage()
{
	if (ownsBlock) {
		ZObj::doFree(block);
	}
}

template <class P, class R, class W, TColorType C> P* CMemoryRasterImage<P, R, W, C>::line(int y) const
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	return reinterpret_cast<P*>(block + offset + static_cast<std::ptrdiff_t>(y) * stride);
}

template <class P, class R, class W, TColorType C> CPtr<IImageReader> CMemoryRasterImage<P, R, W, C>::GetReader() const
{
	ZOBJ_ASSERT(writer == nullptr);
	return CPtr<IImageReader>(new CReader(this));
}

template <class P, class R, class W, TColorType C> CPtr<IImageWriter> CMemoryRasterImage<P, R, W, C>::GetWriter()
{
	ZOBJ_ASSERT(readers.IsEmpty());
	ZOBJ_ASSERT(writer == nullptr);
	CPtr<IImageWriter> result(new CWriter(this));
	return result;
}

template <class P, class R, class W, TColorType C>
CMemoryRasterImage<P, R, W, C>::CReader::CReader(const CMemoryRasterImage* image_) : image(image_)
{
	ZOBJ_ASSERT(!image->readers.Has(this));
	image->readers.Add(this);
}

template <class P, class R, class W, TColorType C> CMemoryRasterImage<P, R, W, C>::CReader::~CReader()
{
	const int index = image->readers.Find(this);
	if (index >= 0) {
		image->readers.DeleteAt(index);
	}
}

template <class P, class R, class W, TColorType C>
CMemoryRasterImage<P, R, W, C>::CWriter::CWriter(CMemoryRasterImage* image_) : image(image_)
{
	image->writer = this;
}

template <class P, class R, class W, TColorType C> CMemoryRasterImage<P, R, W, C>::CWriter::~CWriter()
{
	image->writer = nullptr;
}

template <class P, class R, class W, TColorType C> void CMemoryRasterImage<P, R, W, C>::CWriter::SetTruncated(int)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a memory image cannot be truncated", 0);
}

template class CMemoryRasterImage<CGrayColor, IGrayImageReader, IGrayImageWriter, CT_Gray>;
template class CMemoryRasterImage<CRGBColor, IRGBImageReader, IRGBImageWriter, CT_RGB>;

} // namespace Image

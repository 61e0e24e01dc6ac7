// Template body of the cached gray and colour images; each image's source unit instantiates it, so that
// its internal errors name that unit.

#include "CachedImage.h"

#include <type_traits>

#define CACHED_CHECK(condition)                                                                          \
	do {                                                                                                 \
		if (!(condition))                                                                                \
			::ZObj::GenerateInternalError(0, L"" #condition, L"", TTraits::SourceFile(), __LINE__, 0);   \
	} while (0)

namespace Image {

template <class TTraits>
CCachedRasterImage<TTraits>::CCachedRasterImage(const IImageInfo* info_, typename TTraits::TFetcher* fetcher_)
	: info(const_cast<IImageInfo*>(info_)), fetcher(fetcher_), truncated(false), width(0), height(0)
{
	CACHED_CHECK(info_ != nullptr);
}

template <class TTraits>
ZObj::CPtr<CCachedRasterImage<TTraits>> CCachedRasterImage<TTraits>::Create(const IImageInfo* info,
	typename TTraits::TFetcher* fetcher)
{
	CACHED_CHECK(info != nullptr);
	ZObj::CPtr<CCachedRasterImage> image(new CCachedRasterImage(info, fetcher));
	image->fill();
	return image;
}

template <class TTraits>
ZObj::CPtr<CCachedRasterImage<TTraits>> CCachedRasterImage<TTraits>::Create(int width, int height, int resolution,
	typename TTraits::TFetcher* fetcher)
{
	CACHED_CHECK(width >= 1 && height >= 1);
	ZObj::CPtr<IImageInfo> info(new CImageInfo(width, height, resolution, resolution));
	return Create(info, fetcher);
}

template <class TTraits>
CCachedRasterImage<TTraits>::~CCachedRasterImage()
{
}

template <class TTraits>
void CCachedRasterImage<TTraits>::fill()
{
	// 2. Height first, then width.
	height = info->GetHeight();
	width = info->GetWidth();
	CACHED_CHECK(width >= 1 && height >= 1);
	// 3. One block, not cleared.
	const ZObj::int64 count = static_cast<ZObj::int64>(width) * height;
	if (count > INT32_MAX) {
		ZObj::ThrowMemoryException();
	}
	// Room for the pixels without a size: sizing would construct, that is clear, every pixel, only for the
	// fetcher to write them all (pixels are plain bytes; the block is read through GetPtr alone).
	static_assert(std::is_trivial<TPixel>::value, "pixels are plain bytes");
	pixels.SetBufferSize(static_cast<int>(count));
	// 4. Lines a call wrote beside the requested one are not asked for again.
	for (int y = 0; y < height; y++) {
		if (fetched.Has(y)) {
			continue;
		}
		CACHED_CHECK(!fetcher.IsNull());
		fetcher->Fetch(y, this);
	}
}

template <class TTraits>
typename TTraits::TPixel* CCachedRasterImage<TTraits>::GetLine(int y)
{
	CACHED_CHECK(y >= 0 && y < height);
	fetched.Set(y);
	return pixels.GetPtr() + static_cast<std::ptrdiff_t>(y) * width;
}

template <class TTraits>
ZObj::CPtr<IImageReader> CCachedRasterImage<TTraits>::GetReader() const
{
	return ZObj::CPtr<IImageReader>(new CReader(this));
}

template <class TTraits>
ZObj::CPtr<IImageWriter> CCachedRasterImage<TTraits>::GetWriter()
{
	CACHED_CHECK(!"cached images cannot be written");
	return ZObj::CPtr<IImageWriter>();
}

template <class TTraits>
void CCachedRasterImage<TTraits>::FreeUnusedMemory()
{
	CACHED_CHECK(!"cached images hold nothing they could give back");
}

template <class TTraits>
CCachedRasterImage<TTraits>::CReader::CReader(const CCachedRasterImage* image_) : image(image_)
{
	CACHED_CHECK(!image->readers.Has(this));
	image->readers.Add(this);
}

template <class TTraits>
CCachedRasterImage<TTraits>::CReader::~CReader()
{
	const int index = image->readers.Find(this);
	if (index >= 0) {
		image->readers.DeleteAt(index);
	}
}

template <class TTraits>
const typename TTraits::TPixel* CCachedRasterImage<TTraits>::CReader::GetLine(int y)
{
	CACHED_CHECK(image->fetched.Has(y) && y < image->height);
	held.Set(y);
	return image->pixels.GetPtr() + static_cast<std::ptrdiff_t>(y) * image->width;
}

template <class TTraits>
void CCachedRasterImage<TTraits>::CReader::ReleaseLine(int y)
{
	CACHED_CHECK(held.Has(y));
	held.Reset(y);
}

} // namespace Image

#undef CACHED_CHECK

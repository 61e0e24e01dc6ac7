#include "CachedImage.h"

#include <Image/Libraries/ImageIO/ImageIOMessages.h>

namespace Image {

namespace {

template <class TImage, class TFetcher> ZObj::CPtr<IImage> createCached(const IImageInfo* info, TFetcher* fetcher)
{
	// Held from the start, so that a refused size still frees a fetcher made for this call.
	ZObj::CPtr<TFetcher> held(fetcher);
	if (info != nullptr) {
		CheckImageSizeLimit(info->GetWidth() <= MaxImageSide && info->GetHeight() <= MaxImageSide);
	}
	return TImage::Create(info, fetcher).Ptr();
}

} // namespace

ZObj::CPtr<IImage> CreateCachedGrayImage(const IImageInfo* info, IGrayImageFetcher* fetcher)
{
	return createCached<CCachedGrayImage>(info, fetcher);
}

ZObj::CPtr<IImage> CreateCachedRGBImage(const IImageInfo* info, IRGBImageFetcher* fetcher)
{
	return createCached<CCachedRGBImage>(info, fetcher);
}

ZObj::CPtr<IImage> CreateCachedRLEImage(const IImageInfo* info, IRLEImageFetcher* fetcher)
{
	return createCached<CCachedRLEImage>(info, fetcher);
}

} // namespace Image

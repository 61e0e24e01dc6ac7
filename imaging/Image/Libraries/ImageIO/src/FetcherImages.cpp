#include "../PixelFetchers.h"

#include "Image/Services/Core/src/CachedImage.h"

namespace Image {

namespace {

void checkSize(const IImageInfo* info)
{
	ZOBJ_ASSERT(info != nullptr);
	CheckImageSizeLimit(info->GetWidth() <= MaxImageSide && info->GetHeight() <= MaxImageSide);
}

ZObj::CPtr<IImage> cachedRGB(const IImageInfo* info, IRGBImageFetcher* fetcher)
{
	ZObj::CPtr<IRGBImageFetcher> held(fetcher);
	checkSize(info);
	return CCachedRGBImage::Create(info, fetcher).Ptr();
}

ZObj::CPtr<IImage> cachedGray(const IImageInfo* info, IGrayImageFetcher* fetcher)
{
	ZObj::CPtr<IGrayImageFetcher> held(fetcher);
	checkSize(info);
	return CCachedGrayImage::Create(info, fetcher).Ptr();
}

ZObj::CPtr<IImage> cachedRLE(const IImageInfo* info, IRLEImageFetcher* fetcher)
{
	ZObj::CPtr<IRLEImageFetcher> held(fetcher);
	checkSize(info);
	return CCachedRLEImage::Create(info, fetcher).Ptr();
}

} // namespace

ZObj::CPtr<IImage> CreateRGBImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											int missingRowsAllowed)
{
	return cachedRGB(info, new CSimpleRGBImageFetcher(info, source, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateGrayImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											 int missingRowsAllowed)
{
	return cachedGray(info, new CSimpleGrayImageFetcher(info, source, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRLEImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											int missingRowsAllowed)
{
	return cachedRLE(info, new CSimpleRLEImageFetcher(info, source, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRGBImageOverStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											int rowsPerStrip, int rowsPerBlock, int missingRowsAllowed)
{
	return cachedRGB(info, new CRGBImageFetcherByStrips(strips, info, rowsPerStrip, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateGrayImageOverStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											 int rowsPerStrip, int rowsPerBlock, int missingRowsAllowed)
{
	return cachedGray(info,
					  new CGrayImageFetcherByStrips(strips, info, rowsPerStrip, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRLEImageOverBWStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											  int rowsPerStrip, int missingRowsAllowed)
{
	return cachedRLE(info, new CRLEImageFetcherByBWStrips(strips, info, rowsPerStrip, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRLEImageOverRLEStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											   int rowsPerStrip, int missingRowsAllowed)
{
	return cachedRLE(info, new CRLEImageFetcherByRLEStrips(strips, info, rowsPerStrip, missingRowsAllowed));
}

} // namespace Image

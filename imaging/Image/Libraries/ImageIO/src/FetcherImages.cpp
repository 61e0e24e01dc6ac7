#include "../PixelFetchers.h"

#include "Image/Services/Core/src/CachedImage.h"

namespace Image {

ZObj::CPtr<IImage> CreateRGBImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											int missingRowsAllowed)
{
	return CreateCachedRGBImage(info, new CSimpleRGBImageFetcher(info, source, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateGrayImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											 int missingRowsAllowed)
{
	return CreateCachedGrayImage(info, new CSimpleGrayImageFetcher(info, source, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRLEImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											int missingRowsAllowed)
{
	return CreateCachedRLEImage(info, new CSimpleRLEImageFetcher(info, source, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRGBImageOverStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											int rowsPerStrip, int rowsPerBlock, int missingRowsAllowed)
{
	return CreateCachedRGBImage(
		info, new CRGBImageFetcherByStrips(strips, info, rowsPerStrip, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateGrayImageOverStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											 int rowsPerStrip, int rowsPerBlock, int missingRowsAllowed)
{
	return CreateCachedGrayImage(
		info, new CGrayImageFetcherByStrips(strips, info, rowsPerStrip, rowsPerBlock, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRLEImageOverBWStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											  int rowsPerStrip, int missingRowsAllowed)
{
	return CreateCachedRLEImage(info, new CRLEImageFetcherByBWStrips(strips, info, rowsPerStrip, missingRowsAllowed));
}

ZObj::CPtr<IImage> CreateRLEImageOverRLEStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											   int rowsPerStrip, int missingRowsAllowed)
{
	return CreateCachedRLEImage(info, new CRLEImageFetcherByRLEStrips(strips, info, rowsPerStrip, missingRowsAllowed));
}

} // namespace Image

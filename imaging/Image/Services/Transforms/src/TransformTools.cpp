#include "TransformTools.h"

#include <Image/ImageServices.h>
#include <Image/Libraries/ImageIO/ConvertImageFormat.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Rows of in-memory results start at 4-byte boundaries.
const int RowAlignment = 4;

} // namespace

ZObj::int64 LineBytes(TColorType colorType, int width)
{
	switch (colorType) {
	case CT_Gray:
		return width;
	case CT_RGB:
		return 3 * static_cast<ZObj::int64>(width);
	default:
		return 4 * ((static_cast<ZObj::int64>(width) + 3) / 2);
	}
}

void CheckImageArgument(const IImage* image, const char* file, int line)
{
	if (image == nullptr) {
		ZObj::GenerateInternalError(0, L"null image", L"", file, line, 0);
	}
}

void CheckParamsArgument(const ZObj::IObject* params, const char* file, int line)
{
	if (params == nullptr) {
		ZObj::GenerateInternalError(0, L"null parameters", L"", file, line, 0);
	}
}

CSize ImageSize(const IImage* image)
{
	const CPtr<IImageInfo> info = image->GetImageInfo();
	return CSize(info->GetWidth(), info->GetHeight());
}

void AppendOwnConverter(const IImageTransformer& transformer, const IImage* image, const ZObj::IObject* params,
						ICompoundCoordinatesConverter* converters)
{
	if (converters != nullptr) {
		converters->AppendConverter(transformer.CreateCoordinatesConverter(ImageSize(image), params));
	}
}

CPtr<ICoordinatesConvertersCreator> CreateConvertersCreator()
{
	return ZObj::CreateObject<ICoordinatesConvertersCreator>("Image.CoordinatesConvertersCreator");
}

CPtr<IImageServices> ImageServices()
{
	return ZObj::CreateObject<IImageServices>(ImageServicesName);
}

CPtr<IImage> CachedGrayImage(const IImageInfo* info, IGrayImageFetcher* fetcher)
{
	return ImageServices()->CreateCachedGrayImage(info, fetcher);
}

CPtr<IImage> CachedRGBImage(const IImageInfo* info, IRGBImageFetcher* fetcher)
{
	return ImageServices()->CreateCachedRGBImage(info, fetcher);
}

CPtr<IImage> CachedRLEImage(const IImageInfo* info, IRLEImageFetcher* fetcher)
{
	return ImageServices()->CreateCachedRLEImage(info, fetcher);
}

CPtr<IImage> MemoryGrayImage(const IImageInfo* info)
{
	return ImageServices()->CreateMemoryGrayImage(info, RowAlignment);
}

CPtr<IImage> MemoryRGBImage(const IImageInfo* info)
{
	return ImageServices()->CreateMemoryRGBImage(info, RowAlignment);
}

CPtr<IImage> MemoryRLEImage(const IImageInfo* info)
{
	return ImageServices()->CreateMemoryRLEImage(info);
}

CPtr<IImage> MemoryGrayImage(int width, int height, int resolution)
{
	return ImageServices()->CreateMemoryGrayImage(width, height, resolution, RowAlignment);
}

CPtr<IImageInfo> ResizedImageInfo(const IImageInfo* source, int width, int height, bool transposed)
{
	CPtr<CImageInfo> info(new CImageInfo(source, true));
	info->SetWidth(width);
	info->SetHeight(height);
	if (transposed) {
		info->SetHorizontalResolution(source->GetVerticalResolution());
		info->SetVerticalResolution(source->GetHorizontalResolution());
	}
	if (info->GetWidth() != width || info->GetHeight() != height) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"result size refused", 0);
	}
	return CPtr<IImageInfo>(info.Ptr());
}

CPtr<IImage> ConvertToGray(const IImage* image)
{
	IImage* source = const_cast<IImage*>(image);
	switch (image->GetColorType()) {
	case CT_Gray:
		return CPtr<IImage>(source);
	case CT_RGB: {
		CPtr<CConvertRGBToGrayImpl> fetcher(new CConvertRGBToGrayImpl(source));
		return CachedGrayImage(fetcher->GetResultInfo(), fetcher);
	}
	default: {
		CPtr<CConvertRLEToGrayImpl> fetcher(new CConvertRLEToGrayImpl(source));
		return CachedGrayImage(fetcher->GetResultInfo(), fetcher);
	}
	}
}

CPtr<IImage> ConvertImageToBitonal(const IImage* image, int threshold)
{
	IImage* source = const_cast<IImage*>(image);
	switch (image->GetColorType()) {
	case CT_BW:
		return CPtr<IImage>(source);
	case CT_RGB: {
		CPtr<CConvertRGBToRLEImpl> fetcher(new CConvertRGBToRLEImpl(source));
		fetcher->SetThreshold(static_cast<uint8_t>(threshold));
		return CachedRLEImage(fetcher->GetResultInfo(), fetcher);
	}
	default: {
		CPtr<CConvertGrayToRLEImpl> fetcher(new CConvertGrayToRLEImpl(source));
		fetcher->SetThreshold(static_cast<uint8_t>(threshold));
		return CachedRLEImage(fetcher->GetResultInfo(), fetcher);
	}
	}
}

CStripFetcherBase::CStripFetcherBase(const IImage* image, const char* file, int line)
	: source(const_cast<IImage*>(image)), width(0), height(0), linesPerStrip(1)
{
	CheckImageArgument(image, file, line);
	const CPtr<IImageInfo> sourceInfo = image->GetImageInfo();
	width = sourceInfo->GetWidth();
	height = sourceInfo->GetHeight();
	info = new CImageInfo(sourceInfo, true);
}

void CStripFetcherBase::stripOf(int y, int rows, int& first, int& last, const char* file, int line) const
{
	if (y < 0 || y >= rows) {
		ZObj::GenerateInternalError(0, L"line outside the image", L"", file, line, 0);
	}
	first = y / linesPerStrip * linesPerStrip;
	last = first + linesPerStrip < rows ? first + linesPerStrip : rows;
}

int RleLineLength(const CRleStroke* line)
{
	int count = 1;
	while (!IsRleTerminator(line[count - 1])) {
		count++;
	}
	return count;
}

CRleStroke* CopyRleLine(const CRleStroke* line, CRleStroke* output)
{
	do {
		*output = *line;
		output++;
	} while (!IsRleTerminator(*line++));
	return output;
}

CPtr<IImage> TransformImageByName(const char* transformerName, const IImage* image, const ZObj::IObject* params,
								  ICompoundCoordinatesConverter* converters)
{
	CPtr<IImageTransformer> transformer = ZObj::CreateObject<IImageTransformer>(transformerName);
	return transformer->Transform(image, params, converters);
}

} // namespace Image

#pragma once
// What the transformers share: argument checks, the converter each appends to a caller's chain, the strip
// height of fetchers, cached and in-memory results, and conversions between colour types.

#include <Image/CoordinatesConverter.h>
#include <Image/ImageTransformer.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

namespace Image {

class IImageServices;

// A strip holds at most this many bytes of result.
const int StripBytes = 260000;

// Lines of `lineBytes` bytes in one strip, at least one.
inline int LinesPerStrip(ZObj::int64 lineBytes)
{
	const ZObj::int64 lines = lineBytes > 0 ? StripBytes / lineBytes : StripBytes;
	return lines < 1 ? 1 : static_cast<int>(lines);
}
// Bytes of the longest line of a width in each colour type: run-length lines hold at most half the width
// in runs plus the terminator.
ZObj::int64 LineBytes(TColorType colorType, int width);

// Internal errors naming the broken condition.
void CheckImageArgument(const IImage* image, const char* file, int line);
void CheckParamsArgument(const ZObj::IObject* params, const char* file, int line);

// Parameters cast to their interface; null or of another interface is an internal error.
template <class TParams> const TParams* CastParams(const ZObj::IObject* params, const char* file, int line)
{
	CheckParamsArgument(params, file, line);
	const TParams* result = dynamic_cast<const TParams*>(params);
	if (result == nullptr) {
		ZObj::GenerateInternalError(0, L"parameters of another transformer", L"", file, line, 0);
	}
	return result;
}

ZObj::CSize ImageSize(const IImage* image);

// Appends the transformer's own converter for the image's size to the chain, when there is one.
void AppendOwnConverter(const IImageTransformer& transformer, const IImage* image, const ZObj::IObject* params,
						ICompoundCoordinatesConverter* converters);

ZObj::CPtr<ICoordinatesConvertersCreator> CreateConvertersCreator();

// The image services ("Image.ImageServices"), through which every result image is made.
ZObj::CPtr<IImageServices> ImageServices();
// Results of the services: strip-cached images over a fetcher (filled before they are returned) and
// writable in-memory images; sizes above the image size limit are refused with the services' check error.
ZObj::CPtr<IImage> CachedGrayImage(const IImageInfo* info, IGrayImageFetcher* fetcher);
ZObj::CPtr<IImage> CachedRGBImage(const IImageInfo* info, IRGBImageFetcher* fetcher);
ZObj::CPtr<IImage> CachedRLEImage(const IImageInfo* info, IRLEImageFetcher* fetcher);
ZObj::CPtr<IImage> MemoryGrayImage(const IImageInfo* info);
ZObj::CPtr<IImage> MemoryRGBImage(const IImageInfo* info);
ZObj::CPtr<IImage> MemoryRLEImage(const IImageInfo* info);
ZObj::CPtr<IImage> MemoryGrayImage(int width, int height, int resolution);

// A copy of the information with another size (resolutions kept, or exchanged when `transposed`).
ZObj::CPtr<IImageInfo> ResizedImageInfo(const IImageInfo* source, int width, int height, bool transposed);

// Colour-type conversions: the image itself when it already has the type.
ZObj::CPtr<IImage> ConvertToGray(const IImage* image);
// Black where the gray value is above the threshold.
ZObj::CPtr<IImage> ConvertImageToBitonal(const IImage* image, int threshold);

// Base of the fetchers: the source, its size and information, the lines per strip.
class CStripFetcherBase {
public:
	const ZObj::CPtr<IImageInfo>& GetTargetImageInfo() const { return info; }

protected:
	CStripFetcherBase(const IImage* source, const char* file, int line);

	ZObj::CPtr<IImage> source;
	int width;
	int height;
	int linesPerStrip;
	ZObj::CPtr<IImageInfo> info;

	// The rows [first, last) of the strip that holds y; y outside 0 .. rows - 1 is an internal error.
	void stripOf(int y, int rows, int& first, int& last, const char* file, int line) const;
};

// Run-length line helpers.
int RleLineLength(const CRleStroke* line);
// Copies a line, terminator included; returns the position after the terminator.
CRleStroke* CopyRleLine(const CRleStroke* line, CRleStroke* output);

} // namespace Image

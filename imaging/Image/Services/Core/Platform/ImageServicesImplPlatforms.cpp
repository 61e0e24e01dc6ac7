// The image services facade ("Image.ImageServices"): one object per process, created on first request.

#include "HistogramRows.h"
#include "ImageArchiveServices.h"
#include "PreprocessingService.h"

#include <Image/ImageServices.h>

#include <Image/ImageFileFormat.h>
#include <Image/Libraries/ImageIO/ImageIOMessages.h>
#include <Image/Libraries/ImageIO/StorageStreams.h>
#include <Image/Libraries/Toolset/BWImageHelper.h>
#include <Image/Services/Core/src/BlankImage.h>
#include <Image/Services/Core/src/CachedImage.h>
#include <Image/Services/Core/src/ExtensionsManager.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>
#include <Image/Services/Core/src/ImageModule.h>
#include <Image/Services/Core/src/ImageRegistry.h>
#include <Image/Services/Core/src/ImageWrappers.h>
#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Services/Core/Binarization/BlobColorsFinder.h>
#include <Image/Services/Core/Binarization/SimpleHistogramClustersFinder.h>
#include <Image/Services/Core/DocumentStore/DocumentParams.h>
#include <Image/Services/Core/DocumentStore/ImageDocumentImpl.h>
#include <Image/Services/Core/Skew/BitonalSkewFinders.h>
#include <Image/Services/Core/Skew/SkewAngleFinder.h>
#include <Image/Services/Transforms/src/TransformTools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Image {

std::vector<int> SelectHistogramRows(const IImageInfo& info, const IRegion* region, bool fullScan)
{
	int top = 0;
	int bottom = info.GetHeight();
	if (region != nullptr) {
		const ZObj::CRect box = region->GetBoundingRect();
		top = box.top;
		bottom = box.bottom;
	}
	const int m = bottom - top;
	int sample = 300;
	const int resolution = info.GetVerticalResolution();
	if (resolution > 0) {
		sample = std::max(sample, static_cast<int>(std::lround(3.0 * resolution)));
	}
	sample = std::max(sample, m / 10);
	if (fullScan || sample >= m) {
		return {top, bottom};
	}
	const unsigned band = static_cast<unsigned>(sample) / 11;
	const int gap = (m - static_cast<int>(band)) / 10;
	std::vector<int> rows;
	for (int k = 0; k <= 10; k++) {
		rows.push_back(top + k * gap);
		rows.push_back(top + k * gap + static_cast<int>(band));
	}
	rows.back() = bottom;
	return rows;
}

using ZObj::CPtr;

namespace {

// Operations this system does not provide.
[[noreturn]] void notAvailable(int line)
{
	ZObj::GenerateInternalError(0, L"", L"", "ImageServicesImplPlatforms", line, 0);
}

void checkSize(int width, int height)
{
	CheckImageSizeLimit(width <= MaxImageSide && height <= MaxImageSide);
}

// The height is asked for only when the width passes.
void checkSize(const IImageInfo* info)
{
	ZOBJ_ASSERT(info != nullptr);
	CheckImageSizeLimit(info->GetWidth() <= MaxImageSide && info->GetHeight() <= MaxImageSide);
}

// The skew finders in turn: black squares and separators on the bitonal page answer at once when well
// founded; otherwise the stripe finder's list; otherwise a weaker bitonal answer. Returns the main angle.
double RunSkewAngleFinders(const IImage* image, const IImage* bitonal, int flags, ZObj::CArray<double>& angles)
{
	angles.DeleteAll();
	ZOBJ_ASSERT(image != nullptr);
	if (image->GetColorType() == CT_BW) {
		bitonal = image;
	}
	int squaresStatus = 0;
	double squaresAngle = 0;
	if (flags & 3) {
		ZOBJ_ASSERT(bitonal != nullptr);
		CBlackSquareSkewAngleFinder finder(bitonal, flags & 3);
		finder.FindSkewAngle();
		squaresStatus = finder.GetSkewAngle(squaresAngle);
		if (squaresStatus == 2) {
			angles.Add(squaresAngle);
			return squaresAngle;
		}
	}
	int separatorsStatus = 0;
	double separatorsAngle = 0;
	if ((flags >> 2) & 3) {
		ZOBJ_ASSERT(bitonal != nullptr);
		CSeparatorsSkewAngleFinder finder(bitonal, (flags >> 2) & 3);
		finder.FindSkew();
		separatorsStatus = finder.GetResult(separatorsAngle);
		if (separatorsStatus == 2) {
			angles.Add(separatorsAngle);
			return separatorsAngle;
		}
	}
	if ((flags >> 4) & 3) {
		CSkewAngleFinder finder;
		finder.FindSkew(image, (flags >> 4) & 3);
		finder.GetSkews(angles);
		if (angles.Size() > 0) {
			return finder.GetMainSkew();
		}
	}
	ZOBJ_ASSERT(angles.Size() == 0);
	if (squaresStatus == 1 || separatorsStatus == 1) {
		const double angle = squaresStatus == 1 ? squaresAngle : separatorsAngle;
		angles.Add(angle);
		return angle;
	}
	return 0;
}

// Round half away from zero to a whole number, then to a multiple of 10.
int roundToTens(double value)
{
	const double whole = std::round(value);
	return static_cast<int>(std::round(whole / 10.0) * 10.0);
}

class CImageServices : public IImageServices {
public:
	IFileFormats* GetFileFormats() override
	{
		EnsureModuleStarted();
		return GetImageFileFormats();
	}
	CPtr<IImageFile> OpenImageFile(const ZObj::CUnicodeString& fileName, int pdfArgument) override
	{
		EnsureModuleStarted();
		return Image::OpenImageFile(fileName, pdfArgument);
	}
	CPtr<ZObj::IObject> ReservedSlot02() override { notAvailable(__LINE__); }

	CPtr<IBaseFileOpener> CreateFileOpener(const ZObj::CUnicodeString& fileName) override
	{
		if (fileName.IsEmpty()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: fileName.IsEmpty()", 0);
		}
		return CPtr<IBaseFileOpener>(new CBaseFileOpener(fileName));
	}

	CPtr<IImageInfo> CreateImageInfo(int width, int height, int horizontalResolution, int verticalResolution,
									 const IMetadata* metadata, const IPropertySet* properties) override
	{
		checkSize(width, height);
		ZOBJ_ASSERT(horizontalResolution >= 0);
		ZOBJ_ASSERT(verticalResolution >= 0);
		CPtr<CImageInfo> info(new CImageInfo(width, height, horizontalResolution, verticalResolution));
		info->CopyMetadata(metadata);
		info->CopyProperties(properties);
		return info.Ptr();
	}
	CPtr<ZObj::IObject> ReservedSlot05() override { notAvailable(__LINE__); }

	CPtr<IImage> CreateCachedRGBImage(const IImageInfo* info, IRGBImageFetcher* fetcher) override
	{
		checkSize(info);
		ZOBJ_ASSERT(fetcher != nullptr);
		return Image::CreateCachedRGBImage(info, fetcher);
	}
	CPtr<ZObj::IObject> ReservedSlot07() override { notAvailable(__LINE__); }
	CPtr<IImage> CreateCachedGrayImage(const IImageInfo* info, IGrayImageFetcher* fetcher) override
	{
		checkSize(info);
		ZOBJ_ASSERT(fetcher != nullptr);
		return Image::CreateCachedGrayImage(info, fetcher);
	}
	CPtr<ZObj::IObject> ReservedSlot09() override { notAvailable(__LINE__); }
	CPtr<IImage> CreateCachedRLEImage(const IImageInfo* info, IRLEImageFetcher* fetcher) override
	{
		checkSize(info);
		ZOBJ_ASSERT(fetcher != nullptr);
		return Image::CreateCachedRLEImage(info, fetcher);
	}

	CPtr<IImage> CreateMemoryRGBImage(int width, int height, int resolution, int lineAlignment) override
	{
		checkSize(width, height);
		return CPtr<IImage>(new CMemoryRGBImage(width, height, resolution, lineAlignment));
	}
	CPtr<IImage> CreateMemoryRGBImage(const IImageInfo* info, int lineAlignment) override
	{
		checkSize(info);
		return CPtr<IImage>(new CMemoryRGBImage(info, lineAlignment));
	}
	CPtr<IImage> CreateMemoryGrayImage(int width, int height, int resolution, int lineAlignment) override
	{
		checkSize(width, height);
		return CPtr<IImage>(new CMemoryGrayImage(width, height, resolution, lineAlignment));
	}
	CPtr<IImage> CreateMemoryGrayImage(const IImageInfo* info, int lineAlignment) override
	{
		checkSize(info);
		return CreateGrayImageUnchecked(info, lineAlignment);
	}
	CPtr<IImage> CreateMemoryRLEImage(int width, int height, int resolution) override
	{
		checkSize(width, height);
		return CPtr<IImage>(new CMemoryRLEImage(width, height, resolution));
	}
	CPtr<IImage> CreateMemoryRLEImage(const IImageInfo* info) override
	{
		checkSize(info);
		return CPtr<IImage>(new CMemoryRLEImage(info));
	}

	CPtr<IImage> CreateMemoryCopy(const IImage* image, int lineAlignment) override
	{
		ZOBJ_ASSERT(image != nullptr);
		const CPtr<IImageInfo> info = image->GetImageInfo();
		CPtr<IImage> copy;
		switch (image->GetColorType()) {
		case CT_RGB:
			copy = new CMemoryRGBImage(info.Ptr(), lineAlignment);
			break;
		case CT_Gray:
			copy = new CMemoryGrayImage(info.Ptr(), lineAlignment);
			break;
		case CT_BW:
			copy = new CMemoryRLEImage(info.Ptr());
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of image->GetColorType()", 0);
		}
		CopyImage(image, copy);
		return copy;
	}

	CPtr<IImage> CreateGrayBufferedImage(const CGrayColor* pixels, int width, int height, int bytesPerLine,
										 int resolution) override
	{
		return CPtr<IImage>(new CGrayBufferedImage(pixels, width, height, bytesPerLine, resolution));
	}

	void CopyImage(const IImage* source, IImage* target) override
	{
		ZOBJ_ASSERT(source != nullptr && target != nullptr);
		ZOBJ_ASSERT(source->GetColorType() == target->GetColorType());
		const CPtr<IImageInfo> sourceInfo = source->GetImageInfo();
		const CPtr<IImageInfo> targetInfo = target->GetImageInfo();
		const int width = sourceInfo->GetWidth();
		const int height = sourceInfo->GetHeight();
		ZOBJ_ASSERT(width == targetInfo->GetWidth() && height == targetInfo->GetHeight());
		switch (source->GetColorType()) {
		case CT_BW:
			copyBitonal(source, target, width, height);
			break;
		case CT_Gray:
			copyRaster<IGrayImageReader, IGrayImageWriter>(source, target, width, height);
			break;
		case CT_RGB:
			copyRaster<IRGBImageReader, IRGBImageWriter>(source, target, width, height);
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of source->GetColorType()", 0);
		}
	}
	void ReservedSlot20() override { notAvailable(__LINE__); }

	CPtr<IImage> CreateImageWithModifiedInfo(IImage* image, const IImageInfo* info) override
	{
		ZOBJ_ASSERT(image != nullptr && info != nullptr);
		CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(image));
		CPtr<CImageInfo> copy(new CImageInfo(info, true));
		wrapper->SetImageInfo(copy);
		return wrapper.Ptr();
	}
	CPtr<ZObj::IObject> ReservedSlot22() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot23() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot24() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot25() override { notAvailable(__LINE__); }
	int ReservedSlot26() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot27() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot28() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot29() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot30() override { notAvailable(__LINE__); }

	// A document made of the part of the source document that the region selects.
	CPtr<IImageDocument> CreateImageDocument(IImageDocument* source, const IRegion* region, ICreateDocumentMode* mode,
											 int flags, const ZObj::CUnicodeString& folderName) override
	{
		if (source == nullptr || region == nullptr) {
			notAvailable(__LINE__);
		}
		const ZObj::CSize size = source->GetImageSize(2);
		const ZObj::CRect box = region->GetBoundingRect();
		if (box.left < box.right && box.top < box.bottom &&
			(box.left < 0 || box.top < 0 || box.right > size.cx || box.bottom > size.cy)) {
			notAvailable(__LINE__);
		}
		CImageDocumentImpl* document = dynamic_cast<CImageDocumentImpl*>(source);
		if (document == nullptr) {
			notAvailable(__LINE__);
		}
		CPtr<ICreateDocumentMode> options(mode);
		if (options.IsNull()) {
			options = ZObj::CreateObject<ICreateDocumentMode>("Image.CreateDocumentMode");
		}
		return document->CreateDocumentFromRegion(region, options, flags, folderName);
	}
	// Loading fills a new document before it replaces the referenced one, so a failed load keeps it.
	void SerializeImageDocument(ZObj::CArchive& archive, CPtr<IImageDocument>& document) override
	{
		if (!archive.IsStoring()) {
			CPtr<CImageDocumentImpl> loaded(new CImageDocumentImpl());
			loaded->UnpackFromArchive(archive);
			document = loaded.Ptr();
			return;
		}
		CImageDocumentImpl* stored = dynamic_cast<CImageDocumentImpl*>(document.Ptr());
		if (stored == nullptr) {
			ZObj::GenerateInternalError(0, L"", L"", "ImageServicesImplPlatforms", __LINE__, 0);
		}
		stored->PackToArchive(archive);
	}
	void ReservedSlot33() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot34() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot35() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot36() override { notAvailable(__LINE__); }

	void SaveImage(ZObj::CArchive& archive, const IImage* image, int payloadFlag) override;
	CPtr<IImage> LoadImage(ZObj::CArchive& archive) override;
	void ReservedSlot39() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot40() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot41() override { notAvailable(__LINE__); }

	CPtr<IRegion> CreateRegionFromImage(const IImage* image) override
	{
		ZOBJ_ASSERT(image != nullptr && image->GetColorType() == CT_BW);
		return RleImageToRegion(const_cast<IImage*>(image));
	}

	void PreprocessImage(const IImage* image, const IImage* mask, const IImageModification* modification, int flags,
						 CPtr<IImage>& result, CPtr<ICompoundCoordinatesConverter>& converter) override
	{
		// The results are replaced only when every step has succeeded.
		CPtr<IImage> image2;
		CPtr<ICompoundCoordinatesConverter> converter2;
		PreprocessPageImage(*this, image, mask, modification, flags, image2, converter2);
		result = image2;
		converter = converter2;
	}
	CPtr<IImage> PreprocessImage(const IImage* image, const IImage* mask, const IImageModification* modification,
								 int flags) override
	{
		CPtr<IImage> result;
		CPtr<ICompoundCoordinatesConverter> converter;
		PreprocessImage(image, mask, modification, flags, result, converter);
		return result;
	}
	int ReservedSlot45() override { notAvailable(__LINE__); }
	int ReservedSlot46() override { notAvailable(__LINE__); }
	int ReservedSlot47() override { notAvailable(__LINE__); }
	int ReservedSlot48() override { notAvailable(__LINE__); }
	int ReservedSlot49() override { notAvailable(__LINE__); }
	void ReservedSlot50() override { notAvailable(__LINE__); }
	void ReservedSlot51() override { notAvailable(__LINE__); }

	void FindBlobColors(const IImage* gray, const IImage* bitonal, const ZObj::CArray<CPtr<IRegion>>& regions,
						ZObj::CArray<CImageColor>& colors) override
	{
		CBlobColorsFinder finder(gray, bitonal, regions);
		finder.FindColors(colors);
	}
	CImageColor FindBackgroundColor(const IImage* image, bool fullScan, const IRegion* region) override
	{
		ZOBJ_ASSERT(image != nullptr);
		if (image->GetColorType() == CT_BW) {
			IImage* page = const_cast<IImage*>(image);
			const CPtr<IImageInfo> info = image->GetImageInfo();
			const ZObj::int64 area =
				region != nullptr ? region->GetArea() : static_cast<ZObj::int64>(info->GetWidth()) * info->GetHeight();
			const ZObj::int64 black = region != nullptr
										  ? CalculateBlackPixelsCountInRegion(page, const_cast<IRegion*>(region))
										  : CalculateBlackPixelsCount(page);
			return CBlobColorsFinder::GrayColor(black <= (area + 1) / 2 ? 0 : 255);
		}
		if (image->GetColorType() != CT_Gray && image->GetColorType() != CT_RGB) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"background colour of an unknown colour type", 0);
		}
		const CPtr<IImage> gray = ConvertToGray(image);
		int histogram[256];
		BuildGrayHistogram(gray, const_cast<IRegion*>(region), fullScan, histogram);
		return CBlobColorsFinder::GrayColor(FindDominantGrayLevel(histogram));
	}

	static void BuildGrayHistogram(const IImage* gray, IRegion* region, bool fullScan, int (&histogram)[256])
	{
		ZOBJ_ASSERT(gray->GetColorType() == CT_Gray);
		std::fill(histogram, histogram + 256, 0);
		const CPtr<IImageInfo> info = gray->GetImageInfo();
		const int width = info->GetWidth();
		const std::vector<int> rows = SelectHistogramRows(*info, region, fullScan);
		const CPtr<IGrayImageReader> reader = gray->GetImageReader<IGrayImageReader>();
		for (std::size_t b = 0; b + 1 < rows.size(); b += 2) {
			for (int y = std::max(rows[b], 0); y < std::min(rows[b + 1], info->GetHeight()); y++) {
				const CGrayColor* row = reader->GetLine(y);
				if (region == nullptr) {
					for (int x = 0; x < width; x++) {
						histogram[row[x]]++;
					}
				} else {
					for (const CRleStroke* run = region->GetRLELine(y); !IsRleTerminator(*run); run++) {
						for (int x = std::max<int>(run->Start, 0); x < std::min<int>(run->End, width); x++) {
							histogram[row[x]]++;
						}
					}
				}
				reader->ReleaseLine(y);
			}
		}
	}

	// The rounded mean of the histogram's largest cluster (the first of equal ones).
	static int FindDominantGrayLevel(const int (&histogram)[256])
	{
		CSimpleHistogramClustersFinder finder(histogram);
		ZObj::CArray<CHistogramCluster> clusters;
		finder.FindClusters(clusters);
		ZOBJ_ASSERT(clusters.Size() > 0);
		int chosen = -1;
		int largest = 0;
		for (int i = 0; i < clusters.Size(); i++) {
			if (clusters[i].Total > largest) {
				largest = clusters[i].Total;
				chosen = i;
			}
		}
		ZOBJ_ASSERT(chosen >= 0);
		const int level = clusters[chosen].GetMean();
		ZOBJ_ASSERT(level < 256);
		return level;
	}
	CPtr<ISkewAngles> FindSkewAngles(const IImage* image, const IImage* bitonal, int flags) override
	{
		ZObj::CArray<double> angles;
		const double main = RunSkewAngleFinders(image, bitonal, flags, angles);
		// Skew fractions keep denominators up to about 10000.
		const ZObj::CRationalApproximation rules(1e-8, 9999);
		ZObj::CArray<ZObj::rational> values;
		for (int i = 0; i < angles.Size(); i++) {
			values.Add(ZObj::rational(angles[i], rules));
		}
		CPtr<CSkewAngles> result(new CSkewAngles);
		result->SetAngles(values, ZObj::rational(main, rules));
		result->ChangeAttributes(0, static_cast<ZObj::uint32>(flags & 0x3F));
		return CPtr<ISkewAngles>(result.Ptr());
	}

	CResolutionCorrection CorrectResolution(const IImageInfo* info, int flags, int, int, int pageWidthMm,
											int pageHeightMm) override;

	ZObj::int64 ReservedSlot56() override { notAvailable(__LINE__); }
	void ReservedSlot57() override { notAvailable(__LINE__); }
	ZObj::int64 ReservedSlot58() override { notAvailable(__LINE__); }
	void ReservedSlot59() override { notAvailable(__LINE__); }

	CPtr<IImage> CreateGrayImageUnchecked(const IImageInfo* info, int lineAlignment) override
	{
		ZOBJ_ASSERT(info != nullptr);
		return CPtr<IImage>(new CMemoryGrayImage(info, lineAlignment));
	}
	bool IsResolutionOutOfRange(int resolution) override { return static_cast<unsigned int>(resolution) - 50u > 3150u; }

	CPtr<ZObj::IObject> ReservedSlot64() override { notAvailable(__LINE__); }
	CPtr<ZObj::IObject> ReservedSlot65() override { notAvailable(__LINE__); }
	int ReservedSlot66() override { notAvailable(__LINE__); }

	CPtr<IImage> CreateBlankImage(int width, int height, int resolution, CRGBColor color) override
	{
		checkSize(width, height);
		return CPtr<IImage>(new CBlankRGBImage(width, height, resolution, color));
	}
	CPtr<IImage> CreateBlankImage(const IImageInfo* info, CRGBColor color) override
	{
		checkSize(info);
		return CPtr<IImage>(new CBlankRGBImage(info, color));
	}
	CPtr<IImage> CreateBlankImage(int width, int height, int resolution, CGrayColor level) override
	{
		checkSize(width, height);
		return CPtr<IImage>(new CBlankGrayImage(width, height, resolution, level));
	}
	CPtr<IImage> CreateBlankImage(const IImageInfo* info, CGrayColor level) override
	{
		checkSize(info);
		return CPtr<IImage>(new CBlankGrayImage(info, level));
	}
	// The run-length blank image takes 0 for black.
	CPtr<IImage> CreateBlankImage(int width, int height, int resolution, int white) override
	{
		checkSize(width, height);
		return CPtr<IImage>(new CBlankRLEImage(width, height, resolution, white != 0 ? 1 : 0));
	}
	CPtr<IImage> CreateBlankImage(const IImageInfo* info, int white) override
	{
		checkSize(info);
		return CPtr<IImage>(new CBlankRLEImage(info, white != 0 ? 1 : 0));
	}
	CPtr<ZObj::IObject> ReservedSlot73() override { notAvailable(__LINE__); }
	int ReservedSlot74() override { notAvailable(__LINE__); }

	CPtr<CRLEImageData> CreateRleImageData(const IImage* image) override
	{
		ZOBJ_ASSERT(image != nullptr);
		return Image::CreateRleImageData(const_cast<IImage*>(image));
	}
	CPtr<ZObj::IObject> ReservedSlot76() override { notAvailable(__LINE__); }
	bool IsReservedFeatureEnabled() override { return false; }
	void EnableReservedFeature(bool enable) override
	{
		if (enable) {
			notAvailable(__LINE__);
		}
	}

private:
	template <class TReader, class TWriter>
	static void copyRaster(const IImage* source, IImage* target, int width, int height)
	{
		const CPtr<TReader> reader = source->GetImageReader<TReader>();
		const CPtr<TWriter> writer = target->GetImageWriter<TWriter>();
		for (int y = 0; y < height; y++) {
			const auto* from = reader->GetLine(y);
			auto* to = writer->GetLine(y);
			std::memcpy(to, from, sizeof(*from) * static_cast<size_t>(width));
			writer->ReleaseLine(y);
			reader->ReleaseLine(y);
		}
	}

	static void copyBitonal(const IImage* source, IImage* target, int width, int height)
	{
		const CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		const CPtr<IRLEImageWriter> writer = target->GetImageWriter<IRLEImageWriter>();
		// A line of a width-pixel image holds at most (width + 1) / 2 strokes and its terminator.
		const int limit = (width + 3) / 2;
		for (int y = 0; y < height; y++) {
			const CRleStroke* from = reader->GetLine(y);
			int count = 0;
			while (count < limit && !IsRleTerminator(from[count])) {
				count++;
			}
			if (count == limit) {
				reader->ReleaseLine(y);
				ZOBJ_INTERNAL_ERROR_TEXT(L"A run-length line has no terminator.", 0);
			}
			count++;
			CRleStroke* to = writer->GetLineBuffer(y, count);
			std::memcpy(to, from, sizeof(CRleStroke) * static_cast<size_t>(count));
			writer->CommitLine(y, to + count);
			writer->ReleaseLine(y);
			reader->ReleaseLine(y);
		}
	}
};

CResolutionCorrection CImageServices::CorrectResolution(const IImageInfo* info, int flags, int, int, int pageWidthMm,
														int pageHeightMm)
{
	ZOBJ_ASSERT(info != nullptr);
	CResolutionCorrection result = {};
	result.Width = info->GetWidth();
	result.Height = info->GetHeight();
	const int horizontal = info->GetHorizontalResolution();
	const int vertical = info->GetVerticalResolution();
	if ((flags & 2) != 0) {
		notAvailable(__LINE__);
	}
	if ((flags & 4) == 0) {
		ZOBJ_ASSERT(horizontal == vertical);
		result.XResolution = result.YResolution = horizontal;
	} else {
		// Estimate from the page size: the larger of the two sides' resolutions, to tens, within [96, 3200].
		ZOBJ_ASSERT(pageWidthMm >= 1 && pageHeightMm >= 1);
		const double shortImage = std::min(result.Width, result.Height);
		const double longImage = std::max(result.Width, result.Height);
		const double shortPage = std::min(pageWidthMm, pageHeightMm) / 25.4;
		const double longPage = std::max(pageWidthMm, pageHeightMm) / 25.4;
		const int estimate =
			std::min(3200, std::max(96, roundToTens(std::max(shortImage / shortPage, longImage / longPage))));
		if ((flags & 1) != 0) {
			result.XResolution = result.YResolution = estimate;
			result.IsChanged = horizontal != estimate || vertical != estimate;
			result.IsUnreliable = true;
		} else if (horizontal == vertical) {
			const int stored = horizontal;
			if (stored >= 51 && stored <= 3199) {
				result.YResolution = stored;
				result.XResolution = stored <= 140 && estimate > stored ? estimate : stored;
				result.IsUnreliable = stored >= 1250;
			} else {
				result.XResolution = result.YResolution = estimate;
				result.IsChanged = stored != estimate;
				result.IsUnreliable = true;
			}
		} else {
			if (std::min(horizontal, vertical) >= 51 && std::max(horizontal, vertical) < 3200) {
				notAvailable(__LINE__);
			}
			result.XResolution = result.YResolution = estimate;
			result.IsChanged = horizontal != estimate || vertical != estimate;
			result.IsUnreliable = true;
		}
		ZOBJ_ASSERT(!IsResolutionOutOfRange(result.YResolution));
	}
	// Doubling of low-resolution images.
	if ((flags & 9) == 8 && !GetDontStretchLowResolutionImages() && result.YResolution <= 249 &&
		result.Width <= 16256 && result.Height <= 16256) {
		result.XResolution *= 2;
		result.YResolution *= 2;
		result.Width *= 2;
		result.Height *= 2;
		result.IsDoubled = true;
	}
	return result;
}

void CImageServices::SaveImage(ZObj::CArchive& archive, const IImage* image, int payloadFlag)
{
	SaveImageRecord(archive, image, payloadFlag);
}

CPtr<IImage> CImageServices::LoadImage(ZObj::CArchive& archive)
{
	return LoadImageRecord(*this, archive);
}

CSingletonSlot& servicesSlot()
{
	static CSingletonSlot slot;
	return slot;
}

ZObj::IObject* createServices()
{
	return new CImageServices();
}

// The creation function of the factory name: the one instance, made on first request. The library's
// classes are all registered by then, so the module start runs here if it has not yet.
CPtr<ZObj::IObject> getServices()
{
	EnsureModuleStarted();
	return servicesSlot().Get(&createServices);
}

class CServicesRegistration {
public:
	CServicesRegistration()
	{
		(void)servicesSlot();
		ZObj::RegisterCreateObjectFunction(&getServices, &token, ImageServicesName);
	}
	~CServicesRegistration()
	{
		ZObj::UnregisterCreateObjectFunction(&token);
		servicesSlot().Release();
	}

private:
	static const char token;
};

const char CServicesRegistration::token = 0;
const CServicesRegistration registration;

} // namespace

void IImageServices::EnableCuda(bool) const {}

bool IImageServices::IsCudaEnabled() const
{
	return false;
}

} // namespace Image

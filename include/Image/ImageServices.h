#pragma once
// The image services ("Image.ImageServices"): the imaging library's facade through which its own components
// and the other libraries create, copy, store and analyse images. One object per process, without state of
// its own, so any thread may call it; the images, archives and documents passed in follow their own rules.
//
// Results that are objects come back as new references. The images the services create are refused above
// 32512 x 32512 pixels with the check error "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG" unless an operation says
// otherwise. Operations this system does not provide keep their places (ReservedSlotNN) and raise the
// internal error whatever their arguments.

#include "Image.h"
#include "ImageColor.h"

#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

namespace ZObj {
class CArchive;
}

class CRLEImageData;
class IPropertySet;

namespace Image {

class IBaseFileOpener;
class ICompoundCoordinatesConverter;
class ICreateDocumentMode;
class IFileFormats;
class IImageDocument;
class IImageFile;
class IImageModification;
class IMetadata;
class IRegion;
class ISkewAngles;

// The resolution to work with for an image whose stated resolution may be missing or wrong.
struct CResolutionCorrection {
	// The resolution the caller applies to the image.
	int XResolution;
	// The value checked against the valid range.
	int YResolution;
	int Width;
	int Height;
	// The page-size estimate was taken for both resolutions and differs from a stored resolution.
	bool IsChanged;
	// Resolution and size were doubled: the caller is to stretch the image twice.
	bool IsDoubled;
	// The page-size estimate replaced the stored resolution, or the stored resolution is 1250 dpi or more.
	bool IsUnreliable;
};

class IMAGE_API IImageServices : public virtual ZObj::IObject {
public:
	// The file formats the library found when it started; no reference is added.
	virtual IFileFormats* GetFileFormats() = 0;
	// Opens an image file in the format that accepts it ("ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT" when none
	// does); the PDF argument goes to a PDF format unchanged.
	virtual ZObj::CPtr<IImageFile> OpenImageFile(const ZObj::CUnicodeString& fileName, int pdfArgument) = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot02() = 0;
	// An opener of the named file; an empty name is an internal error.
	virtual ZObj::CPtr<IBaseFileOpener> CreateFileOpener(const ZObj::CUnicodeString& fileName) = 0;
	// Negative resolutions are internal errors. The metadata and the property set (either may be null) are
	// copied into the new information.
	virtual ZObj::CPtr<IImageInfo> CreateImageInfo(int width, int height, int horizontalResolution,
												   int verticalResolution, const IMetadata* metadata,
												   const IPropertySet* properties) = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot05() = 0;
	// Strip-cached images whose lines the fetcher (not null) produces on demand.
	virtual ZObj::CPtr<IImage> CreateCachedRGBImage(const IImageInfo* info, IRGBImageFetcher* fetcher) = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot07() = 0;
	virtual ZObj::CPtr<IImage> CreateCachedGrayImage(const IImageInfo* info, IGrayImageFetcher* fetcher) = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot09() = 0;
	virtual ZObj::CPtr<IImage> CreateCachedRLEImage(const IImageInfo* info, IRLEImageFetcher* fetcher) = 0;
	// In-memory images. Gray and colour rows are padded to a multiple of the line alignment (callers pass 4);
	// one resolution is used for both directions; width and height below 1 are internal errors.
	virtual ZObj::CPtr<IImage> CreateMemoryRGBImage(int width, int height, int resolution, int lineAlignment) = 0;
	virtual ZObj::CPtr<IImage> CreateMemoryRGBImage(const IImageInfo* info, int lineAlignment) = 0;
	virtual ZObj::CPtr<IImage> CreateMemoryGrayImage(int width, int height, int resolution, int lineAlignment) = 0;
	virtual ZObj::CPtr<IImage> CreateMemoryGrayImage(const IImageInfo* info, int lineAlignment) = 0;
	virtual ZObj::CPtr<IImage> CreateMemoryRLEImage(int width, int height, int resolution) = 0;
	virtual ZObj::CPtr<IImage> CreateMemoryRLEImage(const IImageInfo* info) = 0;
	// An in-memory copy of any image of the same colour type; no size check.
	virtual ZObj::CPtr<IImage> CreateMemoryCopy(const IImage* image, int lineAlignment) = 0;
	// A gray image whose lines are the caller's buffer, which must outlive it; no size check.
	virtual ZObj::CPtr<IImage> CreateGrayBufferedImage(const CGrayColor* pixels, int width, int height,
													   int bytesPerLine, int resolution) = 0;
	// Copies every pixel between two images of one colour type and size (internal error otherwise). A
	// bitonal line without its terminator within (width + 3) / 2 words stops the copy with an internal error.
	virtual void CopyImage(const IImage* source, IImage* target) = 0;
	virtual void ReservedSlot20() = 0;
	// The image (sharing its pixels) with a copy of the given information in place of its own.
	virtual ZObj::CPtr<IImage> CreateImageWithModifiedInfo(IImage* image, const IImageInfo* info) = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot22() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot23() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot24() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot25() = 0;
	virtual int ReservedSlot26() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot27() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot28() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot29() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot30() = 0;
	// A new image document made of the part of the source document that the region selects.
	virtual ZObj::CPtr<IImageDocument> CreateImageDocument(IImageDocument* source, const IRegion* region,
														   ICreateDocumentMode* mode, int flags,
														   const ZObj::CUnicodeString& folderName) = 0;
	// Loading: a new document from the archive replaces the referenced one. Storing: writes the referenced one.
	virtual void SerializeImageDocument(ZObj::CArchive& archive, ZObj::CPtr<IImageDocument>& document) = 0;
	virtual void ReservedSlot33() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot34() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot35() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot36() = 0;
	// An image record (version, information, colour type, payload flag, 64-bit payload length, payload) of a
	// bitonal or gray image; flag 1 compresses the payload.
	virtual void SaveImage(ZObj::CArchive& archive, const IImage* image, int payloadFlag) = 0;
	// Reads an image record; a damaged record is "ERR_BAD_ARCHIVE" naming the archive.
	virtual ZObj::CPtr<IImage> LoadImage(ZObj::CArchive& archive) = 0;
	virtual void ReservedSlot39() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot40() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot41() = 0;
	// The region of the black pixels of a bitonal image.
	virtual ZObj::CPtr<IRegion> CreateRegionFromImage(const IImage* image) = 0;
	// The combined preprocessing of a page image, with and without the converter of the whole chain.
	virtual void PreprocessImage(const IImage* image, const IImage* mask, const IImageModification* modification,
								 int flags, ZObj::CPtr<IImage>& result,
								 ZObj::CPtr<ICompoundCoordinatesConverter>& converter) = 0;
	virtual ZObj::CPtr<IImage> PreprocessImage(const IImage* image, const IImage* mask,
											   const IImageModification* modification, int flags) = 0;
	virtual int ReservedSlot45() = 0;
	virtual int ReservedSlot46() = 0;
	virtual int ReservedSlot47() = 0;
	virtual int ReservedSlot48() = 0;
	virtual int ReservedSlot49() = 0;
	virtual void ReservedSlot50() = 0;
	virtual void ReservedSlot51() = 0;
	// Colours of the regions of black pixels of a bitonal image, sampled in a gray image (may be null); one
	// colour per region, in order.
	virtual void FindBlobColors(const IImage* grayImage, const IImage* bitonalImage,
								const ZObj::CArray<ZObj::CPtr<IRegion>>& regions,
								ZObj::CArray<CImageColor>& colors) = 0;
	// The dominant colour of the image, or of the region of it (may be null).
	virtual CImageColor FindBackgroundColor(const IImage* image, bool fullScan, const IRegion* region) = 0;
	// The skew finders chosen by the flags (three two-bit modes: black squares, separators, gray).
	virtual ZObj::CPtr<ISkewAngles> FindSkewAngles(const IImage* image, const IImage* bitonalImage, int flags) = 0;
	// The resolution to work with (flags: 1 take the page-size estimate, 4 a page size in millimetres is
	// given, 8 stretch low-resolution images); the two integers after the flags are not used.
	virtual CResolutionCorrection CorrectResolution(const IImageInfo* info, int flags, int unused1, int unused2,
													int pageWidthMm, int pageHeightMm) = 0;
	virtual ZObj::int64 ReservedSlot56() = 0;
	virtual void ReservedSlot57() = 0;
	virtual ZObj::int64 ReservedSlot58() = 0;
	virtual void ReservedSlot59() = 0;
	// CreateMemoryGrayImage without the size check.
	virtual ZObj::CPtr<IImage> CreateGrayImageUnchecked(const IImageInfo* info, int lineAlignment) = 0;
	// True unless 50 <= resolution <= 3200.
	virtual bool IsResolutionOutOfRange(int resolution) = 0;
	// No effect; no accelerator is used.
	virtual void EnableCuda(bool enable) const;
	// Always false.
	virtual bool IsCudaEnabled() const;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot64() = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot65() = 0;
	virtual int ReservedSlot66() = 0;
	// Constant-colour images that hold no pixel buffer.
	virtual ZObj::CPtr<IImage> CreateBlankImage(int width, int height, int resolution, CRGBColor color) = 0;
	virtual ZObj::CPtr<IImage> CreateBlankImage(const IImageInfo* info, CRGBColor color) = 0;
	virtual ZObj::CPtr<IImage> CreateBlankImage(int width, int height, int resolution, CGrayColor level) = 0;
	virtual ZObj::CPtr<IImage> CreateBlankImage(const IImageInfo* info, CGrayColor level) = 0;
	virtual ZObj::CPtr<IImage> CreateBlankImage(int width, int height, int resolution, int white) = 0;
	virtual ZObj::CPtr<IImage> CreateBlankImage(const IImageInfo* info, int white) = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot73() = 0;
	virtual int ReservedSlot74() = 0;
	// Every row of a bitonal image packed into one run-length data block.
	virtual ZObj::CPtr<CRLEImageData> CreateRleImageData(const IImage* image) = 0;
	virtual ZObj::CPtr<ZObj::IObject> ReservedSlot76() = 0;
	// Always false.
	virtual bool IsReservedFeatureEnabled() = 0;
	// False does nothing; true raises the internal error (the feature is not provided).
	virtual void EnableReservedFeature(bool enable) = 0;
	~IImageServices() override {}
};

const char* const ImageServicesName = "Image.ImageServices";

} // namespace Image

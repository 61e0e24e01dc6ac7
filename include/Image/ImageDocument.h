#pragma once
// Image documents: one page image kept on disk as a folder of component files, with its parameters,
// coordinate converters, properties, metadata and caller-supplied auxiliary data.
//
// Page versions: 0 the base image (where the caller's input converter starts), 1 the source image handed
// to document creation, 2 the stored page (all components and auxiliary data are in its coordinates),
// 3 the preview (only for documents with a preview).
//
// Every document folder has one named cross-process lock; the operations that touch the folder hold it for
// their whole run, so document objects over one folder, in one process or several, never work on it at the
// same time. One document object serves one thread at a time.

#include "Image.h"
#include "ImageApi.h"
#include "ImageRegion.h"
#include "PropertySet.h"

#include <ZObj/Array.h>
#include <ZObj/Rational.h>

namespace Image {

class ISkewAngles;
// Internal to the imaging library: callers outside it hold converters only through this pointer.
class ICoordinatesConverter;

// Caller-supplied objects stored with a document under a key. They must be serialisable and registered
// with the object factory (they are written and read as named objects). Each page transform returns a new
// object for the changed page, or null when the object cannot follow it (it is then removed).
class IMAGE_API IAuxiliaryData : public virtual ZObj::IObject {
public:
	// True: the object is written into the document folder.
	virtual bool IsPersistent() const = 0;
	virtual bool IsValidForSize(int width, int height) const = 0;
	virtual ZObj::CPtr<IAuxiliaryData> StretchToSize(int width, int height, int resolution) const = 0;
	virtual ZObj::CPtr<IAuxiliaryData> Rotate(const ZObj::rational& angle) const = 0;
	virtual ZObj::CPtr<IAuxiliaryData> Mirror(int direction) const = 0;
	virtual ZObj::CPtr<IAuxiliaryData> Invert() const = 0;
	virtual ZObj::CPtr<IAuxiliaryData> CutToRegion(const IRegion* region) const = 0;
};

class IMAGE_API IImageDocument : public virtual ZObj::IObject {
public:
	// The document's property-set face, for reading and for change.
	virtual ZObj::CPtr<IPropertySet> GetProperties() = 0;
	virtual ZObj::CPtr<IPropertySet> GetPropertiesForChange() = 0;
	// The bitonal page; made from the gray image and stored on first use when the folder has none.
	virtual ZObj::CPtr<IImage> GetBlackWhiteImage() = 0;
	// The gray image, else the bitonal page.
	virtual ZObj::CPtr<IImage> GetGrayImage() = 0;
	// The richest image: colour, else gray, else the bitonal page.
	virtual ZObj::CPtr<IImage> GetImage() = 0;
	// Null when the document has no preview.
	virtual ZObj::CPtr<IImage> GetPreviewImage() = 0;
	virtual ZObj::CUnicodeString GetFolder() const = 0;
	// Null for a key without data.
	virtual ZObj::CPtr<IAuxiliaryData> GetAuxiliaryData(const ZObj::CUnicodeString& key) = 0;
	// The keys that have a stored file.
	virtual void GetAuxiliaryDataKeys(ZObj::CArray<ZObj::CUnicodeString>& keys) const = 0;
	// Replaces or (null) removes the data of a key; persistent data of an opened document is written at once.
	virtual void SetAuxiliaryData(const ZObj::CUnicodeString& key, IAuxiliaryData* data) = 0;
	virtual bool IsPhoto() const = 0;
	virtual bool HasTextLayer() const = 0;
	virtual bool IsResolutionUnusual() const = 0;
	virtual bool IsResolutionReplaced() const = 0;
	virtual bool IsResolutionDoubled() const = 0;
	virtual ZObj::CPtr<ISkewAngles> GetSkewAngles() const = 0;
	// A copy in another folder (empty: a new temporary folder deleted with the copy). Flag 1 drops the
	// colour, flag 2 keeps only the bitonal page.
	virtual ZObj::CPtr<IImageDocument> CreateCopy(const ZObj::CUnicodeString& folder, int flags) = 0;
	// A copy whose page images are replaced by the given ones (either may be null, not both).
	virtual ZObj::CPtr<IImageDocument> CreateCopyWithImages(const ZObj::CUnicodeString& folder,
															IImage* continuousToneImage, IImage* bitonalImage) = 0;
	// Brings the folder up to date with the document in memory.
	virtual void Save() = 0;
	// The converter from one page version to another (0 to 3).
	virtual ZObj::CPtr<ICoordinatesConverter> GetCoordinatesConverter(int from, int to) = 0;
	virtual ZObj::CSize GetImageSize(int version) = 0;
	virtual int GetResolution() const = 0;
	// The outline of the base image in page coordinates.
	virtual ZObj::CPtr<IRegion> GetBaseImageRegion() = 0;

	// The colour type of GetImage.
	TColorType GetImageColorType();
};

} // namespace Image

#pragma once
// The image information editor ("Image.ImageInfoEditor"): a stateless service that makes new image
// information, derived images whose information differs from their source (sharing the source's pixels),
// and changes the library's own image information in place.

#include "Image.h"

#include <ZObj/Rect.h>

namespace Image {

class IMAGE_API IImageInfoEditor : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IImage> ReplaceImageInfo(IImage* image, const IImageInfo* info, bool copyProperties) = 0;
	virtual ZObj::CPtr<IImage> SetImageResolution(IImage* image, int resolution) = 0;
	virtual ZObj::CPtr<IImage> SetImageResolution(IImage* image, int horizontal, int vertical) = 0;
	virtual ZObj::CPtr<IImage> SetImageHorizontalResolution(IImage* image, int horizontal) = 0;
	virtual ZObj::CPtr<IImage> SetImageVerticalResolution(IImage* image, int vertical) = 0;
	virtual ZObj::CPtr<IImage> SetImageMetadata(IImage* image, IMetadata* metadata, bool copy) = 0;
	virtual ZObj::CPtr<IImage> SetImageMetadataEntry(IImage* image, const ZObj::CUnicodeString& key,
													 IMetadataEntry* entry) = 0;
	// The given image itself when its metadata has no entry at the key.
	virtual ZObj::CPtr<IImage> RemoveImageMetadataEntry(IImage* image, const ZObj::CUnicodeString& key) = 0;
	virtual ZObj::CPtr<IImage> SetImageProperties(IImage* image, IPropertySet* properties, bool copy) = 0;
	virtual ZObj::CPtr<IImageInfo> CopyImageInfo(const IImageInfo* info, bool copyProperties, bool copyMetadata) = 0;
	virtual ZObj::CPtr<IImageInfo> CreateImageInfo(int width, int height, int resolution) = 0;
	virtual ZObj::CPtr<IImageInfo> CreateImageInfo(int width, int height, int horizontal, int vertical) = 0;
	// In place, on the library's own image information only.
	virtual void SetWidth(IImageInfo* info, int width) = 0;
	virtual void SetHeight(IImageInfo* info, int height) = 0;
	virtual void SetSize(IImageInfo* info, int width, int height) = 0;
	virtual void SetSize(IImageInfo* info, const ZObj::CSize& size) = 0;
	virtual void SetHorizontalResolution(IImageInfo* info, int value) = 0;
	virtual void SetVerticalResolution(IImageInfo* info, int value) = 0;
	virtual void SetResolution(IImageInfo* info, int horizontal, int vertical) = 0;
	virtual void SetResolution(IImageInfo* info, int value) = 0;
	virtual void SetMetadata(IImageInfo* info, IMetadata* metadata, bool copy) = 0;
	virtual void SetMetadataEntry(IImageInfo* info, const ZObj::CUnicodeString& key, IMetadataEntry* entry) = 0;
	virtual void RemoveMetadataEntry(IImageInfo* info, const ZObj::CUnicodeString& key) = 0;
	virtual void SetProperties(IImageInfo* info, IPropertySet* properties, bool copy) = 0;
};

} // namespace Image

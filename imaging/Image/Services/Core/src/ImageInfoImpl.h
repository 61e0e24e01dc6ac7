#pragma once
// CImageInfo: the image information of the library's own images: size, resolutions, metadata tree and
// property set, with its archive form (version 4 written; 0 to 4 read).
//
// Setters check their values (sizes at least 1 or exactly -1, resolutions not negative) and leave the
// field unchanged when they refuse one. Metadata and property sets must be of registered classes, so that
// the information stays writable to an archive.

#include <Image/Image.h>

namespace ZObj {
class CArchive;
}
namespace ImageLegacy {
class CScannerInfo;
class CExifInfo;
} // namespace ImageLegacy

namespace Image {

class CImageInfo : public IImageInfo {
public:
	// The factory form: 0 x 0, resolutions 0, no metadata, no properties.
	CImageInfo();
	// Sizes are the callers' to check; a negative resolution is an internal error.
	CImageInfo(int width, int height, int horizontalResolution, int verticalResolution);
	// Shares the source's metadata; copies its property set when `copyProperties` is set, shares it
	// otherwise. A null source is an internal error.
	CImageInfo(const IImageInfo* source, bool copyProperties);
	~CImageInfo() override;

	int GetWidth() const override { return width; }
	int GetHeight() const override { return height; }
	int GetHorizontalResolution() const override { return horizontalResolution; }
	int GetVerticalResolution() const override { return verticalResolution; }
	ZObj::CPtr<IMetadata> GetMetadata() const override { return metadata; }
	ZObj::CPtr<IPropertySet> GetProperties() const override { return properties; }

	void SetWidth(int value);
	void SetHeight(int value);
	void SetHorizontalResolution(int value);
	void SetVerticalResolution(int value);
	void SetResolution(int value);
	void SetMetadata(IMetadata* value);
	void CopyMetadata(const IMetadata* value);
	void SetProperties(IPropertySet* value);
	void CopyProperties(const IPropertySet* value);

	void Serialize(ZObj::CArchive& archive) override;

private:
	int width;
	int height;
	int horizontalResolution;
	int verticalResolution;
	ZObj::CPtr<IMetadata> metadata;
	ZObj::CPtr<IPropertySet> properties;

	void load(ZObj::CArchive& archive);
	void store(ZObj::CArchive& archive);
	void loadLegacyFields(ZObj::CArchive& archive);
};

// Root metadata built from the fields of older image information archives: "img" from the scanner record,
// "ifd"/"exif" from the EXIF record, and "img/sourceFileFormat". The records may be null.
ZObj::CPtr<IMetadata> CreateMetadataFromLegacyInfo(int sourceFileFormat, const ImageLegacy::CScannerInfo* scanner,
												   const ImageLegacy::CExifInfo* exif);

} // namespace Image

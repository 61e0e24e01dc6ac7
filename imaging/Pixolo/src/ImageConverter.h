#pragma once
// The views behind the image converter, and its conversions of NV21 frames.

#include <Pixolo/ImageConverter.h>

#include <memory>
#include <vector>

namespace Mobile {

// Checks that the record describes a readable plain buffer of 8 or 24 bits per pixel (or an NV21 frame),
// so the views never read outside it; internal error otherwise.
void CheckRecord(const Velmora::Kitora::CImage& image);

// An 8- or 24-bit SDK buffer as a read-only image; the owner (may be null) keeps the bytes alive.
class CImageOverMobileImage : public Image::IImage, public Image::IImageInfo {
public:
	CImageOverMobileImage(const Velmora::Kitora::CImage& record, ZObj::IObject* owner);

	ZObj::CPtr<Image::IImageInfo> GetImageInfo() const override
	{
		return const_cast<Image::IImageInfo*>(static_cast<const Image::IImageInfo*>(this));
	}
	Image::TColorType GetColorType() const override;
	ZObj::CPtr<Image::IImageReader> GetReader() const override;
	ZObj::CPtr<Image::IImageWriter> GetWriter() override;
	bool IsTruncated() const override { return false; }

	int GetWidth() const override { return record.Width; }
	int GetHeight() const override { return record.Height; }
	int GetHorizontalResolution() const override { return record.Resolution; }
	int GetVerticalResolution() const override { return record.Resolution; }
	ZObj::CPtr<Image::IMetadata> GetMetadata() const override { return nullptr; }
	ZObj::CPtr<::IPropertySet> GetProperties() const override { return nullptr; }

private:
	const Velmora::Kitora::CImage record;
	const ZObj::CPtr<ZObj::IObject> owner;
};

// The luma plane of an NV21 frame as a read-only gray image; rows are served as they are.
class CGrayImageOverNV21Image : public Image::IImage, public Image::IImageInfo {
public:
	explicit CGrayImageOverNV21Image(const Velmora::Kitora::CImage& record);

	ZObj::CPtr<Image::IImageInfo> GetImageInfo() const override
	{
		return const_cast<Image::IImageInfo*>(static_cast<const Image::IImageInfo*>(this));
	}
	Image::TColorType GetColorType() const override { return Image::CT_Gray; }
	ZObj::CPtr<Image::IImageReader> GetReader() const override;
	ZObj::CPtr<Image::IImageWriter> GetWriter() override;
	bool IsTruncated() const override { return false; }

	int GetWidth() const override { return record.Width; }
	int GetHeight() const override { return record.Height; }
	int GetHorizontalResolution() const override { return record.Resolution; }
	int GetVerticalResolution() const override { return record.Resolution; }
	ZObj::CPtr<Image::IMetadata> GetMetadata() const override { return nullptr; }
	ZObj::CPtr<::IPropertySet> GetProperties() const override { return nullptr; }

private:
	const Velmora::Kitora::CImage record;
};

// NV21 to an in-memory gray image of inverted luma, and to an in-memory colour image.
ZObj::CPtr<Image::IImage> ConvertNv21ToGrayCopy(const Velmora::Kitora::CImage& image);
ZObj::CPtr<Image::IImage> ConvertNv21ToRgb(const Velmora::Kitora::CImage& image);

} // namespace Mobile

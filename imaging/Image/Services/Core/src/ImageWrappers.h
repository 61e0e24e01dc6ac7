#pragma once
// Images over pixels they do not own: a read-only gray image over a caller's buffer, and a wrapper that
// presents another image's pixels under its own image information.

#include "ImageInfoImpl.h"

namespace Image {

class CGrayBufferedImageReader : public IGrayImageReader {
public:
	CGrayBufferedImageReader(const CGrayColor* pixels, int width, int height, int stride);
	void ReleaseLine(int) override {}
	const CGrayColor* GetLine(int y) override;

private:
	const CGrayColor* pixels;
	int width;
	int height;
	int stride;
};

// The buffer must stay valid for as long as the image or its reader lives; it is never written.
class CGrayBufferedImage : public IImage {
public:
	// The resolution must be at least 1 (0, "none given", is refused here).
	CGrayBufferedImage(const CGrayColor* pixels, int width, int height, int stride, int resolution);
	~CGrayBufferedImage() override;

	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return info; }
	TColorType GetColorType() const override { return CT_Gray; }
	// The one reader, shared by every caller.
	ZObj::CPtr<IImageReader> GetReader() const override { return reader.Ptr(); }
	ZObj::CPtr<IImageWriter> GetWriter() override;
	bool IsTruncated() const override { return false; }

private:
	ZObj::CPtr<CGrayBufferedImageReader> reader;
	ZObj::CPtr<IImageInfo> info;
};

class CImageWithModifiedInfo : public IImage {
public:
	// Copies the source's information, sharing its metadata and property set.
	explicit CImageWithModifiedInfo(IImage* source);
	~CImageWithModifiedInfo() override;

	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return info.Ptr(); }
	TColorType GetColorType() const override { return source->GetColorType(); }
	ZObj::CPtr<IImageReader> GetReader() const override { return source->GetReader(); }
	ZObj::CPtr<IImageWriter> GetWriter() override { return source->GetWriter(); }
	bool IsTruncated() const override { return source->IsTruncated(); }

	void SetResolution(int horizontal, int vertical);
	void SetResolution(int value);
	void SetMetadata(IMetadata* metadata) { info->SetMetadata(metadata); }
	void CopyMetadata(const IMetadata* metadata) { info->CopyMetadata(metadata); }
	void SetProperties(IPropertySet* properties) { info->SetProperties(properties); }
	void CopyProperties(const IPropertySet* properties) { info->CopyProperties(properties); }
	// The object itself replaces the information; it must be a CImageInfo of the same size.
	void SetImageInfo(IImageInfo* newInfo);
	void AttachObject(ZObj::IObject* object) { attached = object; }
	ZObj::CPtr<IImage> GetSourceImage() const { return source; }
	CImageInfo* GetModifiableInfo() const { return info; }

private:
	ZObj::CPtr<IImage> source;
	ZObj::CPtr<CImageInfo> info;
	ZObj::CPtr<ZObj::IObject> attached;
};

} // namespace Image

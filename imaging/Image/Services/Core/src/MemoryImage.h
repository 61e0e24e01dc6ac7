#pragma once
// In-memory images: CMemoryImage owns the image information of every in-memory image; the gray and colour
// images keep their pixels in one block with rows aligned to the caller's row alignment.
//
// Access rule, checked on every GetReader and GetWriter: any number of readers or one writer. Readers and
// writers hold a counted reference to their image; the image keeps plain pointers back.

#include "ImageInfoImpl.h"

#include <ZObj/Array.h>

namespace Image {

class CMemoryImage : public IImage {
public:
	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return info; }
	bool IsTruncated() const override { return false; }

protected:
	// Width and height must be at least 1.
	CMemoryImage(int width, int height, int resolution);
	// Keeps a copy of the information with the properties copied (the metadata stays shared).
	explicit CMemoryImage(const IImageInfo* source);
	~CMemoryImage() override;

	const CImageInfo& imageInfo() const { return *info; }

private:
	ZObj::CPtr<CImageInfo> info;
};

// The gray and colour images share everything but the pixel type.
template <class TPixel, class TReaderInterface, class TWriterInterface, TColorType ColorType>
class CMemoryRasterImage : public CMemoryImage {
public:
	CMemoryRasterImage(int width, int height, int resolution, int rowAlignment);
	CMemoryRasterImage(const IImageInfo* source, int rowAlignment);
	// Over the caller's block of packed rows (row alignment 1); the block must outlive the image.
	CMemoryRasterImage(int width, int height, int resolution, void* block);
	CMemoryRasterImage(const IImageInfo* source, void* block);
	~CMemoryRasterImage() override;

	TColorType GetColorType() const override { return ColorType; }
	ZObj::CPtr<IImageReader> GetReader() const override;
	ZObj::CPtr<IImageWriter> GetWriter() override;

	int GetStride() const { return stride; }

	class CReader : public TReaderInterface {
	public:
		explicit CReader(const CMemoryRasterImage* image);
		~CReader() override;
		void ReleaseLine(int) override {}
		const TPixel* GetLine(int y) override { return image->line(y); }

	private:
		ZObj::CPtr<const CMemoryRasterImage> image;
	};

	class CWriter : public TWriterInterface {
	public:
		explicit CWriter(CMemoryRasterImage* image);
		~CWriter() override;
		void ReleaseLine(int) override {}
		void SetTruncated(int y) override;
		TPixel* GetLine(int y) override { return image->line(y); }

	private:
		ZObj::CPtr<CMemoryRasterImage> image;
	};

private:
	int width;
	int height;
	int rowAlignment;
	int stride;
	int offset;
	ZObj::uint8* block;
	bool ownsBlock;
	mutable ZObj::CArray<const CReader*> readers;
	CWriter* writer;

	void init(void* callerBlock);
	TPixel* line(int y) const;
};

class CMemoryGrayImage : public CMemoryRasterImage<CGrayColor, IGrayImageReader, IGrayImageWriter, CT_Gray> {
public:
	using CMemoryRasterImage::CMemoryRasterImage;
	typedef CReader CMemoryGrayImageReader;
	typedef CWriter CMemoryGrayImageWriter;
};

class CMemoryRGBImage : public CMemoryRasterImage<CRGBColor, IRGBImageReader, IRGBImageWriter, CT_RGB> {
public:
	using CMemoryRasterImage::CMemoryRasterImage;
	typedef CReader CMemoryRGBImageReader;
	typedef CWriter CMemoryRGBImageWriter;
};

} // namespace Image

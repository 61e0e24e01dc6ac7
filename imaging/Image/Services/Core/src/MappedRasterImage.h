#pragma once
// Gray and colour images whose pixels live in a file (behind a header the creator owns); bands of about
// 1 MiB are mapped when one of their lines is first used and can be given back with FreeUnusedMemory.
// Readers and writers share the mapped lines: what a writer writes, readers see at once.
//
// An empty file name makes the image create a temporary file, removed when the image is destroyed.

#include "ImageInfoImpl.h"

#include <Image/MemoryConsumer.h>

#include <ZObj/Array.h>
#include <ZObj/BitSet.h>
#include <ZObj/FileMapping.h>

#include <memory>

namespace Image {

class IBitmapHolder : public virtual ZObj::IObject {
public:
	// The bitmap the object holds, or null.
	virtual void* GetBitmap() const = 0;
};

class CMappedRasterImageBase : public IImage, public GarbageCollector::IMemoryConsumer, public IBitmapHolder {
public:
	// One band takes at most this many bytes unless a single line is larger.
	static const int BandBytes = 1048576;

	~CMappedRasterImageBase() override;

	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return info; }
	bool IsTruncated() const override { return false; }
	// Closes every mapped band that holds no line held by a reader or writer.
	void FreeUnusedMemory() override;
	void* GetBitmap() const override { return bitmap; }

	int GetLineSize() const { return lineSize; }
	int GetLinesPerView() const { return linesPerView; }
	int GetBandCount() const { return views.Size(); }
	bool IsBandMapped(int band) const { return views[band] != nullptr; }
	ZObj::CUnicodeString GetFileName() const { return mapping->GetFile().UnicodeName(); }

	// The part readers and writers share: the lines they hold and a counted reference to the image.
	class CLinesAccessor {
	public:
		explicit CLinesAccessor(const CMappedRasterImageBase* image);
		~CLinesAccessor();
		CLinesAccessor(const CLinesAccessor&) = delete;
		CLinesAccessor& operator=(const CLinesAccessor&) = delete;

	protected:
		ZObj::CDynamicBitSet<> held;
		ZObj::CPtr<CMappedRasterImageBase> image;

		ZObj::uint8* takeLine(int y);
		void releaseLine(int y);

		friend class CMappedRasterImageBase;
	};

protected:
	CMappedRasterImageBase(const ZObj::CUnicodeString& fileName, int headerSize, ZObj::CMapping::TMappingMode mode,
						   int width, int height, int resolution, int lineAlignment, int bytesPerPixel);
	CMappedRasterImageBase(const ZObj::CUnicodeString& fileName, int headerSize, ZObj::CMapping::TMappingMode mode,
						   const IImageInfo* source, int lineAlignment, int bytesPerPixel);

	ZObj::CMapping::TMappingMode mode;

private:
	int lineSize;
	int height;
	ZObj::CArray<ZObj::uint8*> views;
	int linesPerView;
	int lineAlignment;
	void* bitmap;
	std::unique_ptr<ZObj::CFileMapping> mapping;
	int headerSize;
	bool deleteFile;
	ZObj::CPtr<CImageInfo> info;
	mutable ZObj::CArray<CLinesAccessor*> accessors;

	void openMapping(ZObj::CUnicodeString fileName, int bytesPerPixel);
	void mapBand(int band);
	void closeBand(int band);
	ZObj::uint8* lineAddress(int y);
};

template <class TPixel, class TReaderInterface, class TWriterInterface, TColorType ColorType>
class CMappedRasterImage : public CMappedRasterImageBase {
public:
	// Mode 0 read-only, 1 read-write (a writer can be had). The header size is at least 0, the line
	// alignment at least 1; lines are width pixels padded to the alignment.
	CMappedRasterImage(const ZObj::CUnicodeString& fileName, int headerSize, ZObj::CMapping::TMappingMode mode,
					   int width, int height, int resolution, int lineAlignment)
		: CMappedRasterImageBase(fileName, headerSize, mode, width, height, resolution, lineAlignment,
								 static_cast<int>(sizeof(TPixel)))
	{}
	CMappedRasterImage(const ZObj::CUnicodeString& fileName, int headerSize, ZObj::CMapping::TMappingMode mode,
					   const IImageInfo* source, int lineAlignment)
		: CMappedRasterImageBase(fileName, headerSize, mode, source, lineAlignment, static_cast<int>(sizeof(TPixel)))
	{}

	TColorType GetColorType() const override { return ColorType; }
	ZObj::CPtr<IImageReader> GetReader() const override { return ZObj::CPtr<IImageReader>(new CReader(this)); }
	ZObj::CPtr<IImageWriter> GetWriter() override;

	class CReader : public TReaderInterface, public CLinesAccessor {
	public:
		explicit CReader(const CMappedRasterImage* image) : CLinesAccessor(image) {}
		void ReleaseLine(int y) override { releaseLine(y); }
		const TPixel* GetLine(int y) override { return reinterpret_cast<const TPixel*>(takeLine(y)); }
	};

	class CWriter : public TWriterInterface, public CLinesAccessor {
	public:
		explicit CWriter(CMappedRasterImage* image) : CLinesAccessor(image) {}
		void ReleaseLine(int y) override { releaseLine(y); }
		void SetTruncated(int) override;
		TPixel* GetLine(int y) override { return reinterpret_cast<TPixel*>(takeLine(y)); }
	};
};

class CMappedGrayImage : public CMappedRasterImage<CGrayColor, IGrayImageReader, IGrayImageWriter, CT_Gray> {
public:
	using CMappedRasterImage::CMappedRasterImage;
	typedef CReader CMappedGrayImageReader;
	typedef CWriter CMappedGrayImageWriter;
};

class CMappedRGBImage : public CMappedRasterImage<CRGBColor, IRGBImageReader, IRGBImageWriter, CT_RGB> {
public:
	using CMappedRasterImage::CMappedRasterImage;
	typedef CReader CMappedRGBImageReader;
	typedef CWriter CMappedRGBImageWriter;
};

} // namespace Image

#pragma once
// Cached images turn a line fetcher into an ordinary image: every line is fetched once, in line order,
// into one block, and any number of readers then share that block. The writer part exists only for the
// fetcher while the image is filled; afterwards the content never changes.
//
// Images are made by Create, which fills the image only once it is held by a counted reference: a
// fetcher that keeps the writer by a counted reference for a while cannot destroy an image still being
// built.

#include "ImageInfoImpl.h"

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/MemoryConsumer.h>

#include <ZObj/Array.h>
#include <ZObj/BitSet.h>

namespace Image {

typedef ZObj::CDynamicBitSet<> CLineSet;

// A reader of a cached image of any colour type.
template <class TImageReader> class ICachedImageReader : public TImageReader {
public:
	// Lines taken with GetLine and not yet released.
	virtual const CLineSet& GetLockedLines() const = 0;
};

typedef ICachedImageReader<IGrayImageReader> ICachedGrayImageReader;
typedef ICachedImageReader<IRGBImageReader> ICachedRGBImageReader;
typedef ICachedImageReader<IRLEImageReader> ICachedRLEImageReader;

// What the gray and colour images differ in.
struct CCachedGrayTraits {
	typedef CGrayColor TPixel;
	typedef IGrayImageWriter TWriter;
	typedef IGrayImageFetcher TFetcher;
	typedef ICachedGrayImageReader TReader;
	static const TColorType ColorType = CT_Gray;
	static const char* SourceFile();
};

struct CCachedRGBTraits {
	typedef CRGBColor TPixel;
	typedef IRGBImageWriter TWriter;
	typedef IRGBImageFetcher TFetcher;
	typedef ICachedRGBImageReader TReader;
	static const TColorType ColorType = CT_RGB;
	static const char* SourceFile();
};

template <class TTraits>
class CCachedRasterImage : public IImage, public TTraits::TWriter, public GarbageCollector::IMemoryConsumer {
public:
	typedef typename TTraits::TPixel TPixel;

	// A null information is an internal error.
	static ZObj::CPtr<CCachedRasterImage> Create(const IImageInfo* info, typename TTraits::TFetcher* fetcher);
	// Width and height must be at least 1 (checked before anything is fetched).
	static ZObj::CPtr<CCachedRasterImage> Create(int width, int height, int resolution,
												 typename TTraits::TFetcher* fetcher);
	~CCachedRasterImage() override;

	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return info; }
	TColorType GetColorType() const override { return TTraits::ColorType; }
	ZObj::CPtr<IImageReader> GetReader() const override;
	ZObj::CPtr<IImageWriter> GetWriter() override;
	bool IsTruncated() const override { return truncated; }

	void FreeUnusedMemory() override;

	// The writer part, for the fetcher.
	void ReleaseLine(int) override {}
	void SetTruncated(int) override { truncated = true; }
	TPixel* GetLine(int y) override;

	class CReader : public TTraits::TReader {
	public:
		explicit CReader(const CCachedRasterImage* image);
		~CReader() override;
		void ReleaseLine(int y) override;
		const TPixel* GetLine(int y) override;
		const CLineSet& GetLockedLines() const override { return held; }

	private:
		ZObj::CPtr<const CCachedRasterImage> image;
		CLineSet held;
	};

private:
	ZObj::CPtr<IImageInfo> info;
	ZObj::CArray<TPixel> pixels;
	CLineSet fetched;
	ZObj::CPtr<typename TTraits::TFetcher> fetcher;
	mutable ZObj::CArray<const CReader*> readers;
	bool truncated;
	int width;
	int height;

	CCachedRasterImage(const IImageInfo* info, typename TTraits::TFetcher* fetcher);
	void fill();
};

typedef CCachedRasterImage<CCachedGrayTraits> CCachedGrayImage;
typedef CCachedRasterImage<CCachedRGBTraits> CCachedRGBImage;
typedef CCachedGrayImage::CReader CCachedGrayImageReader;
typedef CCachedRGBImage::CReader CCachedRGBImageReader;

class CCachedRLEImage : public IImage, public IRLEImageWriter, public GarbageCollector::IMemoryConsumer {
public:
	static ZObj::CPtr<CCachedRLEImage> Create(const IImageInfo* info, IRLEImageFetcher* fetcher);
	static ZObj::CPtr<CCachedRLEImage> Create(int width, int height, int resolution, IRLEImageFetcher* fetcher);
	~CCachedRLEImage() override;

	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return info; }
	TColorType GetColorType() const override { return CT_BW; }
	ZObj::CPtr<IImageReader> GetReader() const override;
	ZObj::CPtr<IImageWriter> GetWriter() override;
	bool IsTruncated() const override { return truncated; }

	void FreeUnusedMemory() override;

	void ReleaseLine(int) override {}
	void SetTruncated(int) override { truncated = true; }
	// Every line has a fixed slot of line-capacity strokes; both forms return it.
	CRleStroke* GetLineBuffer(int y) override;
	CRleStroke* GetLineBuffer(int y, int capacity) override;
	// Checks the line only: the end lies inside the slot, after its start, behind a terminator.
	void CommitLine(int y, const CRleStroke* end) override;
	// Stored lines are never changed in place.
	CRleStroke* GetLine(int y) override;

	int GetLineCapacity() const { return lineCapacity; }

	class CReader : public ICachedRLEImageReader {
	public:
		explicit CReader(const CCachedRLEImage* image);
		~CReader() override;
		void ReleaseLine(int y) override;
		const CRleStroke* GetLine(int y) override;
		const CLineSet& GetLockedLines() const override { return held; }

	private:
		ZObj::CPtr<const CCachedRLEImage> image;
		CLineSet held;
	};

private:
	ZObj::CPtr<IImageInfo> info;
	int width;
	ZObj::CArray<CRleStroke> strokes;
	CLineSet fetched;
	int lineCapacity;
	ZObj::CPtr<IRLEImageFetcher> fetcher;
	mutable ZObj::CArray<const CReader*> readers;
	bool truncated;
	int height;

	CCachedRLEImage(const IImageInfo* info, IRLEImageFetcher* fetcher);
	void fill();
	CRleStroke* slot(int y);
};

typedef CCachedRLEImage::CReader CCachedRLEImageReader;

// The image services' way to a cached image: a width or height above the image size limit is refused with
// the image-size check error before anything is fetched, and a fetcher held by no one else is then freed.
ZObj::CPtr<IImage> CreateCachedGrayImage(const IImageInfo* info, IGrayImageFetcher* fetcher);
ZObj::CPtr<IImage> CreateCachedRGBImage(const IImageInfo* info, IRGBImageFetcher* fetcher);
ZObj::CPtr<IImage> CreateCachedRLEImage(const IImageInfo* info, IRLEImageFetcher* fetcher);

} // namespace Image

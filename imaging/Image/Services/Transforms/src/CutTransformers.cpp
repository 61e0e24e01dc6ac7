#include "CutTransformers.h"

#include <Image/Services/Core/src/ImageInfoImpl.h>

#include <ZObj/Archive.h>

#include <algorithm>
#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

// An empty box passes (and fails later, where an image of it would be made); any other must lie inside.
void checkBox(const CRect& box, const CSize& size, const char* file, int line)
{
	if (!box.IsEmpty() && (box.left < 0 || box.top < 0 || box.right > size.cx || box.bottom > size.cy)) {
		ZObj::GenerateInternalError(0, L"rectangle outside the image", L"", file, line, 0);
	}
}

CPtr<IRegion> regionOrWholeImage(const ICutParams& params, const CSize& size)
{
	CPtr<IRegion> region = params.GetRegion();
	if (region.IsNull()) {
		region = ZObj::CreateObject<IRegion>("Image.Region");
		region->SetRect(CRect(0, 0, size.cx, size.cy));
	}
	return region;
}

// The state the three cut fetchers share: the source, a private copy of the region and its box.
class CCutImageBase : public CStripFetcherBase {
protected:
	CCutImageBase(const IImage* image, const IRegion* sourceRegion) : CStripFetcherBase(image, __FILE__, __LINE__)
	{
		if (sourceRegion == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"null region", 0);
		}
		region = sourceRegion->Clone();
		box = region->GetBoundingRect();
		checkBox(box, CSize(width, height), __FILE__, __LINE__);
		if (region->IsEmpty()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"empty region", 0);
		}
		info = ResizedImageInfo(image->GetImageInfo(), box.Width(), box.Height(), false);
	}

	CPtr<IRegion> region;
	CRect box;
};

template <class TFetcher, class TReader, class TWriter, class TPixel>
class CCutImage : public TFetcher, public CCutImageBase {
public:
	CCutImage(const IImage* image, const IRegion* sourceRegion, const TPixel& fill)
		: CCutImageBase(image, sourceRegion), fill(fill), rectangle(region->IsRectangle())
	{
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * box.Width());
	}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, box.Height(), first, last, __FILE__, __LINE__);
		CPtr<TReader> reader = source->template GetImageReader<TReader>();
		for (int r = first; r < last; r++) {
			const int row = box.top + r;
			const TPixel* in = reader->GetLine(row);
			TPixel* out = writer->GetLine(r);
			if (rectangle) {
				std::copy(in + box.left, in + box.right, out);
			} else {
				int x = box.left;
				for (const CRleStroke* run = region->GetRLELine(row); !IsRleTerminator(*run) && run->Start < box.right;
					 run++) {
					if (run->End <= box.left) {
						continue;
					}
					if (run->Start >= run->End) {
						ZOBJ_INTERNAL_ERROR_TEXT(L"empty run in a region", 0);
					}
					const int start = std::max<int>(run->Start, box.left);
					const int end = std::min<int>(run->End, box.right);
					std::fill(out + (x - box.left), out + (start - box.left), fill);
					std::copy(in + start, in + end, out + (start - box.left));
					x = end;
				}
				std::fill(out + (x - box.left), out + box.Width(), fill);
			}
			reader->ReleaseLine(row);
			writer->ReleaseLine(r);
		}
	}

private:
	TPixel fill;
	bool rectangle;
};

class CCutImageRLE : public IRLEImageFetcher, public CCutImageBase {
public:
	CCutImageRLE(const IImage* image, const IRegion* sourceRegion, bool fillBlack)
		: CCutImageBase(image, sourceRegion), fillBlack(fillBlack)
	{
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, box.Width()));
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, box.Height(), first, last, __FILE__, __LINE__);
		const std::size_t words = static_cast<std::size_t>(std::max(8, (box.Width() + 3) / 2 + 1));
		std::vector<CRleStroke> cutSource(words);
		std::vector<CRleStroke> cutRegion(words);
		std::vector<CRleStroke> complement(words);
		CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		const int w = box.Width();
		for (int r = first; r < last; r++) {
			const int row = box.top + r;
			CutRleLines(region->GetRLELine(row), box.left, box.right, cutRegion.data(), -box.left, 1);
			CutRleLines(reader->GetLine(row), box.left, box.right, cutSource.data(), -box.left, 1);
			CRleStroke* out = writer->GetLineBuffer(r);
			CRleStroke* end;
			if (fillBlack) {
				// Everything outside the region turns black.
				ComplementRleLines(cutRegion.data(), complement.data(), w, 1);
				end = UniteRleLines(cutSource.data(), complement.data(), out);
			} else {
				end = IntersectRleLines(cutSource.data(), cutRegion.data(), out);
			}
			reader->ReleaseLine(row);
			writer->CommitLine(r, end);
			writer->ReleaseLine(r);
		}
	}

private:
	bool fillBlack;
};

template <class TFetcher> CPtr<IImage> over(TFetcher* fetcher, CPtr<IImage> (*make)(const IImageInfo*, TFetcher*))
{
	CPtr<TFetcher> hold(fetcher);
	return make(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

// A read-only view of a rectangle of a gray or colour image: its lines point into the source's lines.
template <class TReader, class TPixel> class CCutRectImageReader : public TReader {
public:
	CCutRectImageReader(const IImage* image, const CRect& rect)
		: source(const_cast<IImage*>(image)), reader(image->GetImageReader<TReader>()), rect(rect)
	{}
	void ReleaseLine(int y) override { reader->ReleaseLine(y + rect.top); }
	const TPixel* GetLine(int y) override { return reader->GetLine(y + rect.top) + rect.left; }

private:
	CPtr<IImage> source;
	CPtr<TReader> reader;
	CRect rect;
};

class CCutRectImage : public IImage {
public:
	CCutRectImage(const IImage* image, const CRect& rect) : source(const_cast<IImage*>(image)), rect(rect)
	{
		if (rect.IsEmpty()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"empty rectangle", 0);
		}
		checkBox(rect, ImageSize(image), __FILE__, __LINE__);
		info = ResizedImageInfo(image->GetImageInfo(), rect.Width(), rect.Height(), false);
	}
	CPtr<IImageInfo> GetImageInfo() const override { return info; }
	TColorType GetColorType() const override { return source->GetColorType(); }
	CPtr<IImageReader> GetReader() const override
	{
		switch (source->GetColorType()) {
		case CT_Gray:
			return CPtr<IImageReader>(new CCutRectImageReader<IGrayImageReader, CGrayColor>(source, rect));
		case CT_RGB:
			return CPtr<IImageReader>(new CCutRectImageReader<IRGBImageReader, CRGBColor>(source, rect));
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"gray or colour image expected", 0);
		}
	}
	CPtr<IImageWriter> GetWriter() override { ZOBJ_INTERNAL_ERROR_TEXT(L"the view is read-only", 0); }
	bool IsTruncated() const override { return source->IsTruncated(); }

private:
	CPtr<IImage> source;
	CRect rect;
	CPtr<IImageInfo> info;
};

} // namespace

void CCutParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		archive.WriteObject(region);
	} else {
		CPtr<ZObj::IObject> object = archive.ReadObject();
		CPtr<IRegion> read(dynamic_cast<IRegion*>(object.Ptr()));
		if (!object.IsNull() && read.IsNull()) {
			archive.ThrowBadArchive();
		}
		region = read;
	}
	SerializeImageColor(archive, fill);
}

CPtr<IImage> CCutTransformer::Transform(const IImage* image, const ZObj::IObject* params,
										ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const ICutParams* cut = CastParams<ICutParams>(params, __FILE__, __LINE__);
	const CPtr<IRegion> region = regionOrWholeImage(*cut, ImageSize(image));
	checkBox(region->GetBoundingRect(), ImageSize(image), __FILE__, __LINE__);
	const CImageColor fill = cut->GetFillColor();
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_RGB:
		result = over<IRGBImageFetcher>(
			new CCutImage<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>(image, region, fill.Pixel()),
			CachedRGBImage);
		break;
	case CT_Gray:
		result = over<IGrayImageFetcher>(
			new CCutImage<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>(image, region, fill.Gray),
			CachedGrayImage);
		break;
	case CT_BW:
		result = over<IRLEImageFetcher>(new CCutImageRLE(image, region, fill.IsLight == 0), CachedRLEImage);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CCutTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																		const ZObj::IObject* params) const
{
	const CPtr<IRegion> region = CastParams<ICutParams>(params, __FILE__, __LINE__)->GetRegion();
	if (region.IsNull()) {
		return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
	}
	const CRect box = region->GetBoundingRect();
	return CreateConvertersCreator()->CreateShiftConverter(sourceSize, box.Size(), box.TopLeft());
}

bool CCutTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject* params, CSize& resultSize) const
{
	const CPtr<IRegion> region = CastParams<ICutParams>(params, __FILE__, __LINE__)->GetRegion();
	resultSize = region.IsNull() ? sourceSize : region->GetBoundingRect().Size();
	return true;
}

void CCutRectParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	archive.Serialize(rect);
}

CPtr<IImage> CCutRectTransformer::Transform(const IImage* image, const ZObj::IObject* params,
											ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const CRect rect = CastParams<ICutRectParams>(params, __FILE__, __LINE__)->GetRect();
	checkBox(rect, ImageSize(image), __FILE__, __LINE__);
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_Gray:
	case CT_RGB:
		result = new CCutRectImage(image, rect);
		break;
	case CT_BW: {
		CPtr<ICutParams> cut = ZObj::CreateObject<ICutParams>("Image.CutParams");
		CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
		region->SetRect(rect);
		cut->SetRegion(region);
		result = TransformImageByName("Image.CutTransformer", image, cut, nullptr);
		break;
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CCutRectTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																			const ZObj::IObject* params) const
{
	const CRect rect = CastParams<ICutRectParams>(params, __FILE__, __LINE__)->GetRect();
	return CreateConvertersCreator()->CreateShiftConverter(sourceSize, rect.Size(), rect.TopLeft());
}

bool CCutRectTransformer::GetResultSize(const CSize&, const ZObj::IObject* params, CSize& resultSize) const
{
	resultSize = CastParams<ICutRectParams>(params, __FILE__, __LINE__)->GetRect().Size();
	return true;
}

namespace {

const ZObj::CSerializableClassRegistration<CCutParams> cutParamsRegistration("Image.CutParams");
const ZObj::CClassRegistration<CCutTransformer> cutRegistration("Image.CutTransformer");
const ZObj::CSerializableClassRegistration<CCutRectParams> cutRectParamsRegistration("Image.CutRectParams");
const ZObj::CClassRegistration<CCutRectTransformer> cutRectRegistration("Image.CutRectTransformer");

} // namespace

} // namespace Image

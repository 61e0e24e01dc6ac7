#include "InversionTransformer.h"

#include <ZObj/Archive.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

void checkRegion(const IRegion* region, int width, int height, const char* file, int line)
{
	const CRect box = region->GetBoundingRect();
	if (!box.IsEmpty() && (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height)) {
		ZObj::GenerateInternalError(0, L"region outside the image", L"", file, line, 0);
	}
}

// Complements bytes; written as a plain loop over bytes, which the compiler turns into wide vector steps.
void invertBytes(const unsigned char* in, unsigned char* out, std::size_t count)
{
	for (std::size_t i = 0; i < count; i++) {
		out[i] = static_cast<unsigned char>(~in[i]);
	}
}

template <class TFetcher, class TReader, class TWriter, class TPixel>
class CFastInversionFetcher : public TFetcher, public CStripFetcherBase {
public:
	explicit CFastInversionFetcher(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__)
	{
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * width);
	}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<TReader> reader = source->template GetImageReader<TReader>();
		for (int line = first; line < last; line++) {
			invertBytes(reinterpret_cast<const unsigned char*>(reader->GetLine(line)),
						reinterpret_cast<unsigned char*>(writer->GetLine(line)),
						sizeof(TPixel) * static_cast<std::size_t>(width));
			reader->ReleaseLine(line);
			writer->ReleaseLine(line);
		}
	}
};

template <class TFetcher, class TReader, class TWriter, class TPixel>
class CInvert : public TFetcher, public CStripFetcherBase {
public:
	CInvert(const IImage* image, const IRegion* sourceRegion)
		: CStripFetcherBase(image, __FILE__, __LINE__), region(sourceRegion->Clone())
	{
		checkRegion(region, width, height, __FILE__, __LINE__);
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * width);
	}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<TReader> reader = source->template GetImageReader<TReader>();
		for (int line = first; line < last; line++) {
			const TPixel* in = reader->GetLine(line);
			TPixel* out = writer->GetLine(line);
			int x = 0;
			for (const CRleStroke* run = region->GetRLELine(line); !IsRleTerminator(*run); run++) {
				if (run->End <= 0) {
					continue;
				}
				if (run->Start >= width) {
					break;
				}
				if (run->Start >= run->End) {
					ZOBJ_INTERNAL_ERROR_TEXT(L"empty run in a region", 0);
				}
				const int start = std::max<int>(run->Start, 0);
				const int end = std::min<int>(run->End, width);
				std::copy(in + x, in + start, out + x);
				invertBytes(reinterpret_cast<const unsigned char*>(in + start),
							reinterpret_cast<unsigned char*>(out + start),
							sizeof(TPixel) * static_cast<std::size_t>(end - start));
				x = end;
			}
			if (x < width) {
				std::copy(in + x, in + width, out + x);
			}
			reader->ReleaseLine(line);
			writer->ReleaseLine(line);
		}
	}

private:
	CPtr<IRegion> region;
};

class CInvertRLE : public IRLEImageFetcher, public CStripFetcherBase {
public:
	CInvertRLE(const IImage* image, const IRegion* sourceRegion)
		: CStripFetcherBase(image, __FILE__, __LINE__), region(sourceRegion->Clone())
	{
		checkRegion(region, width, height, __FILE__, __LINE__);
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, width));
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		for (int line = first; line < last; line++) {
			CRleStroke* out = writer->GetLineBuffer(line);
			CRleStroke* end = XorRleLines(reader->GetLine(line), region->GetRLELine(line), out);
			reader->ReleaseLine(line);
			writer->CommitLine(line, end);
			writer->ReleaseLine(line);
		}
	}

private:
	CPtr<IRegion> region;
};

template <class TFetcher> CPtr<IImage> over(TFetcher* fetcher, CPtr<IImage> (*make)(const IImageInfo*, TFetcher*))
{
	CPtr<TFetcher> hold(fetcher);
	return make(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

// Grey and colour images: the whole image through the fast fetcher, or only the region's pixels.
template <class TFetcher, class TReader, class TWriter, class TColor>
CPtr<IImage> invertPixels(const IImage* image, const IRegion* region, const CSize& size,
						  CPtr<IImage> (*make)(const IImageInfo*, TFetcher*))
{
	if (region == nullptr) {
		return over<TFetcher>(new CFastInversionFetcher<TFetcher, TReader, TWriter, TColor>(image), make);
	}
	checkRegion(region, size.cx, size.cy, __FILE__, __LINE__);
	return over<TFetcher>(new CInvert<TFetcher, TReader, TWriter, TColor>(image, region), make);
}

} // namespace

void CInversionParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		archive.WriteObject(region);
		return;
	}
	CPtr<ZObj::IObject> object = archive.ReadObject();
	CPtr<IRegion> read(dynamic_cast<IRegion*>(object.Ptr()));
	if (!object.IsNull() && read.IsNull()) {
		archive.ThrowBadArchive();
	}
	region = read;
}

CPtr<IImage> CInversionTransformer::Transform(const IImage* image, const ZObj::IObject* params,
											  ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	CPtr<IRegion> region = CastParams<IInversionParams>(params, __FILE__, __LINE__)->GetRegion();
	const CSize size = ImageSize(image);
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_RGB:
		result = invertPixels<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>(image, region.Ptr(), size,
																							 CachedRGBImage);
		break;
	case CT_Gray:
		result = invertPixels<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>(image, region.Ptr(),
																								 size, CachedGrayImage);
		break;
	case CT_BW:
		if (region.IsNull()) {
			region = ZObj::CreateObject<IRegion>("Image.Region");
			region->SetRect(CRect(0, 0, size.cx, size.cy));
		}
		checkRegion(region, size.cx, size.cy, __FILE__, __LINE__);
		result = over<IRLEImageFetcher>(new CInvertRLE(image, region), CachedRLEImage);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CInversionTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																			  const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CInversionTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

namespace {

const ZObj::CSerializableClassRegistration<CInversionParams> paramsRegistration("Image.InversionParams");
const ZObj::CClassRegistration<CInversionTransformer> transformerRegistration("Image.InversionTransformer");

} // namespace

} // namespace Image

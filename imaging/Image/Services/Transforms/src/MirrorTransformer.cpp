#include "MirrorTransformer.h"

#include <ZObj/Archive.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Left to right, a strip of lines per call: pixel x of a line comes from pixel width - 1 - x.
template <class TFetcher, class TReader, class TWriter, class TPixel>
class CMirrorImageHorizontally : public TFetcher, public CStripFetcherBase {
public:
	explicit CMirrorImageHorizontally(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__)
	{
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * width);
	}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<TReader> reader = source->GetImageReader<TReader>();
		for (int line = first; line < last; line++) {
			const TPixel* in = reader->GetLine(line);
			TPixel* out = writer->GetLine(line);
			std::reverse_copy(in, in + width, out);
			reader->ReleaseLine(line);
			writer->ReleaseLine(line);
		}
	}
};

// Top to bottom, one line per call: a copy of line height - 1 - y.
template <class TFetcher, class TReader, class TWriter, class TPixel>
class CMirrorImageVertically : public TFetcher, public CStripFetcherBase {
public:
	explicit CMirrorImageVertically(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__) {}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<TReader> reader = source->GetImageReader<TReader>();
		const TPixel* in = reader->GetLine(height - 1 - y);
		std::copy(in, in + width, writer->GetLine(y));
		reader->ReleaseLine(height - 1 - y);
		writer->ReleaseLine(y);
	}
};

class CMirrorImageHorizontallyRLE : public IRLEImageFetcher, public CStripFetcherBase {
public:
	explicit CMirrorImageHorizontallyRLE(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__)
	{
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, width));
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		for (int line = first; line < last; line++) {
			const CRleStroke* in = reader->GetLine(line);
			const int count = RleLineLength(in);
			CRleStroke* out = writer->GetLineBuffer(line, count);
			// Runs in reverse order, (s, e) becoming (width - e, width - s).
			for (int i = 0; i < count - 1; i++) {
				const CRleStroke& stroke = in[count - 2 - i];
				out[i] = MakeRleStroke(width - stroke.End, width - stroke.Start);
			}
			out[count - 1] = RleTerminator();
			reader->ReleaseLine(line);
			writer->CommitLine(line, out + count);
			writer->ReleaseLine(line);
		}
	}
};

class CMirrorImageVerticallyRLE : public IRLEImageFetcher, public CStripFetcherBase {
public:
	explicit CMirrorImageVerticallyRLE(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__) {}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		const CRleStroke* in = reader->GetLine(height - 1 - y);
		CRleStroke* out = writer->GetLineBuffer(y, RleLineLength(in));
		CRleStroke* end = CopyRleLine(in, out);
		reader->ReleaseLine(height - 1 - y);
		writer->CommitLine(y, end);
		writer->ReleaseLine(y);
	}
};

template <class TFetcher> CPtr<IImage> cachedResult(TFetcher* fetcher);

template <> CPtr<IImage> cachedResult(IGrayImageFetcher* fetcher)
{
	return CachedGrayImage(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

template <> CPtr<IImage> cachedResult(IRGBImageFetcher* fetcher)
{
	return CachedRGBImage(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

template <> CPtr<IImage> cachedResult(IRLEImageFetcher* fetcher)
{
	return CachedRLEImage(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

template <class TFetcher> CPtr<IImage> over(TFetcher* fetcher)
{
	CPtr<TFetcher> hold(fetcher);
	return cachedResult<TFetcher>(fetcher);
}

} // namespace

void CMirrorParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		if (type != MT_Horizontal && type != MT_Vertical) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"invalid mirror type", 0);
		}
		archive.WriteSmallValue(type);
		return;
	}
	// Checked as a number first: a stored value outside the enumeration must not become one.
	const int stored = archive.ReadSmallValue();
	if (stored != MT_Horizontal && stored != MT_Vertical) {
		archive.ThrowBadArchive();
	}
	type = static_cast<TMirrorType>(stored);
}

CPtr<IImage> CMirrorTransformer::Transform(const IImage* image, const ZObj::IObject* params,
										   ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const TMirrorType type = CastParams<IMirrorParams>(params, __FILE__, __LINE__)->GetMirrorType();
	if (type != MT_Horizontal && type != MT_Vertical) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid mirror type", 0);
	}
	const bool horizontal = type == MT_Horizontal;
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_Gray:
		result =
			horizontal
				? over<IGrayImageFetcher>(
					  new CMirrorImageHorizontally<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>(
						  image))
				: over<IGrayImageFetcher>(
					  new CMirrorImageVertically<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>(
						  image));
		break;
	case CT_RGB:
		result =
			horizontal
				? over<IRGBImageFetcher>(
					  new CMirrorImageHorizontally<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>(
						  image))
				: over<IRGBImageFetcher>(
					  new CMirrorImageVertically<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>(image));
		break;
	case CT_BW:
		result = horizontal ? over<IRLEImageFetcher>(new CMirrorImageHorizontallyRLE(image))
							: over<IRLEImageFetcher>(new CMirrorImageVerticallyRLE(image));
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CMirrorTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																		   const ZObj::IObject* params) const
{
	const IMirrorParams* mirror = CastParams<IMirrorParams>(params, __FILE__, __LINE__);
	return CreateConvertersCreator()->CreateMirrorConverter(sourceSize, mirror->GetMirrorType() == MT_Horizontal);
}

bool CMirrorTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

CPtr<IImage> MirrorImage(const IImage* image, TMirrorType type, ICompoundCoordinatesConverter* converters)
{
	CPtr<IMirrorParams> params = ZObj::CreateObject<IMirrorParams>("Image.MirrorParams");
	params->SetMirrorType(type);
	return TransformImageByName("Image.MirrorTransformer", image, params, converters);
}

namespace {

const ZObj::CSerializableClassRegistration<CMirrorParams> paramsRegistration("Image.MirrorParams");
const ZObj::CClassRegistration<CMirrorTransformer> transformerRegistration("Image.MirrorTransformer");

} // namespace

} // namespace Image

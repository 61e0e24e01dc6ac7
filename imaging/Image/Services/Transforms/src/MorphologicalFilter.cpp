#include "MorphologicalFilter.h"

#include "TranspositionTransformers.h"

#include <ZObj/Archive.h>

#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

enum TOperation { O_Opening = 0, O_Erosion = 1, O_Closing = 2, O_Dilation = 3, O_None = 4 };

enum TDirection { D_Horizontal = 1, D_Vertical = 2, D_Square = 3, D_Cross = 4 };

typedef CRleStroke* (*TLineOperation)(const CRleStroke* a, const CRleStroke* b, CRleStroke* output);

// A new in-memory run-length image of the lines of `image`, each passed through `operation`.
template <class TLine> CPtr<IImage> mapLines(const IImage* image, TLine operation)
{
	const CSize size = ImageSize(image);
	CPtr<IImage> result = MemoryRLEImage(image->GetImageInfo());
	CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < size.cy; y++) {
		CRleStroke* out = writer->GetLineBuffer(y);
		CRleStroke* end = operation(reader->GetLine(y), out, size.cx);
		reader->ReleaseLine(y);
		writer->CommitLine(y, end);
		writer->ReleaseLine(y);
	}
	return result;
}

// Two images combined line by line.
CPtr<IImage> combine(const IImage* a, const IImage* b, TLineOperation operation)
{
	const CSize size = ImageSize(a);
	CPtr<IImage> result = MemoryRLEImage(a->GetImageInfo());
	CPtr<IRLEImageReader> readerA = a->GetImageReader<IRLEImageReader>();
	CPtr<IRLEImageReader> readerB = b->GetImageReader<IRLEImageReader>();
	CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < size.cy; y++) {
		CRleStroke* out = writer->GetLineBuffer(y);
		CRleStroke* end = operation(readerA->GetLine(y), readerB->GetLine(y), out);
		readerA->ReleaseLine(y);
		readerB->ReleaseLine(y);
		writer->CommitLine(y, end);
		writer->ReleaseLine(y);
	}
	return result;
}

CPtr<IImage> transpose(const IImage* image)
{
	const CSize size = ImageSize(image);
	CPtr<IImage> result = MemoryRLEImage(ResizedImageInfo(image->GetImageInfo(), size.cy, size.cx, true));
	CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	CBWImageTransposingTransformer::TransposeRuns(reader, writer, size.cx, size.cy);
	return result;
}

class CMorphologicalFilter {
public:
	CMorphologicalFilter(int operation, int direction, int size) : operation(operation), direction(direction)
	{
		if (operation == O_None) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"no morphological operation", 0);
		}
		half = size > 0 ? (size + 1) / 2 : size / 2;
		if (half < 1) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"window of one pixel", 0);
		}
	}

	// Null when nothing black is left.
	CPtr<IImage> Run(const IImage* source) const
	{
		const CSize size = ImageSize(source);
		const bool startsWithErosion = operation == O_Opening || operation == O_Erosion;
		const bool erodesRows = direction == D_Horizontal || direction == D_Square || direction == D_Cross;
		const bool erodesColumns = direction == D_Vertical || direction == D_Square || direction == D_Cross;
		if (startsWithErosion &&
			((erodesRows && size.cx < 2 * half + 1) || (erodesColumns && size.cy < 2 * half + 1))) {
			return nullptr;
		}
		switch (operation) {
		case O_Opening:
			return apply(apply(source, false), true);
		case O_Erosion:
			return apply(source, false);
		case O_Closing:
			return apply(apply(source, true), false);
		case O_Dilation:
			return apply(source, true);
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"invalid morphological operation", 0);
		}
	}

private:
	int operation;
	int direction;
	int half;

	CPtr<IImage> lines(const IImage* image, bool dilate) const
	{
		const int h = half;
		if (dilate) {
			return mapLines(image, [h](const CRleStroke* in, CRleStroke* out, int width) {
				return DilateRleLines(in, out, h, width, 1);
			});
		}
		return mapLines(image,
						[h](const CRleStroke* in, CRleStroke* out, int) { return ErodeRleLines(in, out, h, 1); });
	}

	CPtr<IImage> columns(const IImage* image, bool dilate) const { return transpose(lines(transpose(image), dilate)); }

	CPtr<IImage> apply(const IImage* image, bool dilate) const
	{
		switch (direction) {
		case D_Horizontal:
			return lines(image, dilate);
		case D_Vertical:
			return columns(image, dilate);
		case D_Square:
			return columns(lines(image, dilate), dilate);
		case D_Cross:
			return combine(lines(image, dilate), columns(image, dilate), dilate ? UniteRleLines : IntersectRleLines);
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"invalid direction", 0);
		}
	}
};

} // namespace

void CMorphologicalFilteringParams::SetOperation(int value)
{
	if (value == O_None) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no morphological operation", 0);
	}
	operation = value;
}

void CMorphologicalFilteringParams::SetSize(int value)
{
	if (value < 2 || value % 2 != 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"size not even or below 2", 0);
	}
	size = value;
}

void CMorphologicalFilteringParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	const bool valid = operation >= 0 && operation <= 4 && direction >= 1 && direction <= 4;
	if (archive.IsStoring()) {
		if (!valid) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"invalid morphological parameters", 0);
		}
		archive.WriteSmallValue(operation);
		archive.WriteSmallValue(direction);
		archive << size;
		return;
	}
	operation = archive.ReadSmallValue();
	direction = archive.ReadSmallValue();
	archive >> size;
	if (operation < 0 || operation > 4 || direction < 1 || direction > 4) {
		archive.ThrowBadArchive();
	}
}

CPtr<IImage> CMorphologicalFiltrationTransformer::Transform(const IImage* image, const ZObj::IObject* params,
															ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	AppendOwnConverter(*this, image, params, converters);
	if (image->GetColorType() != CT_BW) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	const IMorphologicalFilteringParams* morphology =
		CastParams<IMorphologicalFilteringParams>(params, __FILE__, __LINE__);
	if (morphology->GetOperation() == O_None || morphology->GetSize() == 0) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	const CPtr<IImageInfo> info = image->GetImageInfo();
	if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unequal resolutions", 0);
	}
	const CMorphologicalFilter filter(morphology->GetOperation(), morphology->GetDirection(), morphology->GetSize());
	CPtr<IImage> result = filter.Run(image);
	if (result.IsNull()) {
		// Everything eroded away: a white image of the same size.
		result = MemoryRLEImage(info);
		CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
		for (int y = 0; y < info->GetHeight(); y++) {
			CRleStroke* out = writer->GetLineBuffer(y, 1);
			out[0] = RleTerminator();
			writer->CommitLine(y, out + 1);
			writer->ReleaseLine(y);
		}
	}
	return result;
}

CPtr<ICoordinatesConverter> CMorphologicalFiltrationTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																							const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CMorphologicalFiltrationTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*,
														CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

namespace {

const ZObj::CSerializableClassRegistration<CMorphologicalFilteringParams>
	paramsRegistration("Image.MorphologicalFilteringParams");
const ZObj::CClassRegistration<CMorphologicalFiltrationTransformer>
	transformerRegistration("Image.MorphologicalFilter");

} // namespace

} // namespace Image

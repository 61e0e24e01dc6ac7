#include "GrayMorphology.h"

#include "MinMaxKernels.h"

#include <ZObj/Archive.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// The lines of a gray image, writable, all at once.
class CGrayLines {
public:
	explicit CGrayLines(IImage* image) : writer(image->GetImageWriter<IGrayImageWriter>())
	{
		const CSize size = ImageSize(image);
		width = size.cx;
		rows.resize(static_cast<std::size_t>(size.cy));
		for (int y = 0; y < size.cy; y++) {
			rows[y] = writer->GetLine(y);
		}
	}
	~CGrayLines()
	{
		for (std::size_t y = 0; y < rows.size(); y++) {
			writer->ReleaseLine(static_cast<int>(y));
		}
	}
	CGrayLines(const CGrayLines&) = delete;
	CGrayLines& operator=(const CGrayLines&) = delete;

	int Width() const { return width; }
	int Height() const { return static_cast<int>(rows.size()); }
	unsigned char** Rows() { return rows.data(); }

private:
	CPtr<IGrayImageWriter> writer;
	std::vector<unsigned char*> rows;
	int width;
};

CPtr<IImage> grayCopy(const IImage* image)
{
	CPtr<IImage> copy = MemoryGrayImage(image->GetImageInfo());
	CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	CPtr<IGrayImageWriter> writer = copy->GetImageWriter<IGrayImageWriter>();
	const CSize size = ImageSize(image);
	for (int y = 0; y < size.cy; y++) {
		const CGrayColor* in = reader->GetLine(y);
		std::copy(in, in + size.cx, writer->GetLine(y));
		reader->ReleaseLine(y);
		writer->ReleaseLine(y);
	}
	return copy;
}

// a = a + 255 - b, pixel by pixel.
void invertedDifference(IImage* a, const IImage* b)
{
	const CSize size = ImageSize(a);
	if (size != ImageSize(b)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"images of different sizes", 0);
	}
	CPtr<IGrayImageReader> reader = b->GetImageReader<IGrayImageReader>();
	CPtr<IGrayImageWriter> writer = a->GetImageWriter<IGrayImageWriter>();
	for (int y = 0; y < size.cy; y++) {
		const CGrayColor* in = reader->GetLine(y);
		CGrayColor* out = writer->GetLine(y);
		for (int x = 0; x < size.cx; x++) {
			out[x] = static_cast<CGrayColor>(out[x] + 255 - in[x]);
		}
		reader->ReleaseLine(y);
		writer->ReleaseLine(y);
	}
}

} // namespace

void CGrayMorphologyParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(1);
	if (archive.IsStoring()) {
		archive.WriteSmallValue(type);
		archive << halfWindow;
		archive.WriteSmallValue(direction);
		return;
	}
	type = archive.ReadSmallValue();
	archive >> halfWindow;
	direction = archive.ReadSmallValue();
	if (type < 1 || type > 9) {
		archive.ThrowBadArchive();
	}
}

CMinMaxFilter::CMinMaxFilter(int halfWindow) : halfWindow(halfWindow) {}

void CMinMaxFilter::apply(const IImage* source, IImage* target, int direction, bool maximum, bool pair)
{
	for (const IImage* image : {source, static_cast<const IImage*>(target)}) {
		if (image == nullptr || image->GetColorType() != CT_Gray) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"gray image expected", 0);
		}
	}
	if (direction < 0 || direction > 2) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid direction", 0);
	}
	if (ImageSize(source) != ImageSize(target)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"images of different sizes", 0);
	}
	CGrayLines lines(target);
	const int width = lines.Width();
	const int height = lines.Height();
	if (width < 1 || height < 1) {
		return;
	}
	// The source's lines, all held while the pass runs (the target's own when it is the source).
	CPtr<IGrayImageReader> reader;
	std::vector<const unsigned char*> sourceRows(lines.Rows(), lines.Rows() + height);
	if (source != target) {
		reader = source->GetImageReader<IGrayImageReader>();
		for (int y = 0; y < height; y++) {
			sourceRows[y] = reader->GetLine(y);
		}
	}
	// A window of one pixel (or less) changes nothing.
	if (halfWindow < 1) {
		if (source != target) {
			for (int y = 0; y < height; y++) {
				std::copy(sourceRows[y], sourceRows[y] + width, lines.Rows()[y]);
			}
		}
	} else if (direction == 1) {
		for (int y = 0; y < height; y++) {
			RunningExtremeAlongLine(sourceRows[y], lines.Rows()[y], width, halfWindow, maximum, scratch);
			if (pair) {
				RunningExtremeAlongLine(lines.Rows()[y], lines.Rows()[y], width, halfWindow, !maximum, scratch);
			}
		}
	} else if (pair) {
		RunningExtremePairDownColumns(sourceRows.data(), lines.Rows(), width, height, halfWindow,
									  direction == 0 ? halfWindow : 0, maximum, scratch, lineScratch);
	} else {
		RunningExtremeDownColumns(sourceRows.data(), lines.Rows(), width, height, halfWindow,
								  direction == 0 ? halfWindow : 0, maximum, scratch, lineScratch);
	}
	if (!reader.IsNull()) {
		for (int y = 0; y < height; y++) {
			reader->ReleaseLine(y);
		}
	}
}

void CMinMaxFilter::ApplyMax(IImage* image, int direction)
{
	apply(image, image, direction, true, false);
}

void CMinMaxFilter::ApplyMin(IImage* image, int direction)
{
	apply(image, image, direction, false, false);
}

void CMinMaxFilter::ApplyMax(const IImage* source, IImage* target, int direction)
{
	apply(source, target, direction, true, false);
}

void CMinMaxFilter::ApplyMin(const IImage* source, IImage* target, int direction)
{
	apply(source, target, direction, false, false);
}

void CMinMaxFilter::ApplyClosing(const IImage* source, IImage* target, int direction)
{
	apply(source, target, direction, true, true);
}

void CMinMaxFilter::ApplyOpening(const IImage* source, IImage* target, int direction)
{
	apply(source, target, direction, false, true);
}

void CGrayMorphologyTransformer::ApplyMorphology(IImage* image, int type, int halfWindow, int direction)
{
	if (type < 1 || type > 9) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid morphology type", 0);
	}
	CMinMaxFilter filter(halfWindow);
	CPtr<IImage> copy = type >= 5 ? grayCopy(image) : CPtr<IImage>();
	switch (type) {
	case 1:
		filter.ApplyMax(image, direction);
		break;
	case 2:
		filter.ApplyMin(image, direction);
		break;
	case 3:
		filter.ApplyClosing(image, image, direction);
		break;
	case 4:
		filter.ApplyOpening(image, image, direction);
		break;
	case 5:
		filter.ApplyMax(copy, direction);
		filter.ApplyMin(image, direction);
		invertedDifference(image, copy);
		break;
	case 6:
		filter.ApplyMax(copy, direction);
		invertedDifference(image, copy);
		break;
	case 7:
		filter.ApplyMin(image, direction);
		invertedDifference(image, copy);
		break;
	case 8:
		filter.ApplyClosing(copy, copy, direction);
		invertedDifference(image, copy);
		break;
	default:
		filter.ApplyOpening(image, image, direction);
		invertedDifference(image, copy);
		break;
	}
}

CPtr<IImage> CGrayMorphologyTransformer::Transform(const IImage* image, const ZObj::IObject* params,
												   ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	CheckParamsArgument(params, __FILE__, __LINE__);
	if (image->GetColorType() != CT_Gray && image->GetColorType() != CT_RGB) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	const IGrayMorphologyParams* morphology = CastParams<IGrayMorphologyParams>(params, __FILE__, __LINE__);
	const int type = morphology->GetMorphologyType();
	const int halfWindow = morphology->GetHalfWindow();
	const int direction = morphology->GetDirection();
	if (type < 1 || type > 9 || direction < 0 || direction > 2) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid morphology parameters", 0);
	}
	CPtr<IImage> result;
	if (image->GetColorType() == CT_Gray && type <= 4) {
		// Dilation, erosion, closing and opening: one pass reads the source and writes the result, which
		// makes the copy.
		result = MemoryGrayImage(image->GetImageInfo());
		CMinMaxFilter filter(halfWindow);
		switch (type) {
		case 1:
			filter.ApplyMax(image, result, direction);
			break;
		case 2:
			filter.ApplyMin(image, result, direction);
			break;
		case 3:
			filter.ApplyClosing(image, result, direction);
			break;
		default:
			filter.ApplyOpening(image, result, direction);
			break;
		}
	} else if (image->GetColorType() == CT_Gray) {
		result = grayCopy(image);
		ApplyMorphology(result, type, halfWindow, direction);
	} else {
		// Each channel inverted into a gray image of its own, filtered, and inverted back.
		const CSize size = ImageSize(image);
		CPtr<IImage> channels[3];
		{
			CPtr<IRGBImageReader> reader = image->GetImageReader<IRGBImageReader>();
			CPtr<IGrayImageWriter> writers[3];
			for (int c = 0; c < 3; c++) {
				channels[c] = MemoryGrayImage(image->GetImageInfo());
				writers[c] = channels[c]->GetImageWriter<IGrayImageWriter>();
			}
			for (int y = 0; y < size.cy; y++) {
				const unsigned char* in = reinterpret_cast<const unsigned char*>(reader->GetLine(y));
				for (int c = 0; c < 3; c++) {
					CGrayColor* out = writers[c]->GetLine(y);
					for (int x = 0; x < size.cx; x++) {
						out[x] = static_cast<CGrayColor>(255 - in[3 * x + c]);
					}
					writers[c]->ReleaseLine(y);
				}
				reader->ReleaseLine(y);
			}
		}
		for (int c = 0; c < 3; c++) {
			ApplyMorphology(channels[c], type, halfWindow, direction);
		}
		result = MemoryRGBImage(image->GetImageInfo());
		CPtr<IRGBImageWriter> writer = result->GetImageWriter<IRGBImageWriter>();
		CPtr<IGrayImageReader> readers[3];
		for (int c = 0; c < 3; c++) {
			readers[c] = channels[c]->GetImageReader<IGrayImageReader>();
		}
		for (int y = 0; y < size.cy; y++) {
			unsigned char* out = reinterpret_cast<unsigned char*>(writer->GetLine(y));
			for (int c = 0; c < 3; c++) {
				const CGrayColor* in = readers[c]->GetLine(y);
				for (int x = 0; x < size.cx; x++) {
					out[3 * x + c] = static_cast<unsigned char>(255 - in[x]);
				}
				readers[c]->ReleaseLine(y);
			}
			writer->ReleaseLine(y);
		}
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CGrayMorphologyTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																				   const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CGrayMorphologyTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

namespace {

const ZObj::CSerializableClassRegistration<CGrayMorphologyParams> paramsRegistration("Image.GrayMorphologyParams");
const ZObj::CClassRegistration<CGrayMorphologyTransformer> transformerRegistration("Image.GrayMorphologyTransformer");

} // namespace

} // namespace Image

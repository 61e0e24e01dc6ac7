#include "TranspositionTransformers.h"

#include <Image/TransformParams.h>

#include <algorithm>
#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Side of the square tiles of the pixel transposition: a tile of each side fits in the first-level cache.
const int TileSide = 64;

// The toggle positions of a run-length line (every start and end), ascending.
void togglesOf(const CRleStroke* line, std::vector<int>& toggles)
{
	toggles.clear();
	for (; !IsRleTerminator(*line); line++) {
		toggles.push_back(line->Start);
		toggles.push_back(line->End);
	}
}

// Calls visit(a, b) for every maximal interval where exactly one of the two toggle lists is black: the
// symmetric difference of the two rows, in ascending order.
template <class TVisit>
void forEachTransition(const std::vector<int>& previous, const std::vector<int>& current, TVisit visit)
{
	std::size_t i = 0;
	std::size_t j = 0;
	bool open = false;
	int start = 0;
	while (i < previous.size() || j < current.size()) {
		int x;
		if (j >= current.size() || (i < previous.size() && previous[i] < current[j])) {
			x = previous[i++];
		} else if (i >= previous.size() || current[j] < previous[i]) {
			x = current[j++];
		} else {
			// Both rows toggle here: the difference does not change.
			i++;
			j++;
			continue;
		}
		if (open) {
			if (x > start) {
				visit(start, x);
			}
			open = false;
		} else {
			start = x;
			open = true;
		}
	}
}

// Walks the transitions between consecutive rows (rows -1 and height white), each source row read once.
template <class TVisit> void forEachRowTransition(IRLEImageReader* reader, int height, TVisit visit)
{
	std::vector<int> previous;
	std::vector<int> current;
	for (int y = 0; y <= height; y++) {
		if (y < height) {
			togglesOf(reader->GetLine(y), current);
		} else {
			current.clear();
		}
		forEachTransition(previous, current, [&](int a, int b) { visit(y, a, b); });
		if (y > 0) {
			reader->ReleaseLine(y - 1);
		}
		std::swap(previous, current);
	}
}

} // namespace

void CBWImageTransposingTransformer::TransposeRuns(IRLEImageReader* reader, IRLEImageWriter* writer, int width,
												   int height)
{
	// Count the runs of every column: half its colour changes.
	std::vector<int> counts(static_cast<std::size_t>(width) + 1, 0);
	forEachRowTransition(reader, height, [&](int, int a, int b) {
		counts[a]++;
		counts[b]--;
	});
	int running = 0;
	for (int x = 0; x < width; x++) {
		running += counts[x];
		counts[x] = running / 2;
	}
	// Every result line gets its final length before any run is written.
	std::vector<CRleStroke*> lines(static_cast<std::size_t>(width));
	std::vector<ZObj::int16*> positions(static_cast<std::size_t>(width));
	for (int x = 0; x < width; x++) {
		const int strokes = counts[x] + 1;
		CRleStroke* line = writer->GetLineBuffer(x, strokes);
		line[0] = RleTerminator();
		line[strokes - 1] = RleTerminator();
		writer->CommitLine(x, line + strokes);
		lines[x] = line;
		positions[x] = &line[0].Start;
	}
	// Every change of a column's colour, in row order: alternately the start and the end of its runs.
	forEachRowTransition(reader, height, [&](int y, int a, int b) {
		for (int x = a; x < b; x++) {
			*positions[x]++ = static_cast<ZObj::int16>(y);
		}
	});
	for (int x = 0; x < width; x++) {
		*reinterpret_cast<CRleStroke*>(positions[x]) = RleTerminator();
		writer->ReleaseLine(x);
	}
}

CPtr<IImage> CBWImageTransposingTransformer::Transform(const IImage* image, const ZObj::IObject* params,
													   ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	if (image->GetColorType() != CT_BW) {
		// Nothing was transposed, so the chain learns of no transposition.
		if (converters != nullptr) {
			converters->AppendConverter(CreateConvertersCreator()->CreateIdenticalConverter(ImageSize(image)));
		}
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	const CSize size = ImageSize(image);
	CPtr<IImage> result = MemoryRLEImage(ResizedImageInfo(image->GetImageInfo(), size.cy, size.cx, true));
	CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	TransposeRuns(reader, writer, size.cx, size.cy);
	writer = nullptr;
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CBWImageTransposingTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																					   const ZObj::IObject*) const
{
	CPtr<ICoordinatesConvertersCreator> creator = CreateConvertersCreator();
	CPtr<ICompoundCoordinatesConverter> chain =
		ZObj::CreateObject<ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
	chain->AppendConverter(creator->CreateMirrorConverter(sourceSize, true));
	chain->AppendConverter(
		creator->CreateRotateConverter(sourceSize, CSize(sourceSize.cy, sourceSize.cx), ZObj::rational(-90, 1)));
	return CPtr<ICoordinatesConverter>(chain.Ptr());
}

bool CBWImageTransposingTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*,
												   CSize& resultSize) const
{
	resultSize = CSize(sourceSize.cy, sourceSize.cx);
	return true;
}

template <class TPixel, class TReader> void TransposePixels(IImage* source, int width, int height, TPixel* output)
{
	CPtr<TReader> reader = source->GetImageReader<TReader>();
	std::vector<const TPixel*> rows(static_cast<std::size_t>(TileSide));
	for (int top = 0; top < height; top += TileSide) {
		const int bottom = std::min(top + TileSide, height);
		for (int y = top; y < bottom; y++) {
			rows[y - top] = reader->GetLine(y);
		}
		for (int left = 0; left < width; left += TileSide) {
			const int right = std::min(left + TileSide, width);
			for (int x = left; x < right; x++) {
				TPixel* out = output + static_cast<std::size_t>(x) * height + top;
				for (int y = top; y < bottom; y++) {
					*out++ = rows[y - top][x];
				}
			}
		}
		for (int y = top; y < bottom; y++) {
			reader->ReleaseLine(y);
		}
	}
}

template void TransposePixels<CGrayColor, IGrayImageReader>(IImage*, int, int, CGrayColor*);
template void TransposePixels<CRGBColor, IRGBImageReader>(IImage*, int, int, CRGBColor*);

namespace {

// The transposed source, strip by strip: the whole source is transposed once, on the first fetch.
template <class TFetcher, class TReader, class TWriter, class TPixel>
class CTransposeImage : public TFetcher, public CStripFetcherBase {
public:
	explicit CTransposeImage(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__)
	{
		info = ResizedImageInfo(image->GetImageInfo(), height, width, true);
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * height);
	}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, width, first, last, __FILE__, __LINE__);
		if (transposed.empty()) {
			transposed.resize(static_cast<std::size_t>(width) * height);
			TransposePixels<TPixel, TReader>(source, width, height, transposed.data());
		}
		for (int line = first; line < last; line++) {
			const TPixel* in = transposed.data() + static_cast<std::size_t>(line) * height;
			std::copy(in, in + height, writer->GetLine(line));
			writer->ReleaseLine(line);
		}
		if (last == width) {
			std::vector<TPixel>().swap(transposed);
		}
	}

private:
	std::vector<TPixel> transposed;
};

} // namespace

CPtr<IImage> CTranspositionImageTransformer::Transform(const IImage* image, const ZObj::IObject* params,
													   ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_BW:
		result = TransposeBitonalImage(image, nullptr);
		break;
	case CT_Gray: {
		CPtr<CTransposeImage<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>> fetcher(
			new CTransposeImage<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>(image));
		result = CachedGrayImage(fetcher->GetTargetImageInfo(), fetcher);
		break;
	}
	case CT_RGB: {
		CPtr<CTransposeImage<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>> fetcher(
			new CTransposeImage<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>(image));
		result = CachedRGBImage(fetcher->GetTargetImageInfo(), fetcher);
		break;
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CTranspositionImageTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																					   const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateTransposeConverter(sourceSize, CSize(sourceSize.cy, sourceSize.cx));
}

bool CTranspositionImageTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*,
												   CSize& resultSize) const
{
	resultSize = CSize(sourceSize.cy, sourceSize.cx);
	return true;
}

CPtr<IImage> TransposeBitonalImage(const IImage* image, ICompoundCoordinatesConverter* converters)
{
	return TransformImageByName("Image.BWImageTransposingTransformer", image, nullptr, converters);
}

namespace {

const ZObj::CClassRegistration<CBWImageTransposingTransformer>
	bitonalRegistration("Image.BWImageTransposingTransformer");
const ZObj::CClassRegistration<CTranspositionImageTransformer>
	transpositionRegistration("Image.TranspositionImageTransformer");

} // namespace

} // namespace Image

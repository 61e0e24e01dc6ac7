#include "GrayMorphology.h"

#include <ZObj/Archive.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Columns filtered together by the column pass: their padded, forward and backward rows stay in cache.
const int ColumnBand = 1024;

struct CMaximum {
	static unsigned char Of(unsigned char a, unsigned char b) { return a > b ? a : b; }
};

struct CMinimum {
	static unsigned char Of(unsigned char a, unsigned char b) { return a < b ? a : b; }
};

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

template <class TExtreme> void CMinMaxFilter::filterLine(unsigned char* line, int n)
{
	const int h = halfWindow;
	const int k = 2 * h;
	const int blocks = (n + k - 1) / k + 1;
	const std::size_t length = static_cast<std::size_t>(k) * blocks;
	if (padded.size() < length) {
		padded.resize(length);
		forward.resize(length);
		backward.resize(length);
	}
	unsigned char* P = padded.data();
	unsigned char* F = forward.data();
	unsigned char* B = backward.data();
	std::fill(P, P + h, line[0]);
	std::copy(line, line + n, P + h);
	std::fill(P + h + n, P + length, line[n - 1]);
	for (std::size_t o = 0; o < length; o += k) {
		F[o] = P[o];
		for (int j = 1; j < k; j++) {
			F[o + j] = TExtreme::Of(F[o + j - 1], P[o + j]);
		}
		B[o + k - 1] = P[o + k - 1];
		for (int j = 1; j < k; j++) {
			B[o + k - 1 - j] = TExtreme::Of(B[o + k - j], P[o + k - 1 - j]);
		}
	}
	for (int i = 0; i < n; i++) {
		line[i] = TExtreme::Of(F[i + k], B[i]);
	}
}

// The same running extreme down the columns, a band of columns at a time, row arrays instead of single
// bytes so that every step runs along memory.
template <class TExtreme> void CMinMaxFilter::filterColumns(unsigned char** rows, int width, int n)
{
	const int h = halfWindow;
	const int k = 2 * h;
	const int blocks = (n + k - 1) / k + 1;
	const int length = k * blocks;
	const int band = std::min(width, ColumnBand);
	const std::size_t bytes = static_cast<std::size_t>(length) * band;
	if (padded.size() < bytes) {
		padded.resize(bytes);
		forward.resize(bytes);
		backward.resize(bytes);
	}
	for (int left = 0; left < width; left += band) {
		const int count = std::min(band, width - left);
		auto row = [&](std::vector<unsigned char>& array, int i) {
			return array.data() + static_cast<std::size_t>(i) * band;
		};
		for (int i = 0; i < length; i++) {
			const int source = std::min(std::max(i - h, 0), n - 1);
			std::copy(rows[source] + left, rows[source] + left + count, row(padded, i));
		}
		for (int o = 0; o < length; o += k) {
			std::copy(row(padded, o), row(padded, o) + count, row(forward, o));
			for (int j = 1; j < k; j++) {
				unsigned char* f = row(forward, o + j);
				const unsigned char* previous = row(forward, o + j - 1);
				const unsigned char* p = row(padded, o + j);
				for (int x = 0; x < count; x++) {
					f[x] = TExtreme::Of(previous[x], p[x]);
				}
			}
			std::copy(row(padded, o + k - 1), row(padded, o + k - 1) + count, row(backward, o + k - 1));
			for (int j = 1; j < k; j++) {
				unsigned char* b = row(backward, o + k - 1 - j);
				const unsigned char* next = row(backward, o + k - j);
				const unsigned char* p = row(padded, o + k - 1 - j);
				for (int x = 0; x < count; x++) {
					b[x] = TExtreme::Of(next[x], p[x]);
				}
			}
		}
		for (int i = 0; i < n; i++) {
			const unsigned char* f = row(forward, i + k);
			const unsigned char* b = row(backward, i);
			unsigned char* out = rows[i] + left;
			for (int x = 0; x < count; x++) {
				out[x] = TExtreme::Of(f[x], b[x]);
			}
		}
	}
}

template <class TExtreme> void CMinMaxFilter::apply(IImage* image, int direction)
{
	if (image == nullptr || image->GetColorType() != CT_Gray) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"gray image expected", 0);
	}
	if (direction < 0 || direction > 2) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid direction", 0);
	}
	// A window of one pixel (or less) changes nothing, and would leave the blocks without length.
	if (halfWindow < 1) {
		return;
	}
	CGrayLines lines(image);
	if (lines.Width() < 1 || lines.Height() < 1) {
		return;
	}
	if (direction != 2) {
		for (int y = 0; y < lines.Height(); y++) {
			filterLine<TExtreme>(lines.Rows()[y], lines.Width());
		}
	}
	if (direction != 1) {
		filterColumns<TExtreme>(lines.Rows(), lines.Width(), lines.Height());
	}
}

void CMinMaxFilter::ApplyMax(IImage* image, int direction)
{
	apply<CMaximum>(image, direction);
}

void CMinMaxFilter::ApplyMin(IImage* image, int direction)
{
	apply<CMinimum>(image, direction);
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
		filter.ApplyMax(image, direction);
		filter.ApplyMin(image, direction);
		break;
	case 4:
		filter.ApplyMin(image, direction);
		filter.ApplyMax(image, direction);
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
		filter.ApplyMax(copy, direction);
		filter.ApplyMin(copy, direction);
		invertedDifference(image, copy);
		break;
	default:
		filter.ApplyMin(image, direction);
		filter.ApplyMax(image, direction);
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
	if (image->GetColorType() == CT_Gray) {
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

#include "../ConvertImageFormat.h"
#include "../ColorSpaceStreams.h"

#include <algorithm>
#include <cstring>

namespace Image {

namespace {

// The largest output one Fetch writes.
const ZObj::int64 StripBytes = 260000;
const uint8_t DefaultThreshold = 128;
const uint8_t Black = 255;
const uint8_t White = 0;
const int RleStrokeBytes = 4;

inline int luminance(const CRGBColor& pixel)
{
	return Luminance(pixel.Red, pixel.Green, pixel.Blue);
}

// Turns a row into strokes by a black test; every maximal run of black pixels becomes one stroke.
template <class TPixel, class TIsBlack>
CRleStroke* buildRleRow(const TPixel* row, int width, CRleStroke* out, TIsBlack isBlack)
{
	int x = 0;
	while (x < width) {
		while (x < width && !isBlack(row[x])) {
			x++;
		}
		if (x == width) {
			break;
		}
		const int start = x;
		while (x < width && isBlack(row[x])) {
			x++;
		}
		*out++ = MakeRleStroke(start, x);
	}
	*out++ = RleTerminator();
	return out;
}

// Expands a run-length row into pixels; strokes must ascend (touching allowed) and stay inside the width.
template <class TPixel>
void expandRleRow(const CRleStroke* strokes, int width, TPixel* row, const TPixel& white, const TPixel& black)
{
	int previousEnd = 0;
	for (const CRleStroke* stroke = strokes; !IsRleTerminator(*stroke); stroke++) {
		ZOBJ_ASSERT(stroke->Start >= previousEnd && stroke->End > stroke->Start && stroke->End <= width);
		std::fill(row + previousEnd, row + stroke->Start, white);
		std::fill(row + stroke->Start, row + stroke->End, black);
		previousEnd = stroke->End;
	}
	std::fill(row + previousEnd, row + width, white);
}

// Runs `convert` on every row of the strip: source row, then target row, both released before the next.
template <class TReader, class TWriter, class TConvert>
void convertStrip(IImage* source, TWriter* writer, CConvertFormatImplBase::CStripRows rows, TConvert convert)
{
	ZOBJ_ASSERT(writer != nullptr);
	ZObj::CPtr<TReader> reader = source->GetImageReader<TReader>();
	for (int y = rows.First; y < rows.Last; y++) {
		auto* target = writer->GetLine(y);
		const auto* line = reader->GetLine(y);
		convert(line, target);
		reader->ReleaseLine(y);
		writer->ReleaseLine(y);
	}
}

// Pixel by pixel: every target pixel is `convertPixel` of the source pixel in its place.
template <class TReader, class TWriter, class TConvertPixel>
void mapStrip(IImage* source, TWriter* writer, CConvertFormatImplBase::CStripRows rows, int width,
			  TConvertPixel convertPixel)
{
	convertStrip<TReader>(source, writer, rows, [width, convertPixel](const auto* from, auto* to) {
		for (int x = 0; x < width; x++) {
			to[x] = convertPixel(from[x]);
		}
	});
}

// Run-length rows to pixels of the two given values.
template <class TWriter, class TPixel>
void expandStrip(IImage* source, TWriter* writer, CConvertFormatImplBase::CStripRows rows, int width, TPixel white,
				 TPixel black)
{
	convertStrip<IRLEImageReader>(
		source, writer, rows, [&](const CRleStroke* from, TPixel* to) { expandRleRow(from, width, to, white, black); });
}

template <class TReader, class TIsBlack>
void convertStripToRle(IImage* source, IRLEImageWriter* writer, CConvertFormatImplBase::CStripRows rows, int width,
					   TIsBlack isBlack)
{
	ZOBJ_ASSERT(writer != nullptr);
	ZObj::CPtr<TReader> reader = source->GetImageReader<TReader>();
	for (int y = rows.First; y < rows.Last; y++) {
		CRleStroke* target = writer->GetLineBuffer(y);
		const auto* line = reader->GetLine(y);
		CRleStroke* end = buildRleRow(line, width, target, isBlack);
		writer->CommitLine(y, end);
		reader->ReleaseLine(y);
		writer->ReleaseLine(y);
	}
}

} // namespace

ZObj::CPtr<IImageInfoEditor> CreateImageInfoEditor()
{
	return ZObj::CreateObject<IImageInfoEditor>("Image.ImageInfoEditor");
}

CConvertFormatImplBase::CConvertFormatImplBase(IImage* _source, TColorType sourceType)
	: source(_source), width(0), height(0), linesPerStrip(1)
{
	ZOBJ_ASSERT(source != nullptr);
	ZObj::CPtr<IImageInfo> info = source->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	resultInfo = CreateImageInfoEditor()->CopyImageInfo(info, false, false);
	ZOBJ_ASSERT(source->GetColorType() == sourceType);
}

CConvertFormatImplBase::~CConvertFormatImplBase() = default;

void CConvertFormatImplBase::setStripRows(ZObj::int64 bytesPerRow)
{
	linesPerStrip = static_cast<int>(std::max<ZObj::int64>(1, StripBytes / std::max<ZObj::int64>(bytesPerRow, 1)));
}

CConvertFormatImplBase::CStripRows CConvertFormatImplBase::stripOf(int row) const
{
	ZOBJ_ASSERT(row >= 0 && row < height);
	const int first = row - row % linesPerStrip;
	return {first, static_cast<int>(std::min<ZObj::int64>(static_cast<ZObj::int64>(first) + linesPerStrip, height))};
}

namespace {

// The largest run-length row of the width: one stroke per two pixels, rounded up, and the terminator.
ZObj::int64 rleRowBytes(int width)
{
	return static_cast<ZObj::int64>(RleStrokeBytes) * ((static_cast<ZObj::int64>(width) + 3) / 2);
}

} // namespace

CConvertRGBToGrayImpl::CConvertRGBToGrayImpl(IImage* source) : CConvertFormatImplBase(source, CT_RGB)
{
	setStripRows(width);
}

void CConvertRGBToGrayImpl::Fetch(int row, IGrayImageWriter* writer)
{
	mapStrip<IRGBImageReader>(source, writer, stripOf(row), width,
							  [](const CRGBColor& pixel) { return static_cast<CGrayColor>(255 - luminance(pixel)); });
}

CConvertRGBToRLEImpl::CConvertRGBToRLEImpl(IImage* source)
	: CConvertFormatImplBase(source, CT_RGB), threshold(DefaultThreshold)
{
	setStripRows(rleRowBytes(width));
}

void CConvertRGBToRLEImpl::Fetch(int row, IRLEImageWriter* writer)
{
	const uint8_t limit = threshold;
	convertStripToRle<IRGBImageReader>(source, writer, stripOf(row), width, [limit](const CRGBColor& pixel) {
		return static_cast<uint8_t>(255 - luminance(pixel)) >= limit;
	});
}

CConvertTrivialRGBToGrayImpl::CConvertTrivialRGBToGrayImpl(IImage* source) : CConvertFormatImplBase(source, CT_RGB)
{
	setStripRows(width);
}

void CConvertTrivialRGBToGrayImpl::Fetch(int row, IGrayImageWriter* writer)
{
	mapStrip<IRGBImageReader>(source, writer, stripOf(row), width,
							  [](const CRGBColor& pixel) { return static_cast<CGrayColor>(255 - pixel.Red); });
}

CConvertTrivialRGBToRLEImpl::CConvertTrivialRGBToRLEImpl(IImage* source) : CConvertFormatImplBase(source, CT_RGB)
{
	ZOBJ_ASSERT(width >= 1);
	setStripRows(rleRowBytes(width));
}

void CConvertTrivialRGBToRLEImpl::Fetch(int row, IRLEImageWriter* writer)
{
	convertStripToRle<IRGBImageReader>(source, writer, stripOf(row), width,
									   [](const CRGBColor& pixel) { return pixel.Red == 0; });
}

CConvertGrayToRGBImpl::CConvertGrayToRGBImpl(IImage* source) : CConvertFormatImplBase(source, CT_Gray)
{
	setStripRows(3 * static_cast<ZObj::int64>(width));
}

void CConvertGrayToRGBImpl::Fetch(int row, IRGBImageWriter* writer)
{
	mapStrip<IGrayImageReader>(source, writer, stripOf(row), width, [](CGrayColor gray) {
		const uint8_t level = static_cast<uint8_t>(255 - gray);
		return CRGBColor{level, level, level};
	});
}

CConvertGrayToRLEImpl::CConvertGrayToRLEImpl(IImage* source)
	: CConvertFormatImplBase(source, CT_Gray), threshold(DefaultThreshold)
{
	ZOBJ_ASSERT(width >= 1);
	setStripRows(rleRowBytes(width));
}

void CConvertGrayToRLEImpl::Fetch(int row, IRLEImageWriter* writer)
{
	const uint8_t limit = threshold;
	convertStripToRle<IGrayImageReader>(source, writer, stripOf(row), width,
										[limit](CGrayColor gray) { return gray >= limit; });
}

CConvertRLEToRGBImpl::CConvertRLEToRGBImpl(IImage* source) : CConvertFormatImplBase(source, CT_BW)
{
	setStripRows(3 * static_cast<ZObj::int64>(width));
}

void CConvertRLEToRGBImpl::Fetch(int row, IRGBImageWriter* writer)
{
	expandStrip(source, writer, stripOf(row), width, CRGBColor{255, 255, 255}, CRGBColor{0, 0, 0});
}

CConvertRLEToGrayImpl::CConvertRLEToGrayImpl(IImage* source) : CConvertFormatImplBase(source, CT_BW)
{
	setStripRows(width);
}

void CConvertRLEToGrayImpl::Fetch(int row, IGrayImageWriter* writer)
{
	expandStrip(source, writer, stripOf(row), width, static_cast<CGrayColor>(White), static_cast<CGrayColor>(Black));
}

} // namespace Image

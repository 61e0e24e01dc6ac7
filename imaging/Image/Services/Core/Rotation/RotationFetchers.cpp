#include "RotationFetchers.h"

#include "RotationKernels.h"

#include <Image/Libraries/Toolset/TransformationBases.h>
#include <Image/Services/Core/Converters/RegionRotator.h>

#include <algorithm>
#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::int64;

namespace {

// Source rows turned together by the quarter turns, and the widest tile of their vector code.
const int RowBlock = 32;
const int TurnTile = 32;
// Quarter turns fill at least this many result rows per strip (measured best on 12-megapixel pages; the
// cached result is one block, so a strip above the usual strip bytes costs no memory).
const int TurnStripLines = 512;

// Colour pixels are moved as three bytes each.
static_assert(sizeof(CRGBColor) == 3, "colour pixels are three bytes");

const unsigned char* bytesOf(const CGrayColor* pixel)
{
	return pixel;
}

const unsigned char* bytesOf(const CRGBColor* pixel)
{
	return reinterpret_cast<const unsigned char*>(pixel);
}

unsigned char* bytesOf(CGrayColor* pixel)
{
	return pixel;
}

unsigned char* bytesOf(CRGBColor* pixel)
{
	return reinterpret_cast<unsigned char*>(pixel);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Quarter turns

template <class TTraits>
CRotate90Degrees<TTraits>::CRotate90Degrees(const IImage* image, bool clockwise)
	: CStripFetcherBase(image, __FILE__, __LINE__), clockwise(clockwise)
{
	info = ResizedImageInfo(image->GetImageInfo(), height, width, false);
	// Whole tiles of the turning code per strip, and at least TurnStripLines rows: every source row then
	// gives several cache lines in a row to a strip, which the processor fetches ahead (a strip of a few
	// dozen columns reads one line per source row, the whole image in column order, each line a wait).
	const int lines =
		std::max(TurnStripLines, LinesPerStrip(static_cast<int64>(sizeof(typename TTraits::TPixel)) * height));
	linesPerStrip = lines - lines % TurnTile;
}

template <class TTraits> void CRotate90Degrees<TTraits>::Fetch(int y, typename TTraits::TWriter* writer)
{
	// The target is H x W: its rows are the source's columns.
	int first = 0;
	int last = 0;
	stripOf(y, width, first, last, __FILE__, __LINE__);
	const int count = last - first;
	std::vector<unsigned char*> targets(static_cast<std::size_t>(count));
	for (int t = first; t < last; t++) {
		targets[t - first] = bytesOf(writer->GetLine(t));
	}
	// One walk over the source rows, a block of them at a time: row k gives column H - 1 - k (clockwise)
	// or k of every strip row. The block's rows and the strip's rows stay in cache while the block is
	// turned, and each strip row receives the block as one run of adjacent bytes. Clockwise, target row t
	// is source column t; counter-clockwise, column W - 1 - t, so the strip covers columns W - last ..
	// W - 1 - first.
	CPtr<typename TTraits::TReader> reader = source->template GetImageReader<typename TTraits::TReader>();
	const int firstColumn = clockwise ? first : width - last;
	// Each block's rows are taken while the block before is turned, which fetches them meanwhile.
	const unsigned char* blocks[2][RowBlock];
	auto take = [&](int top, const unsigned char** rowsOut) {
		const int rows = std::min(RowBlock, height - top);
		for (int j = 0; j < rows; j++) {
			rowsOut[j] = bytesOf(reader->GetLine(top + j));
		}
		return rows;
	};
	int rows = take(0, blocks[0]);
	for (int top = 0, b = 0; top < height; top += RowBlock, b ^= 1) {
		const int nextCount = top + RowBlock < height ? take(top + RowBlock, blocks[b ^ 1]) : 0;
		TurnRowBlock(blocks[b], rows, blocks[b ^ 1], nextCount, firstColumn, count, TTraits::Channels, clockwise,
					 targets.data(), clockwise ? height - top - rows : top);
		for (int j = 0; j < rows; j++) {
			reader->ReleaseLine(top + j);
		}
		rows = nextCount;
	}
	for (int t = first; t < last; t++) {
		writer->ReleaseLine(t);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Half turn

template <class TTraits>
CRotate180Degrees<TTraits>::CRotate180Degrees(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__)
{
	linesPerStrip = LinesPerStrip(static_cast<int64>(sizeof(typename TTraits::TPixel)) * width);
}

template <class TTraits> void CRotate180Degrees<TTraits>::Fetch(int y, typename TTraits::TWriter* writer)
{
	int first = 0;
	int last = 0;
	stripOf(y, height, first, last, __FILE__, __LINE__);
	CPtr<typename TTraits::TReader> reader = source->template GetImageReader<typename TTraits::TReader>();
	for (int t = first; t < last; t++) {
		ReversePixels(bytesOf(reader->GetLine(height - 1 - t)), width, TTraits::Channels, bytesOf(writer->GetLine(t)));
		reader->ReleaseLine(height - 1 - t);
		writer->ReleaseLine(t);
	}
}

CRotate180DegreesRLE::CRotate180DegreesRLE(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__)
{
	linesPerStrip = LinesPerStrip(LineBytes(CT_BW, width));
}

void CRotate180DegreesRLE::Fetch(int y, IRLEImageWriter* writer)
{
	int first = 0;
	int last = 0;
	stripOf(y, height, first, last, __FILE__, __LINE__);
	CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
	for (int t = first; t < last; t++) {
		const CRleStroke* in = reader->GetLine(height - 1 - t);
		const int count = RleLineLength(in);
		CRleStroke* out = writer->GetLineBuffer(t, count);
		for (int i = 0; i < count - 1; i++) {
			const CRleStroke& stroke = in[count - 2 - i];
			out[i] = MakeRleStroke(width - stroke.End, width - stroke.Start);
		}
		out[count - 1] = RleTerminator();
		reader->ReleaseLine(height - 1 - t);
		writer->CommitLine(t, out + count);
		writer->ReleaseLine(t);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Free rotation

template <class TTraits>
CRotateImpl<TTraits>::CRotateImpl(const IImage* image, const ZObj::rational& angle, bool preserveBackgroundPixels,
								  bool sharpImageBorder, const TPixel& fill)
	: CStripFetcherBase(image, __FILE__, __LINE__), preserveBackgroundPixels(preserveBackgroundPixels),
	  sharpImageBorder(sharpImageBorder), cosine(0), sine(0), originX(0), originY(0), fill(fill)
{
	// The toolset's initialisation: Q15 cosine and sine, the rotated size (both sizes checked against the
	// image size limit) and the source position of target pixel (0, 0), centres on centres.
	const CRotateImplBase init(const_cast<IImage*>(image), angle.Numerator(), angle.Denominator(),
							   preserveBackgroundPixels, sharpImageBorder);
	cosine = init.Cosine;
	sine = init.Sine;
	targetWidth = init.RotatedWidth;
	targetHeight = init.RotatedHeight;
	originX = init.OffsetX;
	originY = init.OffsetY;
	info = ResizedImageInfo(image->GetImageInfo(), targetWidth, targetHeight, false);
	linesPerStrip = LinesPerStrip(static_cast<int64>(sizeof(TPixel)) * targetWidth);
}

template <class TTraits>
void CRotateImpl<TTraits>::fetchRow(int row, TPixel* out, const TPixel** rows, typename TTraits::TReader* reader) const
{
	const int channels = TTraits::Channels;
	const unsigned char* fillBytes = bytesOf(&fill);
	const int64 limitX = static_cast<int64>(Q15One) * width;
	const int64 limitY = static_cast<int64>(Q15One) * height;
	auto sourceRow = [&](int64 y) -> const unsigned char* {
		if (rows[y] == nullptr) {
			rows[y] = reader->GetLine(static_cast<int>(y));
		}
		return bytesOf(rows[y]);
	};
	int64 X = originX + static_cast<int64>(sine) * row;
	int64 Y = originY + static_cast<int64>(cosine) * row;
	for (int x = 0; x < targetWidth; x++, X += cosine, Y -= sine) {
		unsigned char* target = bytesOf(out + x);
		// A pixel or more outside: nothing of the source reaches it.
		if (X <= -Q15One || X >= limitX || Y <= -Q15One || Y >= limitY) {
			std::copy(fillBytes, fillBytes + channels, target);
			continue;
		}
		const int64 x0 = X >> 15;
		const int64 y0 = Y >> 15;
		const int64 fx = X - x0 * Q15One;
		const int64 fy = Y - y0 * Q15One;
		const int64 weights[4] = {((Q15One - fx) * (Q15One - fy)) >> 15, (fx * (Q15One - fy)) >> 15,
								  ((Q15One - fx) * fy) >> 15, (fx * fy) >> 15};
		const bool inside = X >= 0 && Y >= 0 && x0 + 1 <= width - 1 && y0 + 1 <= height - 1;
		if (inside && !preserveBackgroundPixels) {
			// The common case: all four neighbours in the source, read straight from the two rows.
			const unsigned char* upper = sourceRow(y0) + x0 * channels;
			const unsigned char* lower = sourceRow(y0 + 1) + x0 * channels;
			for (int channel = 0; channel < channels; channel++) {
				const int64 sum = weights[0] * upper[channel] + weights[1] * upper[channel + channels] +
								  weights[2] * lower[channel] + weights[3] * lower[channel + channels];
				target[channel] = static_cast<unsigned char>((sum + 16384) >> 15);
			}
			continue;
		}
		if (!inside && sharpImageBorder) {
			std::copy(fillBytes, fillBytes + channels, target);
			continue;
		}
		// The four neighbours; those outside the source count as the fill.
		const unsigned char* neighbours[4];
		for (int i = 0; i < 4; i++) {
			const int64 nx = x0 + (i & 1);
			const int64 ny = y0 + (i >> 1);
			neighbours[i] =
				(nx >= 0 && nx < width && ny >= 0 && ny < height) ? sourceRow(ny) + nx * channels : fillBytes;
		}
		if (inside && preserveBackgroundPixels) {
			bool touchesFill = false;
			for (int i = 0; i < 4 && !touchesFill; i++) {
				touchesFill = std::equal(fillBytes, fillBytes + channels, neighbours[i]);
			}
			if (touchesFill) {
				std::copy(fillBytes, fillBytes + channels, target);
				continue;
			}
		}
		for (int channel = 0; channel < channels; channel++) {
			const int64 sum = weights[0] * neighbours[0][channel] + weights[1] * neighbours[1][channel] +
							  weights[2] * neighbours[2][channel] + weights[3] * neighbours[3][channel];
			target[channel] = static_cast<unsigned char>((sum + 16384) >> 15);
		}
	}
}

template <class TTraits> void CRotateImpl<TTraits>::Fetch(int y, typename TTraits::TWriter* writer)
{
	int first = 0;
	int last = 0;
	stripOf(y, targetHeight, first, last, __FILE__, __LINE__);
	CPtr<typename TTraits::TReader> reader = source->template GetImageReader<typename TTraits::TReader>();
	// Source rows are read on first need and kept until the strip is done.
	std::vector<const TPixel*> rows(static_cast<std::size_t>(height), nullptr);
	for (int row = first; row < last; row++) {
		fetchRow(row, writer->GetLine(row), rows.data(), reader);
		writer->ReleaseLine(row);
	}
	for (int k = 0; k < height; k++) {
		if (rows[k] != nullptr) {
			reader->ReleaseLine(k);
		}
	}
}

template class CRotate90Degrees<CGrayRotationTraits>;
template class CRotate90Degrees<CRGBRotationTraits>;
template class CRotate180Degrees<CGrayRotationTraits>;
template class CRotate180Degrees<CRGBRotationTraits>;
template class CRotateImpl<CGrayRotationTraits>;
template class CRotateImpl<CRGBRotationTraits>;

} // namespace Image

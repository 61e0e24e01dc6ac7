#include "RecLineBinarizer.h"

#include "RecLineBinarizerTools.h"

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Services/Transforms/src/TransformTools.h>
#include <Image/TransformParams.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using namespace RecLine;

namespace {

// The thin-stroke test: the line is higher than this many times the mean width of its thinner runs.
const double ThinStrokeRatio = 40.0;
const int MinimumNoiseTestHeight = 8;
const int DilationWidth = 2;

// Closes a row of inside flags: its runs, split by whether the last pixel is in one, and the terminator.
CRleStroke* emitClosedRow(const unsigned char* flags, int width, CRleStroke* out)
{
	out = width > 0 && flags[width - 1] != 0 ? CRecLineBinarizer::EmitRowRunsEndingInRun(flags, width, out)
											 : CRecLineBinarizer::EmitRowRuns(flags, width, out);
	*out++ = RleTerminator();
	return out;
}

// Flips the flags of `row` whose neighbours (left, right, above and below where present) all disagree.
void flipLonelyFlags(const unsigned char* row, const unsigned char* above, const unsigned char* below, int width,
					 unsigned char* cleaned)
{
	std::copy(row, row + width, cleaned);
	for (int x = 0; x < width; x++) {
		const unsigned char v = row[x];
		int neighbours = 0;
		int opposite = 0;
		const auto look = [&](unsigned char n) {
			neighbours++;
			opposite += n != v ? 1 : 0;
		};
		if (x > 0) {
			look(row[x - 1]);
		}
		if (x + 1 < width) {
			look(row[x + 1]);
		}
		if (above != nullptr) {
			look(above[x]);
		}
		if (below != nullptr) {
			look(below[x]);
		}
		if (neighbours > 0 && opposite == neighbours) {
			cleaned[x] = v != 0 ? 0 : 1;
		}
	}
}

void insideFlags(const unsigned char* row, const unsigned char* thresholds, int width, unsigned char* flags)
{
	for (int x = 0; x < width; x++) {
		flags[x] = row[x] <= thresholds[x] ? 1 : 0;
	}
}

// The inside flags of three consecutive rows, computed once per row as the rendering moves down: a row is
// rendered with the rows above and below it.
class CFlagRows {
public:
	CFlagRows(int width, int height) : width(static_cast<std::size_t>(width)), height(height), ready(-1)
	{
		rows.resize(3 * this->width);
	}
	// Makes rows up to `last` available; `compute` (row, flags) fills one row.
	template <class TCompute> void Advance(int last, TCompute compute)
	{
		for (last = std::min(last, height - 1); ready < last;) {
			ready++;
			compute(ready, Row(ready));
		}
	}
	unsigned char* Row(int y) { return &rows[static_cast<std::size_t>(y % 3) * width]; }

private:
	std::size_t width;
	int height;
	int ready;
	std::vector<unsigned char> rows;
};

} // namespace

CPtr<IImage> DilateBitonalImage(const IImage* image)
{
	CPtr<IImage> result = ExpandBitonalStrokes(image, DilationWidth, false);
	result = TransposeBitonalImage(result, nullptr);
	result = ExpandBitonalStrokes(result, DilationWidth, false);
	return TransposeBitonalImage(result, nullptr);
}

void CRecLineBinarizer::ExpandToSourceWidth(CThresholds& values, int scale, int sourceWidth)
{
	const int length = static_cast<int>(values.size());
	if (length == sourceWidth || length == 0) {
		return;
	}
	CThresholds expanded(static_cast<std::size_t>(sourceWidth), values.back());
	for (int i = 0; i < length; i++) {
		const int from = std::min(scale * i, sourceWidth);
		const int to = std::min(scale * (i + 1), sourceWidth);
		std::fill(expanded.begin() + from, expanded.begin() + to, values[static_cast<std::size_t>(i)]);
	}
	values.swap(expanded);
}

CRleStroke* CRecLineBinarizer::EmitRowRuns(const unsigned char* flags, int width, CRleStroke* out)
{
	// The last pixel is outside, so a run always ends at an outside pixel within the row.
	for (int x = 0;;) {
		while (x < width && flags[x] == 0) {
			x++;
		}
		if (x == width) {
			return out;
		}
		const int start = x;
		while (flags[x] != 0) {
			x++;
		}
		out = AppendRun(start, x, out);
	}
}

CRleStroke* CRecLineBinarizer::EmitRowRunsEndingInRun(const unsigned char* flags, int width, CRleStroke* out)
{
	int start = width - 1;
	while (start > 0 && flags[start - 1] != 0) {
		start--;
	}
	// Columns before the last run end outside it.
	out = EmitRowRuns(flags, start, out);
	return AppendRun(start, width, out);
}

CRleStroke* CRecLineBinarizer::EmitRowRunsWithCleanup(const CFlagRowsView& rows, CRleStroke* first, CRleStroke* out)
{
	int start = rows.Width - 1;
	while (start > 0 && rows.Row[start - 1] != 0) {
		start--;
	}
	out = EmitRowRunsWithCleanupOutside(rows, start, first, out);
	return AppendRunWithCleanup(rows, start, rows.Width, first, out);
}

CRleStroke* CRecLineBinarizer::EmitRowRunsWithCleanupOutside(const CFlagRowsView& rows, int width, CRleStroke* first,
															 CRleStroke* out)
{
	const unsigned char* row = rows.Row;
	for (int x = 0;;) {
		while (x < width && row[x] == 0) {
			x++;
		}
		if (x == width) {
			return out;
		}
		const int start = x;
		while (row[x] != 0) {
			x++;
		}
		out = AppendRunWithCleanup(rows, start, x, first, out);
	}
}

bool CRecLineBinarizer::IsGapFilledAboveAndBelow(const CFlagRowsView& rows, int gapStart, int gapEnd)
{
	return gapEnd - gapStart == 1 && rows.Above[gapStart] != 0 && rows.Below[gapStart] != 0;
}

bool CRecLineBinarizer::IsRunEmptyAboveAndBelow(const CFlagRowsView& rows, int start, int end)
{
	return end - start == 1 && rows.Above[start] == 0 && rows.Below[start] == 0;
}

CRleStroke* CRecLineBinarizer::AppendRunWithCleanup(const CFlagRowsView& rows, int start, int end, CRleStroke* first,
													CRleStroke* out)
{
	// A one-pixel gap closed from both sides joins the previous run; the gap is measured from the last run
	// written, so a dropped run does not count.
	if (out != first && IsGapFilledAboveAndBelow(rows, out[-1].End, start)) {
		out[-1].End = static_cast<ZObj::int16>(end);
		return out;
	}
	// A one-pixel run alone between its neighbours is noise.
	if (IsRunEmptyAboveAndBelow(rows, start, end)) {
		return out;
	}
	return AppendRun(start, end, out);
}

CRleStroke* CRecLineBinarizer::AppendRun(int start, int end, CRleStroke* out)
{
	*out = MakeRleStroke(start, end);
	return out + 1;
}

void CRecLineBinarizer::BuildRowThresholds(const CRleStroke* maskRuns, int maskWidth, const CThresholds& base,
										   const CThresholds& raise, unsigned char* thresholds, int width)
{
	std::copy(base.begin(), base.begin() + width, thresholds);
	for (const CRleStroke* run = maskRuns; run != nullptr && !IsRleTerminator(*run); run++) {
		const int to = std::min<int>({run->End, width, maskWidth});
		for (int x = std::max<int>(run->Start, 0); x < to; x++) {
			thresholds[x] = std::max(base[static_cast<std::size_t>(x)], raise[static_cast<std::size_t>(x)]);
		}
	}
}

void CRecLineBinarizer::CleanRowBits(const unsigned char* row, const unsigned char* other, int width,
									 unsigned char* cleaned)
{
	flipLonelyFlags(row, other, nullptr, width, cleaned);
}

void CRecLineBinarizer::RenderMaskedRow(const CFlagRowsView& rows, bool clean, unsigned char* cleaned)
{
	if (clean) {
		flipLonelyFlags(rows.Row, rows.Above, rows.Below, rows.Width, cleaned);
	} else {
		std::copy(rows.Row, rows.Row + rows.Width, cleaned);
	}
}

CRleStroke* CRecLineBinarizer::EmitMaskedRowRuns(const unsigned char* cleaned, int width, CRleStroke* out)
{
	return emitClosedRow(cleaned, width, out);
}

CPtr<IImage> CRecLineBinarizer::RenderByThresholds(const CThresholds& thresholds) const
{
	const CPtr<IImage> result = MemoryRLEImage(image->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	std::vector<unsigned char> flags(static_cast<std::size_t>(sourceWidth));
	for (int y = 0; y < sourceHeight; y++) {
		insideFlags(reader->GetLine(y), thresholds.data(), sourceWidth, flags.data());
		reader->ReleaseLine(y);
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(sourceWidth));
		writer->CommitLine(y, emitClosedRow(flags.data(), sourceWidth, line));
		writer->ReleaseLine(y);
	}
	return result;
}

CPtr<IImage> CRecLineBinarizer::RenderWithCleanup(const CThresholds& thresholds) const
{
	const CPtr<IImage> result = MemoryRLEImage(image->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	CFlagRows flags(sourceWidth, sourceHeight);
	const auto compute = [&](int y, unsigned char* row) {
		insideFlags(reader->GetLine(y), thresholds.data(), sourceWidth, row);
		reader->ReleaseLine(y);
	};
	for (int y = 0; y < sourceHeight; y++) {
		flags.Advance(y + 1, compute);
		const unsigned char* row = flags.Row(y);
		// The first row uses row 1 on both sides, the last row the row before it.
		const int ya = y == 0 ? std::min(1, sourceHeight - 1) : y - 1;
		const int yb = y == sourceHeight - 1 ? std::max(0, sourceHeight - 2) : y + 1;
		const CFlagRowsView rows{row, flags.Row(ya), flags.Row(yb), sourceWidth};
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(sourceWidth));
		CRleStroke* out = sourceWidth > 0 && row[sourceWidth - 1] != 0
							  ? EmitRowRunsWithCleanup(rows, line, line)
							  : EmitRowRunsWithCleanupOutside(rows, sourceWidth, line, line);
		*out++ = RleTerminator();
		writer->CommitLine(y, out);
		writer->ReleaseLine(y);
	}
	return result;
}

CPtr<IImage> CRecLineBinarizer::RenderWithMask(const IImage* mask, const CThresholds& base, const CThresholds& raise)
{
	const CPtr<IImage> result = MemoryRLEImage(image->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	const CPtr<IRLEImageReader> maskReader = mask->GetImageReader<IRLEImageReader>();
	const int maskHeight = mask->GetImageInfo()->GetHeight();
	const int maskWidth = mask->GetImageInfo()->GetWidth();
	// Inside flags of every row with that row's own thresholds: the base outside the mask, the larger of
	// both inside it.
	const auto compute = [&](int y, unsigned char* flags) {
		if (y < maskHeight) {
			BuildRowThresholds(maskReader->GetLine(y), maskWidth, base, raise, rowThresholds.data(), sourceWidth);
			maskReader->ReleaseLine(y);
		} else {
			BuildRowThresholds(nullptr, maskWidth, base, raise, rowThresholds.data(), sourceWidth);
		}
		insideFlags(reader->GetLine(y), rowThresholds.data(), sourceWidth, flags);
		reader->ReleaseLine(y);
	};
	CFlagRows flags(sourceWidth, sourceHeight);
	// A flag whose neighbours all disagree with it is flipped; the inner rows keep theirs under the edge
	// classifier's flag.
	const bool cleanInner = !params->GetEdgeClassifierFlag();
	std::vector<unsigned char> cleaned(static_cast<std::size_t>(sourceWidth));
	for (int y = 0; y < sourceHeight; y++) {
		flags.Advance(y + 1, compute);
		const unsigned char* row = flags.Row(y);
		if (y == 0 || y == sourceHeight - 1) {
			// The first row looks at the row below it only, the last at the row above it only.
			const unsigned char* other = sourceHeight == 1 ? nullptr : flags.Row(y == 0 ? 1 : y - 1);
			CleanRowBits(row, other, sourceWidth, cleaned.data());
		} else {
			RenderMaskedRow(CFlagRowsView{row, flags.Row(y - 1), flags.Row(y + 1), sourceWidth}, cleanInner,
							cleaned.data());
		}
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(sourceWidth));
		writer->CommitLine(y, EmitMaskedRowRuns(cleaned.data(), sourceWidth, line));
		writer->ReleaseLine(y);
	}
	return result;
}

bool CRecLineBinarizer::IsThinStrokeNoise(const IImage* bitonal)
{
	if (bitonal->GetColorType() != CT_BW) {
		Fail(L"the thin-stroke test needs a bitonal line", 477);
	}
	const int height = bitonal->GetImageInfo()->GetHeight();
	if (height < MinimumNoiseTestHeight) {
		return false;
	}
	const int limit = height / 4;
	std::vector<ZObj::int64> lengths(static_cast<std::size_t>(std::max(limit, 1)), 0);
	ZObj::int64 shortRuns = 0;
	const CPtr<IRLEImageReader> reader = bitonal->GetImageReader<IRLEImageReader>();
	for (int y = 0; y < height; y++) {
		for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
			const int length = run->End - run->Start;
			if (length < limit) {
				lengths[static_cast<std::size_t>(length)]++;
				shortRuns++;
			}
		}
		reader->ReleaseLine(y);
	}
	ZObj::int64 count = 0;
	ZObj::int64 weighted = 0;
	for (int length = 1; length < limit; length++) {
		count += lengths[static_cast<std::size_t>(length)];
		weighted += length * lengths[static_cast<std::size_t>(length)];
		if (count >= shortRuns / 2) {
			break;
		}
	}
	return static_cast<double>(count) * height > ThinStrokeRatio * static_cast<double>(weighted);
}

} // namespace Image

// Run-length block transposition, resolution changes, scaling and shear. Work runs over strokes; only
// the majority sampling of the general scaling needs per-column counts, built from difference arrays.

#include "RLEImageShared.h"
#include "RleLineWalk.h"

#include <ZObj/Rational.h>

#include <algorithm>

using namespace Image;
using namespace RleImageDetail;
using ZObj::int64;

namespace {

typedef ZObj::CFastArray<int32, 128> TIntArray;

// Writes the black pixels of per-column flags as one line; returns the position after its terminator.
template <class TIsBlack> CRleStroke* writeLineFromColumns(CRleStroke* out, int width, TIsBlack isBlack)
{
	int x = 0;
	while (x < width) {
		while (x < width && !isBlack(x)) {
			x++;
		}
		if (x >= width) {
			break;
		}
		const int start = x;
		while (x < width && isBlack(x)) {
			x++;
		}
		*out++ = MakeRleStroke(start, x);
	}
	*out++ = RleTerminator();
	return out;
}

// Adds the strokes of one line to a difference array of column counts.
inline const CRleStroke* addLineToDifferences(const CRleStroke* line, int32* differences)
{
	for (; !IsRleTerminator(*line); line++) {
		differences[line->Start]++;
		differences[line->End]--;
	}
	return line + 1;
}

} // namespace

void Image::FillTransposedColumns(const CRleStroke* lines, int16** positions, int width, int height)
{
	const CRleStroke* previous = EmptyRleLine();
	const CRleStroke* current = lines;
	for (int i = 0; i <= height; i++) {
		const CRleStroke* line = i < height ? current : EmptyRleLine();
		// Each column receives alternately the row where a vertical run starts and the row after it ends.
		const int16 row = static_cast<int16>(i);
		ForEachRleDifference(previous, line, [positions, row](int start, int end) {
			for (int column = start; column < end; column++) {
				*positions[column]++ = row;
			}
		});
		previous = line;
		if (i < height) {
			while (!IsRleTerminator(*current)) {
				current++;
			}
			current++;
		}
	}
	for (int x = 0; x < width; x++) {
		*positions[x]++ = RleTerminatorStart;
		*positions[x]++ = RleTerminatorEnd;
	}
}

CRLEImageData::TPtr CRLEImageData::Transpose(const CRLEImageData* block)
{
	ZOBJ_ASSERT(block != nullptr && block->height >= 1);
	const int w = block->width;
	const int h = block->height;
	// Vertical runs per column.
	ZObj::CFastArray<int32, 256> counts;
	counts.SetSize(w + 1);
	CountColumnRuns(block->Lines(), counts.GetPtr(), w, h);
	// one word per vertical run plus a terminator per column.
	int64 capacity = 0;
	for (int x = 0; x < w; x++) {
		capacity += counts[x] + 1;
	}
	// The transposed image, and where each of its lines starts.
	TPtr result = Create(h, w, capacity);
	ZObj::CFastArray<int16*, 256> positions;
	positions.SetSize(w);
	int16* position = reinterpret_cast<int16*>(result->Lines());
	for (int x = 0; x < w; x++) {
		positions[x] = position;
		position += 2 * (counts[x] + 1);
	}
	// The runs of every column into its line.
	FillTransposedColumns(block->Lines(), positions.GetPtr(), w, h);
	return result;
}

CRLEImageData::TPtr CRLEImageData::HalveResolution(const CRLEImageData* block)
{
	ZOBJ_ASSERT(block != nullptr);
	if (block->height == 1) {
		return TPtr();
	}
	const int newWidth = (block->width + 1) / 2;
	if (block->height > 65533 || newWidth > RleMaxWidth) {
		RaiseRleError(427, L"image too large to halve");
	}
	TPtr result = Create(newWidth, block->height / 2, block->words);
	const CLineStarts lines(block);
	CRleStroke* out = result->Lines();
	for (int j = 0; j < block->height / 2; j++) {
		out = HalveRleLinePair(lines[2 * j], lines[2 * j + 1], out);
	}
	return result;
}

CRLEImageData::TPtr CRLEImageData::DoubleResolution(const CRLEImageData* block)
{
	ZOBJ_ASSERT(block != nullptr);
	if (block->height > 16383 || 2 * block->width > RleMaxWidth) {
		RaiseRleError(449, L"image too large to double");
	}
	TPtr result = Create(2 * block->width, 2 * block->height, 2 * static_cast<int64>(block->words));
	const CRleStroke* source = block->Lines();
	CRleStroke* out = result->Lines();
	for (int y = 0; y < block->height; y++) {
		CRleStroke* written = out;
		out = DoubleRleLines(source, out, 1);
		out = CopyRleLines(written, out, 1);
		source = SkipRleLines(source, block->LinesLimit(), 1);
	}
	return result;
}

CRLEImageData::TPtr CRLEImageData::ScaleByPowerOfTwo(CRLEImageData* block, int exponent)
{
	TPtr result(block);
	for (int i = 0; i < -exponent; i++) {
		// Halving a one-line image gives null; halving null again is the null-pointer error.
		result = HalveResolution(&*result);
	}
	for (int i = 0; i < exponent; i++) {
		result = DoubleResolution(&*result);
	}
	return result;
}

void CRLEImageData::ScaleWidth(TPtr& holder, int newWidth)
{
	if (newWidth < 1) {
		RaiseRleError(685, L"width below 1");
	}
	CheckGrownSize(newWidth, holder->height);
	const int w = holder->width;
	TIntArray table;
	table.SetSize(w + 1);
	MakeScaleTable(newWidth, w, table.GetPtr(), w / 2);
	Detach(holder);
	CRleStroke* s = holder->Lines();
	CRleStroke* out = s;
	int lastEnd = -1;
	for (int y = 0; y < holder->height; s++) {
		if (IsRleTerminator(*s)) {
			*out++ = *s;
			lastEnd = -1;
			y++;
			continue;
		}
		const int start = table[s->Start];
		const int end = table[s->End];
		if (start >= end) {
			continue;
		}
		if (start <= lastEnd) {
			out[-1].End = static_cast<int16>(end);
		} else {
			*out++ = MakeRleStroke(start, end);
		}
		lastEnd = end;
	}
	holder->width = newWidth;
}

void CRLEImageData::ScaleHeight(TPtr& holder, int newHeight)
{
	if (newHeight < 1) {
		RaiseRleError(747, L"height below 1");
	}
	const int h = holder->height;
	if (newHeight == h) {
		return;
	}
	CheckGrownSize(holder->width, newHeight);
	if (newHeight < h) {
		TIntArray table;
		table.SetSize(newHeight + 1);
		MakeScaleTable(h, newHeight, table.GetPtr(), newHeight / 2);
		const int lineWords = RleLineCapacity(holder->width);
		ZObj::CFastArray<CRleStroke, 128> scratch;
		scratch.SetSize(2 * lineWords);
		Detach(holder);
		CRleStroke* read = holder->Lines();
		CRleStroke* write = holder->Lines();
		for (int r = 0; r < newHeight; r++) {
			const int count = std::max(1, table[r + 1] - table[r]);
			if (count == 1) {
				const CRleStroke* next = SkipRleLines(read, holder->LinesLimit(), 1);
				write = CopyRleLines(read, write, 1);
				read = const_cast<CRleStroke*>(next);
				continue;
			}
			const CRleStroke* folded = read;
			read = const_cast<CRleStroke*>(SkipRleLines(read, holder->LinesLimit(), 1));
			int side = 0;
			for (int k = 1; k < count; k++) {
				CRleStroke* target = scratch.GetPtr() + side * lineWords;
				UniteRleLines(folded, read, target);
				read = const_cast<CRleStroke*>(SkipRleLines(read, holder->LinesLimit(), 1));
				folded = target;
				side ^= 1;
			}
			write = CopyRleLines(folded, write, 1);
		}
		holder->height = newHeight;
		return;
	}
	TIntArray table;
	table.SetSize(h + 1);
	MakeScaleTable(newHeight, h, table.GetPtr(), h / 2);
	const int64 repeat = (static_cast<int64>(newHeight) + h - 1) / h;
	TPtr result = Create(holder->width, newHeight, repeat * holder->words);
	const CRleStroke* source = holder->Lines();
	CRleStroke* out = result->Lines();
	for (int j = 0; j < h; j++) {
		const int copies = std::max(1, table[j + 1] - table[j]);
		for (int c = 0; c < copies; c++) {
			out = CopyRleLines(source, out, 1);
		}
		source = SkipRleLines(source, holder->LinesLimit(), 1);
	}
	holder = result;
}

namespace {

// The working state of one arbitrary scaling, on the stack for one call.
class CRleImageScaler {
public:
	CRleImageScaler(CRLEImageData* source, int newWidth, int newHeight);
	CRLEImageData::TPtr Run();

private:
	CRLEImageData::TPtr source;
	int newWidth;
	int newHeight;
	int width;
	int height;
	// Per-column black counts of the current source rows (W + 1 entries when a dimension shrinks).
	TIntArray columnCounts;
	TIntArray rowTable;
	TIntArray columnTable;
	// Rows of the short and the long destination blocks, when both dimensions shrink.
	int shortBlockRows;
	int longBlockRows;
	TIntArray shortThresholds;
	TIntArray longThresholds;
	CRLEImageData::TPtr result;
	// One destination line is built here before it is copied into the result as often as it repeats.
	ZObj::CFastArray<CRleStroke, 128> line;

	void countColumns(const CRleStroke* const* lines, int count);
	CRleStroke* writeShrunkColumns(CRleStroke* out, const TIntArray& thresholds);
	CRleStroke* append(CRleStroke* out, const CRleStroke* built, int copies);
};

CRleImageScaler::CRleImageScaler(CRLEImageData* source_, int newWidth_, int newHeight_)
	: source(source_), newWidth(newWidth_), newHeight(newHeight_), width(source_->Width()), height(source_->Height()),
	  shortBlockRows(0), longBlockRows(0)
{
	// Column counts are needed only when a side shrinks; the row and column scale tables.
	if (newWidth < width || newHeight < height) {
		columnCounts.SetSize(width + 1);
	}
	const int rows = std::min(height, newHeight);
	rowTable.SetSize(rows + 1);
	MakeScaleTable(std::max(height, newHeight), rows, rowTable.GetPtr(), rows / 2);
	const int columns = std::min(width, newWidth);
	columnTable.SetSize(columns + 1);
	MakeScaleTable(std::max(width, newWidth), columns, columnTable.GetPtr(), columns / 2);
	// a destination pixel is black when at least half (rounded up) of its block is.
	if (newWidth < width) {
		shortThresholds.SetSize(newWidth);
		if (newHeight < height) {
			longThresholds.SetSize(newWidth);
			shortBlockRows = height / newHeight;
			longBlockRows = (height + newHeight - 1) / newHeight;
			for (int c = 0; c < newWidth; c++) {
				const int n = columnTable[c + 1] - columnTable[c];
				shortThresholds[c] = (n * shortBlockRows + 1) / 2;
				longThresholds[c] = (n * longBlockRows + 1) / 2;
			}
		} else {
			for (int c = 0; c < newWidth; c++) {
				shortThresholds[c] = (columnTable[c + 1] - columnTable[c] + 1) / 2;
			}
		}
	}
	line.SetSize(RleLineCapacity(std::max(width, newWidth)));
}

// Counts, per source column, how many of the lines are black there: a difference array over the strokes,
// then running sums.
void CRleImageScaler::countColumns(const CRleStroke* const* lines, int count)
{
	int32* counts = columnCounts.GetPtr();
	std::fill(counts, counts + width + 1, 0);
	for (int i = 0; i < count; i++) {
		addLineToDifferences(lines[i], counts);
	}
	int32 running = 0;
	for (int x = 0; x <= width; x++) {
		running += counts[x];
		counts[x] = running;
	}
}

// Destination columns from the per-column counts: the sum over each column block against its threshold.
// The counts become their prefix sums in place (entry x = the black pixels left of column x).
CRleStroke* CRleImageScaler::writeShrunkColumns(CRleStroke* out, const TIntArray& thresholds)
{
	int32* sums = columnCounts.GetPtr();
	int32 total = 0;
	for (int x = 0; x <= width; x++) {
		const int32 count = sums[x];
		sums[x] = total;
		total += count;
	}
	const int32* table = columnTable.GetPtr();
	const int32* limit = thresholds.GetPtr();
	return writeLineFromColumns(out, newWidth, [&](int c) { return sums[table[c + 1]] - sums[table[c]] >= limit[c]; });
}

CRleStroke* CRleImageScaler::append(CRleStroke* out, const CRleStroke* built, int copies)
{
	const int length = static_cast<int>(SkipRleLines(built, built + line.Size(), 1) - built);
	if (out + static_cast<int64>(length) * copies > result->LinesLimit()) {
		RaiseRleError(0, L"scaling overflow");
	}
	for (int c = 0; c < copies; c++) {
		out = CopyRleLines(built, out, 1);
	}
	return out;
}

CRLEImageData::TPtr CRleImageScaler::Run()
{
	// Room for the result: each source line repeated at most ceil(newHeight / height) times.
	const int64 repeat = (static_cast<int64>(newHeight) - 1 + height) / height;
	result = CRLEImageData::Create(newWidth, newHeight, repeat * source->Words());
	CRleStroke* out = result->Lines();
	const CLineStarts lines(source);
	CRleStroke* built = line.GetPtr();
	if (newHeight < height) {
		// Shrinking rows: each destination row from its block of source rows.
		for (int r = 0; r < newHeight; r++) {
			const int first = rowTable[r];
			const int k = rowTable[r + 1] - first;
			countColumns(lines.From(first), k);
			if (newWidth >= width) {
				const int32* counts = columnCounts.GetPtr();
				const int needed = (k + 1) / 2;
				writeLineFromColumns(built, width, [&](int x) { return counts[x] >= needed; });
				if (newWidth > width) {
					MapRleLines(built, built, columnTable.GetPtr(), 1);
				}
			} else {
				writeShrunkColumns(built, k == shortBlockRows ? shortThresholds : longThresholds);
			}
			out = append(out, built, 1);
		}
		return result;
	}
	// Same or more rows: each source line scaled across, then repeated for its rows.
	for (int j = 0; j < height; j++) {
		const CRleStroke* sourceLine = lines[j];
		if (newWidth < width) {
			countColumns(&sourceLine, 1);
			writeShrunkColumns(built, shortThresholds);
		} else if (newWidth == width) {
			CopyRleLines(sourceLine, built, 1);
		} else {
			MapRleLines(sourceLine, built, columnTable.GetPtr(), 1);
		}
		out = append(out, built, std::max(1, rowTable[j + 1] - rowTable[j]));
	}
	return result;
}

} // namespace

CRLEImageData::TPtr CRLEImageData::Scale(CRLEImageData* block, int newWidth, int newHeight)
{
	if (newWidth < 1 || newHeight < 1) {
		RaiseRleError(407, L"size below 1");
	}
	if (newWidth == block->width && newHeight == block->height) {
		return TPtr(block);
	}
	CheckGrownSize(newWidth, newHeight);
	CRleImageScaler scaler(block, newWidth, newHeight);
	return scaler.Run();
}

namespace {

// (value * numerator / denominator) rounded to the nearest integer, halves toward zero; exact in 64 bits.
int64 roundedShift(int64 line, int numerator, int denominator)
{
	const int64 product = line * numerator;
	const int64 magnitude = product < 0 ? -product : product;
	const int64 rounded = (2 * magnitude + denominator - 1) / (2 * static_cast<int64>(denominator));
	return product < 0 ? -rounded : rounded;
}

} // namespace

void CRLEImageData::Shear(TPtr& holder, int numerator, int denominator, int& left, ZObj::int32* shifts, int first)
{
	ZOBJ_ASSERT(denominator > 0);
	if (first < 0) {
		RaiseRleError(801, L"negative first line");
	}
	Detach(holder);
	CRLEImageData* block = holder;
	const int h = block->height;
	const CLineStarts lines(block);
	// The extent of the sheared lines.
	int64 l = 0;
	int64 r = 1;
	bool any = false;
	for (int t = 0; t < h; t++) {
		const CRleStroke* line = lines[t];
		if (IsRleTerminator(*line)) {
			continue;
		}
		const int64 e = roundedShift(static_cast<int64>(first) + t, numerator, denominator);
		const CRleStroke* lastStroke = lines[t + 1] - 2;
		const int64 start = line->Start - e;
		const int64 end = lastStroke->End - e;
		if (!any) {
			l = start;
			r = end;
			any = true;
		} else {
			l = std::min(l, start);
			r = std::max(r, end);
		}
	}
	// The result must fit the widest run-length line.
	if (r - l > RleMaxWidth) {
		RaiseRleError(824, L"sheared image wider than 32766");
	}
	// Every line moved by its shift.
	for (int t = 0; t < h; t++) {
		const int64 e = roundedShift(static_cast<int64>(first) + t, numerator, denominator);
		const int shift = static_cast<int>(-(e + l));
		if (shifts != nullptr) {
			shifts[t] = shift;
		}
		CRleStroke* line = const_cast<CRleStroke*>(lines[t]);
		CopyRleLinesShifted(line, line, shift, 1);
	}
	block->width = static_cast<int>(r - l);
	left = static_cast<int>(l);
}

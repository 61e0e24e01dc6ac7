#include "RleLines.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>

namespace PAVO4 {

namespace {

// Appends a run, joining it to the previous one when they touch or overlap. `rowStart` is where the
// current output row began, so runs of different rows never join.
inline TRleRun* emitRun(TRleRun* rowStart, TRleRun* out, int start, int end)
{
	if (start >= end) {
		return out;
	}
	if (out > rowStart && (out - 1)->End >= start) {
		if ((out - 1)->End < end) {
			(out - 1)->End = static_cast<int16_t>(end);
		}
		return out;
	}
	out->Start = static_cast<int16_t>(start);
	out->End = static_cast<int16_t>(end);
	return out + 1;
}

inline TRleRun* emitTerminator(TRleRun* out)
{
	*out = RleTerminator();
	return out + 1;
}

struct THalved {
	int operator()(int start) const { return start >> 1; }
	int End(int end) const { return (end + 1) >> 1; }
};

// One output row from two rows; `keep` says for the coverage of both rows whether a column is in the result.
template <class TKeep, class TMap>
TRleRun* mergeRows(const TRleRun* a, const TRleRun* b, TRleRun* out, TKeep keep, TMap map)
{
	TRleRun* const rowStart = out;
	RleForEachKeptRange(a, b, keep, map, [&](int start, int end) { out = emitRun(rowStart, out, start, end); });
	return emitTerminator(out);
}

} // namespace

const TRleRun* RleNextRow(const TRleRun* row)
{
	while (!IsRleTerminator(*row)) {
		row++;
	}
	return row + 1;
}

TRleRun* RleLinesUnion(const TRleRun* a, const TRleRun* b, TRleRun* out)
{
	return mergeRows(
		a, b, out, [](bool x, bool y) { return x || y; }, TRleSameColumns());
}

TRleRun* RleLinesIntersection(const TRleRun* a, const TRleRun* b, TRleRun* out)
{
	return mergeRows(
		a, b, out, [](bool x, bool y) { return x && y; }, TRleSameColumns());
}

TRleRun* RleLinesXor(const TRleRun* a, const TRleRun* b, TRleRun* out)
{
	return mergeRows(
		a, b, out, [](bool x, bool y) { return x != y; }, TRleSameColumns());
}

TRleRun* RleLinesUnionHalved(const TRleRun* a, const TRleRun* b, TRleRun* out)
{
	return mergeRows(
		a, b, out, [](bool x, bool y) { return x || y; }, THalved());
}

TRleRun* CopyRleLine(const TRleRun* rows, int count, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		do {
			*out++ = *rows;
		} while (!IsRleTerminator(*rows++));
	}
	return out;
}

TRleRun* RleLineOffset(const TRleRun* rows, int count, int offset, TRleRun* out)
{
	if (count > 0 && !IsRleTerminator(*rows)) {
		ZOBJ_ASSERT(rows->Start + offset >= 0);
	}
	for (int row = 0; row < count; row++) {
		for (; !IsRleTerminator(*rows); rows++, out++) {
			out->Start = static_cast<int16_t>(rows->Start + offset);
			out->End = static_cast<int16_t>(rows->End + offset);
		}
		*out++ = *rows++;
	}
	return out;
}

TRleRun* RleLineCropColumns(const TRleRun* rows, int count, int left, int right, int offset, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		for (; !IsRleTerminator(*rows); rows++) {
			const int start = std::max<int>(rows->Start, left);
			const int end = std::min<int>(rows->End, right);
			if (start < end) {
				out->Start = static_cast<int16_t>(start + offset);
				out->End = static_cast<int16_t>(end + offset);
				out++;
			}
		}
		rows++;
		out = emitTerminator(out);
	}
	return out;
}

TRleRun* RleLinesHalve(const TRleRun* rows, int count, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		TRleRun* const rowStart = out;
		for (; !IsRleTerminator(*rows); rows++) {
			out = emitRun(rowStart, out, rows->Start >> 1, (rows->End + 1) >> 1);
		}
		rows++;
		out = emitTerminator(out);
	}
	return out;
}

TRleRun* RleLinesDouble(const TRleRun* rows, int count, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		for (; !IsRleTerminator(*rows); rows++, out++) {
			out->Start = static_cast<int16_t>(rows->Start * 2);
			out->End = static_cast<int16_t>(rows->End * 2);
		}
		*out++ = *rows++;
	}
	return out;
}

TRleRun* RleLinesComplement(const TRleRun* rows, int count, int width, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		int white = 0;
		for (; !IsRleTerminator(*rows); rows++) {
			if (rows->Start > white) {
				out->Start = static_cast<int16_t>(white);
				out->End = rows->Start;
				out++;
			}
			white = rows->End;
		}
		if (white < width) {
			out->Start = static_cast<int16_t>(white);
			out->End = static_cast<int16_t>(width);
			out++;
		}
		rows++;
		out = emitTerminator(out);
	}
	return out;
}

TRleRun* RleLinesMirror(const TRleRun* rows, int count, int width, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		const TRleRun* end = rows;
		while (!IsRleTerminator(*end)) {
			end++;
		}
		// Reading backwards lets the output equal the input only when both are the same row; copies of
		// the runs keep that case right.
		const int n = static_cast<int>(end - rows);
		for (int i = 0, j = n - 1; i <= j; i++, j--) {
			const TRleRun left = rows[i];
			const TRleRun right = rows[j];
			out[i].Start = static_cast<int16_t>(width - right.End);
			out[i].End = static_cast<int16_t>(width - right.Start);
			out[j].Start = static_cast<int16_t>(width - left.End);
			out[j].End = static_cast<int16_t>(width - left.Start);
		}
		out += n;
		out = emitTerminator(out);
		rows = end + 1;
	}
	return out;
}

void RleLinesReverseOrder(TRleRun* begin, TRleRun* end)
{
	std::reverse(begin, end);
	// Every reversed row now leads with its terminator, its runs behind it in reverse order.
	for (TRleRun* p = begin; p < end;) {
		TRleRun* q = p + 1;
		while (q < end && !IsRleTerminator(*q)) {
			q++;
		}
		std::reverse(p, q);
		p = q;
	}
}

TRleRun* RleLinesRemoveNarrowRuns(const TRleRun* rows, int count, int maxLength, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		for (; !IsRleTerminator(*rows); rows++) {
			if (rows->End - rows->Start > maxLength) {
				*out++ = *rows;
			}
		}
		*out++ = *rows++;
	}
	return out;
}

TRleRun* RleLinesCloseGaps(const TRleRun* rows, int count, int maxGap, TRleRun* out)
{
	for (int row = 0; row < count; row++) {
		TRleRun* const rowStart = out;
		for (; !IsRleTerminator(*rows); rows++) {
			if (out > rowStart && rows->Start - (out - 1)->End <= maxGap) {
				(out - 1)->End = rows->End;
			} else {
				*out++ = *rows;
			}
		}
		*out++ = *rows++;
	}
	return out;
}

TRleRun* RleLinesSplice(const TRleRun* first, const TRleRun* second, int left, int right, TRleRun* out)
{
	TRleRun* const rowStart = out;
	const TRleRun* p = first;
	for (; !IsRleTerminator(*p) && p->Start < left; p++) {
		out = emitRun(rowStart, out, p->Start, std::min<int>(p->End, left));
	}
	for (const TRleRun* q = second; !IsRleTerminator(*q); q++) {
		out = emitRun(rowStart, out, std::max<int>(q->Start, left), std::min<int>(q->End, right));
	}
	for (p = first; !IsRleTerminator(*p); p++) {
		if (p->End > right) {
			out = emitRun(rowStart, out, std::max<int>(p->Start, right), p->End);
		}
	}
	return emitTerminator(out);
}

void RleLinesCountInColumns(const TRleRun* rows, int count, int left, int right, int& pieces, int& length)
{
	pieces = 0;
	length = 0;
	if (left == right) {
		return;
	}
	for (int row = 0; row < count; row++) {
		for (; !IsRleTerminator(*rows); rows++) {
			const int start = std::max<int>(rows->Start, left);
			const int end = std::min<int>(rows->End, right);
			if (start < end) {
				pieces++;
				length += end - start;
			}
		}
		rows++;
	}
}

int RleLinesCountBlackInColumns(const TRleRun* rows, int count, int left, int right)
{
	ZOBJ_ASSERT(count >= 0 && left <= right);
	int pieces = 0;
	int length = 0;
	RleLinesCountInColumns(rows, count, left, right, pieces, length);
	return length;
}

TRleExtent RleLinesExtent(const TRleRun* rows, int count)
{
	TRleExtent extent{count, 0, INT_MAX, 0};
	int lastNonEmpty = -1;
	for (int row = 0; row < count; row++) {
		if (!IsRleTerminator(*rows)) {
			if (extent.FirstNonEmptyRow == count) {
				extent.FirstNonEmptyRow = row;
			}
			lastNonEmpty = row;
			extent.MinStart = std::min<int>(extent.MinStart, rows->Start);
		}
		for (; !IsRleTerminator(*rows); rows++) {
			extent.MaxEnd = std::max<int>(extent.MaxEnd, rows->End);
		}
		rows++;
	}
	extent.EmptyRowsAtEnd = count - 1 - lastNonEmpty;
	if (lastNonEmpty < 0) {
		extent.EmptyRowsAtEnd = count;
	}
	return extent;
}

const TRleRun* RleFindRow(const TRleRun* begin, const TRleRun* end, int count)
{
	const TRleRun* p = begin;
	for (int row = 0; row < count; row++) {
		while (p < end && !IsRleTerminator(*p)) {
			p++;
		}
		if (p >= end) {
			return nullptr;
		}
		p++;
	}
	return p <= end ? p : nullptr;
}

int RleLinesCountCompleteRows(const void* begin, int byteLength, const TRleRun** behindLast)
{
	const TRleRun* p = static_cast<const TRleRun*>(begin);
	*behindLast = p;
	if (byteLength <= 3) {
		return 0;
	}
	const TRleRun* end = p + byteLength / 4;
	int rows = 0;
	for (; p < end; p++) {
		if (IsRleTerminator(*p)) {
			rows++;
			*behindLast = p + 1;
		}
	}
	return rows;
}

namespace {

template <class TField> void medianFilter(TRleLineProfile* records, int count, TField field)
{
	int previous = 0;
	for (int i = 0; i < count; i++) {
		const int current = field(records[i]);
		const int next = i + 1 < count ? field(records[i + 1]) : 0;
		const int median = std::max(std::min(previous, current), std::min(std::max(previous, current), next));
		previous = current;
		field(records[i]) = static_cast<uint16_t>(median);
	}
}

} // namespace

void RleLinesProfile(const TRleRun* rows, int count, int width, TRleLineProfile* records, bool smoothMargins,
					 bool zeroEnds)
{
	int shift = 0;
	if (width >= 256) {
		int ratio = width / 256;
		int log2 = 0;
		while (ratio > 1) {
			ratio >>= 1;
			log2++;
		}
		shift = 2 + 2 * log2;
	}
	for (int row = 0; row < count; row++) {
		TRleLineProfile& record = records[row];
		record = TRleLineProfile{static_cast<uint16_t>(width), static_cast<uint16_t>(width), 0, 0, 0};
		if (!IsRleTerminator(*rows)) {
			record.LeftMargin = static_cast<uint16_t>(rows->Start);
		}
		int lastEnd = -1;
		for (; !IsRleTerminator(*rows); rows++) {
			const int length = rows->End - rows->Start;
			record.RunCount++;
			record.BlackLength = static_cast<uint16_t>(record.BlackLength + length);
			record.SquaredRunLengths += static_cast<uint32_t>(length) * static_cast<uint32_t>(length);
			lastEnd = rows->End;
		}
		if (lastEnd >= 0) {
			record.RightMargin = static_cast<uint16_t>(width - lastEnd);
		}
		record.SquaredRunLengths >>= shift;
		rows++;
	}
	if (zeroEnds && count > 0) {
		records[0].LeftMargin = records[0].RightMargin = 0;
		records[count - 1].LeftMargin = records[count - 1].RightMargin = 0;
	}
	if (count > 2) {
		medianFilter(records, count, [](TRleLineProfile& r) -> uint16_t& { return r.RunCount; });
	}
	if (smoothMargins && count >= 3) {
		medianFilter(records, count, [](TRleLineProfile& r) -> uint16_t& { return r.RightMargin; });
		medianFilter(records, count, [](TRleLineProfile& r) -> uint16_t& { return r.LeftMargin; });
	}
}

void RleColumnRunCounts(const TRleRun* rows, int16_t* counts, int width, int count)
{
	// Entry `width` is the closing difference, which must come back to zero.
	int16_t* differences = counts;
	std::fill(differences, differences + width + 1, int16_t(0));
	RleForEachVerticalChange(rows, count, [differences](int from, int to, int) {
		differences[from]++;
		differences[to]--;
	});
	int running = 0;
	for (int x = 0; x <= width; x++) {
		running += differences[x];
		if (x < width) {
			differences[x] = static_cast<int16_t>(running / 2);
		}
	}
	ZOBJ_ASSERT(running == 0);
}

void RleLinesAddToHistogram(const TRleRun* rows, int count, int16_t* differences, int size, int extension)
{
	for (int row = 0; row < count; row++) {
		for (; !IsRleTerminator(*rows); rows++) {
			if (rows->Start < size) {
				differences[rows->Start]++;
			}
			const int end = rows->End + extension;
			if (end < size) {
				differences[end]--;
			}
		}
		rows++;
	}
}

void RleLinesToColumnHistogram(const TRleRun* rows, int count, int16_t* histogram, int size, int extension)
{
	std::fill(histogram, histogram + size, int16_t(0));
	RleLinesAddToHistogram(rows, count, histogram, size, extension);
	int running = 0;
	for (int x = 0; x < size; x++) {
		running += histogram[x];
		histogram[x] = static_cast<int16_t>(running);
	}
}

void BuildRoundingTable(int newSize, int oldSize, int* table, int initialError)
{
	int quotient = 0;
	int remainder = newSize;
	if (oldSize < newSize) {
		quotient = newSize / oldSize;
		remainder = newSize % oldSize;
	}
	int error = initialError;
	table[0] = 0;
	for (int i = 0; i < oldSize; i++) {
		error += remainder;
		table[i + 1] = table[i] + quotient;
		if (error >= oldSize) {
			table[i + 1]++;
			error -= oldSize;
		}
	}
}

bool RleLinesIsValid(const TRleRun* rows, int count, int width)
{
	if (width < 1 || width > RleMaxCoordinate || count < 1 || count > RleMaxCoordinate) {
		return false;
	}
	for (int row = 0; row < count; row++) {
		int previousEnd = -1;
		for (; !IsRleTerminator(*rows); rows++) {
			if (rows->Start < 0 || rows->Start >= rows->End || rows->End > width || rows->Start <= previousEnd) {
				return false;
			}
			previousEnd = rows->End;
		}
		rows++;
	}
	return true;
}

} // namespace PAVO4

#pragma once
// Run-length rows: the black runs of one image row as (start, end) pairs of signed 16-bit columns, start
// inclusive, end exclusive, ascending and separated by white, closed by the terminator pair (0x7FFF, -1).
// Rows of an image follow each other without gaps. The terminator's start compares greater than every
// coordinate, so coordinates stay at or below 32766.
//
// The operations here work on raw rows and allocate nothing: the caller gives an output area large enough
// (one word per output run plus one per row) and every writer returns the position just behind its output.

#include <algorithm>
#include <climits>
#include <cstdint>

namespace PAVO4 {

struct TRleRun {
	int16_t Start;
	int16_t End;
};
static_assert(sizeof(TRleRun) == 4, "a run is one 32-bit word");

// Row terminator; its start is above every coordinate.
const int16_t RleTerminatorStart = 0x7FFF;
const int16_t RleTerminatorEnd = -1;
// Largest width (and coordinate) a row can hold: 0x7FFF marks the row end.
const int RleMaxCoordinate = 32766;

inline bool IsRleTerminator(const TRleRun& run)
{
	return run.Start == RleTerminatorStart && run.End == RleTerminatorEnd;
}
inline TRleRun RleTerminator()
{
	return TRleRun{RleTerminatorStart, RleTerminatorEnd};
}
// The run just behind a row's terminator.
const TRleRun* RleNextRow(const TRleRun* row);

// Run ends as they are, for the walk below when no mapping is wanted.
struct TRleSameColumns {
	int operator()(int start) const { return start; }
	int End(int end) const { return end; }
};

// Walks the run boundaries of rows `a` and `b` together, left to right, and hands every maximal column range
// where `keep(inA, inB)` holds to `range(start, end)`. `map` maps run starts (`map(start)`) and ends
// (`map.End(end)`) before they are compared. One pass whatever the operation.
template <class TKeep, class TMap, class TRange>
void RleForEachKeptRange(const TRleRun* a, const TRleRun* b, TKeep keep, TMap map, TRange range)
{
	bool inA = false;
	bool inB = false;
	bool covered = false;
	int rangeStart = 0;
	for (;;) {
		const bool aDone = !inA && IsRleTerminator(*a);
		const bool bDone = !inB && IsRleTerminator(*b);
		if (aDone && bDone) {
			break;
		}
		const int pa = aDone ? INT_MAX : (inA ? map.End(a->End) : map(a->Start));
		const int pb = bDone ? INT_MAX : (inB ? map.End(b->End) : map(b->Start));
		const int x = std::min(pa, pb);
		if (pa == x) {
			a += inA ? 1 : 0;
			inA = !inA;
		}
		if (pb == x) {
			b += inB ? 1 : 0;
			inB = !inB;
		}
		const bool now = keep(inA, inB);
		if (now != covered) {
			if (now) {
				rangeStart = x;
			} else {
				range(rangeStart, x);
			}
			covered = now;
		}
	}
}

// Walks the row pairs (y - 1, y) from an empty row above the first to an empty row below the last and hands
// every column range where exactly one of the two rows is black, with the row y, to `changed(from, to, y)`.
template <class TChanged> void RleForEachVerticalChange(const TRleRun* rows, int height, TChanged changed)
{
	const TRleRun emptyRow = RleTerminator();
	const TRleRun* above = &emptyRow;
	const TRleRun* current = rows;
	for (int y = 0; y <= height; y++) {
		const TRleRun* below = y < height ? current : &emptyRow;
		RleForEachKeptRange(
			above, below, [](bool inAbove, bool inBelow) { return inAbove != inBelow; }, TRleSameColumns(),
			[&](int from, int to) { changed(from, to, y); });
		above = below;
		if (y < height) {
			current = RleNextRow(current);
		}
	}
}

// Row algebra: one output row from two rows.
TRleRun* RleLinesUnion(const TRleRun* a, const TRleRun* b, TRleRun* out);
TRleRun* RleLinesIntersection(const TRleRun* a, const TRleRun* b, TRleRun* out);
TRleRun* RleLinesXor(const TRleRun* a, const TRleRun* b, TRleRun* out);
// The union at half resolution: each run counted as (floor(start / 2), ceil(end / 2)).
TRleRun* RleLinesUnionHalved(const TRleRun* a, const TRleRun* b, TRleRun* out);

// Whole-row transformations of `count` rows; each returns the output position behind the last row.
TRleRun* CopyRleLine(const TRleRun* rows, int count, TRleRun* out);
// Adds `offset` to both ends of every run; `out` may equal `rows`. The first run of the first row must not
// move below 0.
TRleRun* RleLineOffset(const TRleRun* rows, int count, int offset, TRleRun* out);
// Keeps the parts of runs inside [left, right) and adds `offset` to the kept coordinates.
TRleRun* RleLineCropColumns(const TRleRun* rows, int count, int left, int right, int offset, TRleRun* out);
TRleRun* RleLinesHalve(const TRleRun* rows, int count, TRleRun* out);
TRleRun* RleLinesDouble(const TRleRun* rows, int count, TRleRun* out);
TRleRun* RleLinesComplement(const TRleRun* rows, int count, int width, TRleRun* out);
TRleRun* RleLinesMirror(const TRleRun* rows, int count, int width, TRleRun* out);
// Reverses the order of the rows of the run area [begin, end) in place.
void RleLinesReverseOrder(TRleRun* begin, TRleRun* end);
TRleRun* RleLinesRemoveNarrowRuns(const TRleRun* rows, int count, int maxLength, TRleRun* out);
TRleRun* RleLinesCloseGaps(const TRleRun* rows, int count, int maxGap, TRleRun* out);
// One row: `first`'s runs outside [left, right), `second`'s runs inside it, joined where they meet.
TRleRun* RleLinesSplice(const TRleRun* first, const TRleRun* second, int left, int right, TRleRun* out);

// Measurements.
void RleLinesCountInColumns(const TRleRun* rows, int count, int left, int right, int& pieces, int& length);
int RleLinesCountBlackInColumns(const TRleRun* rows, int count, int left, int right);
struct TRleExtent {
	int FirstNonEmptyRow;
	int EmptyRowsAtEnd;
	int MinStart;
	int MaxEnd;
};
TRleExtent RleLinesExtent(const TRleRun* rows, int count);
// The row behind `count` terminators inside [begin, end), or null when the range ends first.
const TRleRun* RleFindRow(const TRleRun* begin, const TRleRun* end, int count);
// Complete rows inside a byte range and the position just behind the last of them.
int RleLinesCountCompleteRows(const void* begin, int byteLength, const TRleRun** behindLast);

struct TRleLineProfile {
	uint16_t RightMargin;
	uint16_t LeftMargin;
	uint16_t RunCount;
	uint16_t BlackLength;
	uint32_t SquaredRunLengths;
};
static_assert(sizeof(TRleLineProfile) == 12, "profile records are 12 bytes");
void RleLinesProfile(const TRleRun* rows, int count, int width, TRleLineProfile* records, bool smoothMargins,
					 bool zeroEnds);
// Vertical runs per column over `count` rows; `counts` has `width` + 1 entries (the last is scratch).
void RleColumnRunCounts(const TRleRun* rows, int16_t* counts, int width, int count);
void RleLinesToColumnHistogram(const TRleRun* rows, int count, int16_t* histogram, int size, int extension);
void RleLinesAddToHistogram(const TRleRun* rows, int count, int16_t* differences, int size, int extension);
// table[x] for x in 0 .. oldSize: with initialError = oldSize / 2, round(x * newSize / oldSize), halves up.
void BuildRoundingTable(int newSize, int oldSize, int* table, int initialError);
bool RleLinesIsValid(const TRleRun* rows, int count, int width);

} // namespace PAVO4

#pragma once
// Run-length lines: the one bitonal line form of the imaging library.
//
// A line is zero or more strokes (16-bit start, 16-bit end, end exclusive) in ascending order, separated by
// at least one white pixel, closed by the terminator stroke (0x7FFF, -1). Lines of one image follow each
// other in memory without gaps. Widths and heights lie in 1..32766, so a 16-bit coordinate never wraps;
// RleCheckSize is the guard the growing operations run before they write.
//
// The line operations below are plain functions over stroke arrays: they allocate nothing and check
// nothing. Callers validate outside data with IsValidRleImage first. Every writer returns the position after
// the last terminator it wrote.

#include "ImageStructsApi.h"

#include <ZObj/Types.h>

#include <cstring>

namespace Image {

using ZObj::int16;
using ZObj::int32;
using ZObj::int64;
using ZObj::uint32;

struct CRleStroke {
	int16 Start;
	int16 End;
};
static_assert(sizeof(CRleStroke) == 4, "a stroke is one 32-bit word");
inline bool operator==(const CRleStroke& a, const CRleStroke& b)
{
	return a.Start == b.Start && a.End == b.End;
}
inline bool operator!=(const CRleStroke& a, const CRleStroke& b)
{
	return !(a == b);
}

// The terminator read as one little-endian word: start 0x7FFF in the low half, end -1 in the high half.
const int32 RleTerminatorWord = -32769;
const int16 RleTerminatorStart = 0x7FFF;
const int16 RleTerminatorEnd = -1;
// 0x7FFF closes lines and 0x7FFF - 1 would let an end collide with a start of the terminator in merges.
const int RleMaxWidth = 32766;
const int RleMaxHeight = 32766;

inline bool IsRleTerminator(const CRleStroke& stroke)
{
	return stroke.Start == RleTerminatorStart && stroke.End == RleTerminatorEnd;
}
inline CRleStroke RleTerminator()
{
	CRleStroke stroke;
	stroke.Start = RleTerminatorStart;
	stroke.End = RleTerminatorEnd;
	return stroke;
}
inline CRleStroke MakeRleStroke(int start, int end)
{
	CRleStroke stroke;
	stroke.Start = static_cast<int16>(start);
	stroke.End = static_cast<int16>(end);
	return stroke;
}
// Words one valid line of the width needs, terminator included.
inline int RleLineCapacity(int width)
{
	return (width + 3) / 2;
}
// Words `height` lines of the width need at most, in 64 bits (a full-size image needs more than 2^29 words).
inline int64 RleImageCapacity(int width, int height)
{
	return static_cast<int64>(RleLineCapacity(width)) * height;
}
// Internal error naming the limit when a width or height leaves 1..32766: a larger value would wrap the
// 16-bit coordinates of the strokes.
IMAGESTRUCTS_API void RleCheckSize(int width, int height);

// A shared read-only empty line (one terminator).
IMAGESTRUCTS_API const CRleStroke* EmptyRleLine();

IMAGESTRUCTS_API bool IsValidRleImage(const CRleStroke* lines, int width, int height);
IMAGESTRUCTS_API const CRleStroke* SkipRleLines(const CRleStroke* first, const CRleStroke* limit, int count);
IMAGESTRUCTS_API const CRleStroke* CountCompleteRleLines(const CRleStroke* first, const CRleStroke* limit, int& count);
IMAGESTRUCTS_API CRleStroke* CopyRleLines(const CRleStroke* source, CRleStroke* output, int count);
IMAGESTRUCTS_API CRleStroke* CopyRleLinesShifted(const CRleStroke* source, CRleStroke* output, int shift, int count);
IMAGESTRUCTS_API CRleStroke* ComplementRleLines(const CRleStroke* source, CRleStroke* output, int width, int count);
IMAGESTRUCTS_API CRleStroke* MirrorRleLines(const CRleStroke* source, CRleStroke* output, int width, int count);

// The per-line set operations share one signature so that block combination takes any of them.
typedef CRleStroke* (*TRleLineOperation)(const CRleStroke* a, const CRleStroke* b, CRleStroke* output);
IMAGESTRUCTS_API CRleStroke* IntersectRleLines(const CRleStroke* a, const CRleStroke* b, CRleStroke* output);
IMAGESTRUCTS_API CRleStroke* UniteRleLines(const CRleStroke* a, const CRleStroke* b, CRleStroke* output);
IMAGESTRUCTS_API CRleStroke* XorRleLines(const CRleStroke* a, const CRleStroke* b, CRleStroke* output);

IMAGESTRUCTS_API CRleStroke* CutRleLines(const CRleStroke* source, int left, int right, CRleStroke* output, int shift,
										 int count);
IMAGESTRUCTS_API CRleStroke* HalveRleLinesAnd(const CRleStroke* source, CRleStroke* output, int count);
IMAGESTRUCTS_API CRleStroke* HalveRleLinesOr(const CRleStroke* source, CRleStroke* output, int count);
IMAGESTRUCTS_API CRleStroke* HalveRleLinePair(const CRleStroke* upper, const CRleStroke* lower, CRleStroke* output);
IMAGESTRUCTS_API CRleStroke* DoubleRleLines(const CRleStroke* source, CRleStroke* output, int count);
IMAGESTRUCTS_API CRleStroke* MapRleLines(const CRleStroke* source, CRleStroke* output, const int32* table, int count);

// Packed 1-bit rows (most significant bit first, rows `alignment`-byte aligned) and run-length lines. With
// ink 1 set bits are black, with ink 0 clear bits are.
IMAGESTRUCTS_API CRleStroke* PackedBitsToRleLines(const unsigned char* rows, int width, CRleStroke* output, int ink,
												  int alignment, int rowCount);
IMAGESTRUCTS_API const CRleStroke* RleLinesToPackedBits(const CRleStroke* lines, unsigned char* rows, int width,
														int ink, int alignment, int rowCount);
// Bytes between packed rows, in 64 bits so that offsets of large images never wrap.
inline int64 PackedRowStride(int width, int alignment)
{
	const int64 unit = static_cast<int64>(8) * alignment;
	return width <= 0 ? 0 : ((width + unit - 1) / unit) * alignment;
}
// table[k] = floor((k * sourceLength + phase) / count) for k = 0..count.
IMAGESTRUCTS_API void MakeScaleTable(int sourceLength, int count, int32* table, int phase);

// Stroke filters; each may write over its own input.
IMAGESTRUCTS_API CRleStroke* RemoveThinRleStrokes(const CRleStroke* source, CRleStroke* output, int length, int count);
IMAGESTRUCTS_API CRleStroke* CloseNarrowRleGaps(const CRleStroke* source, CRleStroke* output, int length, int count);
IMAGESTRUCTS_API CRleStroke* ExtendRleStrokesRight(const CRleStroke* source, CRleStroke* output, int amount, int count);
IMAGESTRUCTS_API CRleStroke* ExtendRleStrokesRightSeparated(const CRleStroke* source, CRleStroke* output, int amount,
															int count);
IMAGESTRUCTS_API CRleStroke* ShrinkRleStrokesRight(const CRleStroke* source, CRleStroke* output, int amount, int count);
IMAGESTRUCTS_API CRleStroke* ShrinkRleStrokesRightKeeping(const CRleStroke* source, CRleStroke* output, int amount,
														  int count);
IMAGESTRUCTS_API CRleStroke* DilateRleLines(const CRleStroke* source, CRleStroke* output, int amount, int width,
											int count);
IMAGESTRUCTS_API CRleStroke* DilateRleLinesSeparated(const CRleStroke* source, CRleStroke* output, int amount,
													 int width, int count);
IMAGESTRUCTS_API CRleStroke* ErodeRleLines(const CRleStroke* source, CRleStroke* output, int amount, int count);
IMAGESTRUCTS_API CRleStroke* ErodeRleLinesKeeping(const CRleStroke* source, CRleStroke* output, int amount, int count);

// Line measurements.
struct CRleLineMeasures {
	int32 RightMargin;
	int32 LeftMargin;
	int32 StrokeCount;
	int32 BlackPixels;
};
// counts needs width + 1 entries.
IMAGESTRUCTS_API void CountColumnRuns(const CRleStroke* lines, int32* counts, int width, int count);
IMAGESTRUCTS_API const CRleStroke* GetRleLineMeasures(const CRleStroke* lines, CRleLineMeasures* records, int width,
													  int count);
IMAGESTRUCTS_API void CountStrokesInColumns(const CRleStroke* lines, int left, int right, int& pieces, int& black,
											int count);
IMAGESTRUCTS_API int CountBlackInColumns(const CRleStroke* lines, int count, int left, int right);
IMAGESTRUCTS_API const CRleStroke* GetRleLinesBounds(const CRleStroke* lines, int& top, int& bottom, int& left,
													 int& right, int count);
IMAGESTRUCTS_API void AddLinePairBoundaryCounts(const CRleStroke* line, const CRleStroke* neighbour, int& corners,
												int& diagonals, int& edges);

} // namespace Image

// Run-length line operations: validation, copying, complement, mirror, set operations, cutting, halving,
// doubling and coordinate mapping. Single forward passes without allocation.

#include "RleLineWalk.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

namespace {

const CRleStroke SharedEmptyLine[1] = {{RleTerminatorStart, RleTerminatorEnd}};
// The terminator's start is above every coordinate, so merges may treat it as plus infinity.
const int PlusInfinity = RleTerminatorStart;

inline CRleStroke* writeTerminator(CRleStroke* output)
{
	*output = RleTerminator();
	return output + 1;
}

// Appends [start, end) to the output line being built, joining it to the previous stroke when they touch.
struct CLineWriter {
	CRleStroke* Begin;
	CRleStroke* Position;

	explicit CLineWriter(CRleStroke* output) : Begin(output), Position(output) {}
	void Add(int start, int end)
	{
		if (Position != Begin && start <= Position[-1].End) {
			if (end > Position[-1].End) {
				Position[-1].End = static_cast<int16>(end);
			}
			return;
		}
		*Position++ = MakeRleStroke(start, end);
	}
	CRleStroke* Finish() { return writeTerminator(Position); }
};

// Writes `count` lines with every stroke replaced by `map(stroke)` and the terminators kept.
template <class TMap> CRleStroke* mapEachStroke(const CRleStroke* source, CRleStroke* output, int count, TMap map)
{
	for (int done = 0; done < count;) {
		const CRleStroke stroke = *source++;
		if (IsRleTerminator(stroke)) {
			*output++ = stroke;
			done++;
		} else {
			*output++ = map(stroke);
		}
	}
	return output;
}

// Writes `count` lines, each stroke as mapped by `bounds(stroke, start, end)`, dropping empty results.
template <class TBounds>
CRleStroke* mapStrokesDroppingEmpty(const CRleStroke* source, CRleStroke* output, int count, TBounds bounds)
{
	for (int y = 0; y < count; y++) {
		for (; !IsRleTerminator(*source); source++) {
			int start = 0;
			int end = 0;
			bounds(*source, start, end);
			if (start < end) {
				*output++ = MakeRleStroke(start, end);
			}
		}
		source++;
		output = writeTerminator(output);
	}
	return output;
}

} // namespace

void RleCheckSize(int width, int height)
{
	if (width < 1 || width > RleMaxWidth || height < 1 || height > RleMaxHeight) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"run-length image size outside 1..32766",
								 width > RleMaxWidth || width < 1 ? width : height);
	}
}

const CRleStroke* EmptyRleLine()
{
	return SharedEmptyLine;
}

bool IsValidRleImage(const CRleStroke* lines, int width, int height)
{
	if (static_cast<unsigned>(height) > static_cast<unsigned>(RleMaxHeight) ||
		static_cast<unsigned>(width) - 1 >= static_cast<unsigned>(RleMaxWidth)) {
		return false;
	}
	const CRleStroke* s = lines;
	for (int y = 0; y < height; y++) {
		int previousEnd = -1;
		for (; !IsRleTerminator(*s); s++) {
			if (s->Start <= previousEnd || s->End <= s->Start || s->End > width) {
				return false;
			}
			previousEnd = s->End;
		}
		s++;
	}
	return true;
}

const CRleStroke* SkipRleLines(const CRleStroke* first, const CRleStroke* limit, int count)
{
	const CRleStroke* s = first;
	for (int done = 0; done < count;) {
		if (s >= limit) {
			return nullptr;
		}
		if (IsRleTerminator(*s++)) {
			done++;
		}
	}
	return s;
}

const CRleStroke* CountCompleteRleLines(const CRleStroke* first, const CRleStroke* limit, int& count)
{
	count = 0;
	const CRleStroke* result = first;
	for (const CRleStroke* s = first; s < limit; s++) {
		if (IsRleTerminator(*s)) {
			count++;
			result = s + 1;
		}
	}
	return result;
}

CRleStroke* CopyRleLines(const CRleStroke* source, CRleStroke* output, int count)
{
	for (int done = 0; done < count;) {
		const CRleStroke stroke = *source++;
		*output++ = stroke;
		if (IsRleTerminator(stroke)) {
			done++;
		}
	}
	return output;
}

CRleStroke* CopyRleLinesShifted(const CRleStroke* source, CRleStroke* output, int shift, int count)
{
	return mapEachStroke(source, output, count, [shift](const CRleStroke& stroke) {
		return MakeRleStroke(stroke.Start + shift, stroke.End + shift);
	});
}

CRleStroke* ComplementRleLines(const CRleStroke* source, CRleStroke* output, int width, int count)
{
	for (int y = 0; y < count; y++) {
		int previous = 0;
		for (; !IsRleTerminator(*source); source++) {
			if (source->Start > previous) {
				*output++ = MakeRleStroke(previous, source->Start);
			}
			previous = source->End;
		}
		source++;
		if (previous < width) {
			*output++ = MakeRleStroke(previous, width);
		}
		output = writeTerminator(output);
	}
	return output;
}

CRleStroke* MirrorRleLines(const CRleStroke* source, CRleStroke* output, int width, int count)
{
	for (int y = 0; y < count; y++) {
		int length = 0;
		while (!IsRleTerminator(source[length])) {
			length++;
		}
		// From both ends towards the middle, reading both strokes before writing: output may be source.
		for (int i = 0, j = length - 1; i <= j; i++, j--) {
			const CRleStroke left = source[i];
			const CRleStroke right = source[j];
			output[i] = MakeRleStroke(width - right.End, width - right.Start);
			output[j] = MakeRleStroke(width - left.End, width - left.Start);
		}
		output[length] = RleTerminator();
		source += length + 1;
		output += length + 1;
	}
	return output;
}

CRleStroke* IntersectRleLines(const CRleStroke* a, const CRleStroke* b, CRleStroke* output)
{
	while (a->Start != PlusInfinity && b->Start != PlusInfinity) {
		if (a->End <= b->Start) {
			a++;
		} else if (b->End <= a->Start) {
			b++;
		} else {
			*output++ = MakeRleStroke(std::max(a->Start, b->Start), std::min(a->End, b->End));
			if (a->End < b->End) {
				a++;
			} else if (b->End < a->End) {
				b++;
			} else {
				a++;
				b++;
			}
		}
	}
	return writeTerminator(output);
}

CRleStroke* UniteRleLines(const CRleStroke* a, const CRleStroke* b, CRleStroke* output)
{
	CLineWriter writer(output);
	for (;;) {
		const CRleStroke* next;
		if (a->Start <= b->Start) {
			next = a++;
		} else {
			next = b++;
		}
		if (next->Start == PlusInfinity) {
			break;
		}
		writer.Add(next->Start, next->End);
	}
	return writer.Finish();
}

CRleStroke* XorRleLines(const CRleStroke* a, const CRleStroke* b, CRleStroke* output)
{
	CLineWriter writer(output);
	ForEachRleDifference(a, b, [&writer](int start, int end) { writer.Add(start, end); });
	return writer.Finish();
}

CRleStroke* CutRleLines(const CRleStroke* source, int left, int right, CRleStroke* output, int shift, int count)
{
	if (left == right) {
		for (int y = 0; y < count; y++) {
			output = writeTerminator(output);
		}
		return output;
	}
	return mapStrokesDroppingEmpty(source, output, count,
								   [left, right, shift](const CRleStroke& stroke, int& start, int& end) {
									   start = std::max<int>(stroke.Start, left) + shift;
									   end = std::min<int>(stroke.End, right) + shift;
								   });
}

CRleStroke* HalveRleLinesAnd(const CRleStroke* source, CRleStroke* output, int count)
{
	return mapStrokesDroppingEmpty(source, output, count, [](const CRleStroke& stroke, int& start, int& end) {
		start = (stroke.Start + 1) / 2;
		end = stroke.End / 2;
	});
}

CRleStroke* HalveRleLinesOr(const CRleStroke* source, CRleStroke* output, int count)
{
	for (int y = 0; y < count; y++) {
		CLineWriter writer(output);
		for (; !IsRleTerminator(*source); source++) {
			// Read before the write: the output may be the source, and never runs ahead of it.
			const int start = source->Start / 2;
			const int end = (source->End + 1) / 2;
			writer.Add(start, end);
		}
		source++;
		output = writer.Finish();
	}
	return output;
}

CRleStroke* HalveRleLinePair(const CRleStroke* upper, const CRleStroke* lower, CRleStroke* output)
{
	// Inside a maximal run of the union every column is black in at least one line, so every block of two
	// columns inside it has two black pixels. Only a block cut by the run's start or end has one column
	// inside; it counts when both lines are black there, that is when both start (or end) a stroke there.
	CLineWriter writer(output);
	const CRleStroke* a = upper;
	const CRleStroke* b = lower;
	for (;;) {
		const int start = std::min(a->Start, b->Start);
		if (start == PlusInfinity) {
			break;
		}
		const bool bothStart = a->Start == start && b->Start == start;
		int end = start;
		int lastEndA = -1;
		int lastEndB = -1;
		// The terminator's start is above every end, so it is never absorbed.
		for (;;) {
			if (a->Start <= end) {
				end = std::max<int>(end, a->End);
				lastEndA = a->End;
				a++;
			} else if (b->Start <= end) {
				end = std::max<int>(end, b->End);
				lastEndB = b->End;
				b++;
			} else {
				break;
			}
		}
		const bool bothEnd = lastEndA == end && lastEndB == end;
		const int halfStart = bothStart ? start / 2 : (start + 1) / 2;
		const int halfEnd = bothEnd ? (end + 1) / 2 : end / 2;
		if (halfStart < halfEnd) {
			writer.Add(halfStart, halfEnd);
		}
	}
	return writer.Finish();
}

CRleStroke* DoubleRleLines(const CRleStroke* source, CRleStroke* output, int count)
{
	for (int y = 0; y < count; y++) {
		for (; !IsRleTerminator(*source); source++) {
			*output++ = MakeRleStroke(2 * source->Start, 2 * source->End);
		}
		source++;
		output = writeTerminator(output);
	}
	return output;
}

CRleStroke* MapRleLines(const CRleStroke* source, CRleStroke* output, const int32* table, int count)
{
	return mapEachStroke(source, output, count, [table](const CRleStroke& stroke) {
		return MakeRleStroke(static_cast<int16>(table[stroke.Start]), static_cast<int16>(table[stroke.End]));
	});
}

} // namespace Image

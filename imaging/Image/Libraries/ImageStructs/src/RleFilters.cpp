// Horizontal stroke filters and line measurements. Every filter reads each line once and writes at most
// as many strokes as it reads, so output may equal source.

#include "RleLineWalk.h"

#include <algorithm>

namespace Image {

namespace {

// Builds one output line from grown strokes: a stroke whose start is at or before the open stroke's end
// is absorbed, so the output never holds touching strokes.
struct CJoiningWriter {
	CRleStroke* Position;
	bool Open;
	int Start;
	int End;

	explicit CJoiningWriter(CRleStroke* output) : Position(output), Open(false), Start(0), End(0) {}
	void Add(int start, int end)
	{
		if (Open && start <= End) {
			End = std::max(End, end);
			return;
		}
		if (Open) {
			*Position++ = MakeRleStroke(Start, End);
		}
		Open = true;
		Start = start;
		End = end;
	}
	CRleStroke* Finish()
	{
		if (Open) {
			*Position++ = MakeRleStroke(Start, End);
		}
		*Position++ = RleTerminator();
		return Position;
	}
};

// Applies `grow` (start, end, next start or -1 for the last stroke, writer) to every stroke of every line.
template <class TGrow> CRleStroke* filterLines(const CRleStroke* source, CRleStroke* output, int count, TGrow grow)
{
	for (int y = 0; y < count; y++) {
		CJoiningWriter writer(output);
		for (; !IsRleTerminator(*source); source++) {
			// Read the stroke (and its successor's start) before any write into the same memory.
			const int start = source->Start;
			const int end = source->End;
			const int next = IsRleTerminator(source[1]) ? -1 : source[1].Start;
			grow(start, end, next, writer);
		}
		source++;
		output = writer.Finish();
	}
	return output;
}

} // namespace

CRleStroke* RemoveThinRleStrokes(const CRleStroke* source, CRleStroke* output, int length, int count)
{
	return filterLines(source, output, count, [length](int s, int e, int, CJoiningWriter& w) {
		if (e - s > length) {
			w.Add(s, e);
		}
	});
}

CRleStroke* CloseNarrowRleGaps(const CRleStroke* source, CRleStroke* output, int length, int count)
{
	return filterLines(source, output, count, [length](int s, int e, int, CJoiningWriter& w) {
		if (w.Open && s - w.End <= length) {
			w.End = e;
		} else {
			w.Add(s, e);
		}
	});
}

CRleStroke* ExtendRleStrokesRight(const CRleStroke* source, CRleStroke* output, int amount, int count)
{
	return filterLines(source, output, count, [amount](int s, int e, int, CJoiningWriter& w) { w.Add(s, e + amount); });
}

CRleStroke* ExtendRleStrokesRightSeparated(const CRleStroke* source, CRleStroke* output, int amount, int count)
{
	return filterLines(source, output, count, [amount](int s, int e, int next, CJoiningWriter& w) {
		w.Add(s, next < 0 ? e + amount : std::min(e + amount, next - 1));
	});
}

CRleStroke* ShrinkRleStrokesRight(const CRleStroke* source, CRleStroke* output, int amount, int count)
{
	return filterLines(source, output, count, [amount](int s, int e, int, CJoiningWriter& w) {
		if (e - s > amount) {
			w.Add(s, e - amount);
		}
	});
}

CRleStroke* ShrinkRleStrokesRightKeeping(const CRleStroke* source, CRleStroke* output, int amount, int count)
{
	return filterLines(source, output, count,
					   [amount](int s, int e, int, CJoiningWriter& w) { w.Add(s, std::max(e - amount, s + 1)); });
}

CRleStroke* DilateRleLines(const CRleStroke* source, CRleStroke* output, int amount, int width, int count)
{
	return filterLines(source, output, count, [amount, width](int s, int e, int, CJoiningWriter& w) {
		w.Add(std::max(0, s - amount), std::min(width, e + amount));
	});
}

CRleStroke* DilateRleLinesSeparated(const CRleStroke* source, CRleStroke* output, int amount, int width, int count)
{
	for (int y = 0; y < count; y++) {
		if (IsRleTerminator(*source)) {
			*output++ = *source++;
			continue;
		}
		int start = std::max(0, source->Start - amount);
		for (;;) {
			const int e = source->End;
			const bool last = IsRleTerminator(source[1]);
			const int f = last ? 0 : source[1].Start;
			source++;
			if (last) {
				*output++ = MakeRleStroke(start, std::min(width, e + amount));
				break;
			}
			const int g = std::min(width, e + amount);
			if (g < f - amount) {
				*output++ = MakeRleStroke(start, g);
				start = f - amount;
			} else {
				// A contested gap is split at its middle; one white pixel always remains.
				const int middle = e + (f - e) / 2;
				*output++ = MakeRleStroke(start, middle);
				start = middle + 1;
			}
		}
		source++;
		*output++ = RleTerminator();
	}
	return output;
}

CRleStroke* ErodeRleLines(const CRleStroke* source, CRleStroke* output, int amount, int count)
{
	return filterLines(source, output, count, [amount](int s, int e, int, CJoiningWriter& w) {
		if (e - s > 2 * amount) {
			w.Add(s + amount, e - amount);
		}
	});
}

CRleStroke* ErodeRleLinesKeeping(const CRleStroke* source, CRleStroke* output, int amount, int count)
{
	return filterLines(source, output, count, [amount](int s, int e, int, CJoiningWriter& w) {
		if (s + amount < e - amount) {
			w.Add(s + amount, e - amount);
		} else {
			const int middle = s + (e - s) / 2;
			w.Add(middle, middle + 1);
		}
	});
}

// ---- measurements -----------------------------------------------------------------------------------

namespace {

inline const CRleStroke* nextLine(const CRleStroke* line)
{
	while (!IsRleTerminator(*line)) {
		line++;
	}
	return line + 1;
}

} // namespace

void CountColumnRuns(const CRleStroke* lines, int32* counts, int width, int count)
{
	std::fill(counts, counts + width, 0);
	const CRleStroke* previous = EmptyRleLine();
	const CRleStroke* current = lines;
	for (int i = 0; i <= count; i++) {
		const CRleStroke* line = i < count ? current : EmptyRleLine();
		ForEachRleDifference(previous, line, [counts](int a, int c) {
			counts[a]++;
			counts[c]--;
		});
		previous = line;
		if (i < count) {
			current = nextLine(current);
		}
	}
	int32 sum = 0;
	for (int x = 0; x < width; x++) {
		sum += counts[x];
		counts[x] = sum / 2;
	}
}

const CRleStroke* GetRleLineMeasures(const CRleStroke* lines, CRleLineMeasures* records, int width, int count)
{
	const CRleStroke* s = lines;
	for (int y = 0; y < count; y++) {
		CRleLineMeasures& r = records[y];
		if (IsRleTerminator(*s)) {
			r = CRleLineMeasures{width, width, 0, 0};
			s++;
			continue;
		}
		r.LeftMargin = s->Start;
		r.StrokeCount = 0;
		r.BlackPixels = 0;
		int lastEnd = 0;
		for (; !IsRleTerminator(*s); s++) {
			r.StrokeCount++;
			r.BlackPixels += s->End - s->Start;
			lastEnd = s->End;
		}
		r.RightMargin = width - lastEnd;
		s++;
	}
	if (count > 2) {
		// Smoothing compares with the neighbours' original counts, so keep the one above before overwriting.
		int above = 0;
		for (int y = 0; y < count; y++) {
			const int c = records[y].StrokeCount;
			const int below = y + 1 < count ? records[y + 1].StrokeCount : 0;
			if (c < above && c < below) {
				records[y].StrokeCount = std::min(above, below);
			} else if (c > above && c > below) {
				records[y].StrokeCount = std::max(above, below);
			}
			above = c;
		}
	}
	return s;
}

void CountStrokesInColumns(const CRleStroke* lines, int left, int right, int& pieces, int& black, int count)
{
	pieces = 0;
	black = 0;
	if (left == right || count == 0) {
		return;
	}
	const CRleStroke* s = lines;
	for (int y = 0; y < count; y++) {
		for (; !IsRleTerminator(*s); s++) {
			if (s->End > left && s->Start < right) {
				pieces++;
				black += std::min<int>(s->End, right) - std::max<int>(s->Start, left);
			}
		}
		s++;
	}
}

int CountBlackInColumns(const CRleStroke* lines, int count, int left, int right)
{
	int pieces = 0;
	int black = 0;
	CountStrokesInColumns(lines, left, right, pieces, black, count);
	return black;
}

const CRleStroke* GetRleLinesBounds(const CRleStroke* lines, int& top, int& bottom, int& left, int& right, int count)
{
	top = 0;
	bottom = 0;
	left = 0x7FFFFFFF;
	right = 0;
	if (count < 1) {
		return lines;
	}
	const CRleStroke* s = lines;
	int trailingEmpty = 0;
	bool seenBlack = false;
	for (int y = 0; y < count; y++) {
		if (IsRleTerminator(*s)) {
			if (seenBlack) {
				trailingEmpty++;
			} else {
				top++;
			}
			s++;
			continue;
		}
		seenBlack = true;
		trailingEmpty = 0;
		left = std::min<int>(left, s->Start);
		for (; !IsRleTerminator(*s); s++) {
			right = std::max<int>(right, s->End);
		}
		s++;
	}
	bottom = seenBlack ? trailingEmpty : 0;
	return s;
}

void AddLinePairBoundaryCounts(const CRleStroke* line, const CRleStroke* neighbour, int& corners, int& diagonals,
							   int& edges)
{
	ForEachRleDifference(line, neighbour, [&edges](int a, int c) { edges += c - a; });
	// Boundaries of both lines in order: kind +1 for a start, -1 for an end.
	auto boundary = [](const CRleStroke* l, int k) -> int { return k & 1 ? l[k >> 1].End : l[k >> 1].Start; };
	const int Infinity = RleTerminatorStart;
	int ip = 0;
	int iq = 0;
	while (true) {
		const int pp = boundary(line, ip);
		const int pq = boundary(neighbour, iq);
		const int x = std::min(pp, pq);
		if (x == Infinity) {
			break;
		}
		if (pp == x && pq == x) {
			// A start against an end meets diagonally twice; two starts or two ends make a straight edge.
			if ((ip & 1) != (iq & 1)) {
				diagonals += 2;
			}
			ip++;
			iq++;
		} else if (pp == x) {
			// The other line's pixel x: black when it is inside a stroke (its next boundary is an end).
			if (iq & 1) {
				diagonals++;
			} else {
				corners++;
			}
			ip++;
		} else {
			if (ip & 1) {
				diagonals++;
			} else {
				corners++;
			}
			iq++;
		}
	}
}

} // namespace Image

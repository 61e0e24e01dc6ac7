#pragma once
// Text rows inside one rectangle of the page: the black-pixel and run profiles of the rectangle's rows are
// cut into intervals around their peaks; intervals that belong together (an underline and its text, lines
// joined by ink) are merged and short ones dropped.

#include <ZREmbed/Rle/RleLines.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>
#include <ZObj/Rect.h>

namespace DAEmbed_PAVO4 {

struct TRowSegmenterRatio {
	int Numerator;
	int Denominator;
};

// Thresholds given by the caller, twelve int32 in this order.
struct TRowSegmenterParams {
	// The run-based merge refuses spans of round(res / SpanDivisor) rows or more.
	int SpanDivisor;
	// The run-based merge refuses gaps of round(res / GapDivisor) rows or more.
	int GapDivisor;
	// A rise after a value below this share of the current peak ends an interval.
	TRowSegmenterRatio ValleyRatio;
	// Rows below this share of the peak lie outside the interval.
	TRowSegmenterRatio EdgeRatio;
	// The longer of two intervals must reach this share of their joint span to merge.
	TRowSegmenterRatio LengthRatio;
	// Boundary values must reach this share of the smaller peak to merge.
	TRowSegmenterRatio BoundaryRatio;
	// The run-based merge refuses when a boundary value reaches this multiple of the gap's highest count.
	int GapPeakFactor;
	// Intervals of this many rows or fewer are dropped.
	int MinLength;
};

// Rows relative to the rectangle's top; End is exclusive.
struct TRowInterval {
	int Start;
	int End;
	int StartValue; // black pixels of row Start
	int EndValue;	// black pixels of row End - 1
	int Peak;		// highest black-pixel count inside
};

class CRowProfileSegmenter {
public:
	// Fills the profiles of `rect` (which lies within the page) from the page's row starts and cuts them
	// into intervals, replacing earlier results. Reads the resolution and the processing option 0x20 of the
	// current document-analysis parameters.
	void Segment(const PAVO4::TRleRun* const* lines, const ZObj::CRect& rect, const TRowSegmenterParams& params);
	// The same with the resolution and the option given.
	void Segment(const PAVO4::TRleRun* const* lines, const ZObj::CRect& rect, const TRowSegmenterParams& params,
				 int resolution, bool runBasedMerge);

	int IntervalCount() const { return intervals.Size(); }
	const TRowInterval& Interval(int index) const { return intervals[index]; }
	// Per row of the rectangle: black pixels and runs between its left and right edges.
	const ZObj::CFastArray<int, 100>& BlackProfile() const { return black; }
	const ZObj::CFastArray<int, 100>& RunProfile() const { return runs; }

private:
	TRowSegmenterParams params{};
	ZObj::CRect rect;
	int resolution = 0;
	bool runBasedMerge = false;
	ZObj::rational valleyRatio;
	ZObj::rational edgeRatio;
	ZObj::rational lengthRatio;
	ZObj::rational boundaryRatio;
	ZObj::CFastArray<int, 100> black;
	ZObj::CFastArray<int, 100> runs;
	ZObj::CFastArray<TRowInterval, 8> intervals;

	int FindNextInterval(int start, int rowCount);
	void MergeIntervals();
	bool ShouldMerge(const TRowInterval& a, const TRowInterval& b) const;
	bool ShouldMergeByRuns(const TRowInterval& a, const TRowInterval& b) const;
	int runSum(int from, int to) const;
};

} // namespace DAEmbed_PAVO4

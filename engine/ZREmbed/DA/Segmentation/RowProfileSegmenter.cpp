#include "RowProfileSegmenter.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

namespace {

// Rows beyond the inline room take a heap buffer of at least this many rows.
const int MinHeapRows = 200;

// round(x / y) in integer arithmetic; a zero y raises the divide-by-zero check error.
int roundedQuotient(int x, int y)
{
	if (y == 0) {
		(void)rational(x, y);
	}
	return x < 1 ? (x - y / 2) / y : (x + y / 2) / y;
}

// value >= base * ratio, exactly.
bool reachesShare(int64 value, int64 base, const rational& ratio)
{
	return value * ratio.Denominator() >= base * ratio.Numerator();
}

// floor(value * ratio) and ceil(value * ratio).
int64 floorShare(int64 value, const rational& ratio)
{
	const int64 p = value * ratio.Numerator();
	const int64 d = ratio.Denominator();
	return p >= 0 ? p / d : -((-p + d - 1) / d);
}
int64 ceilShare(int64 value, const rational& ratio)
{
	return -floorShare(-value, ratio);
}

void sizeProfile(ZObj::CFastArray<int, 100>& profile, int rows)
{
	if (rows > profile.BufferSize()) {
		profile.SetBufferSize(std::max(rows, MinHeapRows));
	}
	profile.SetSize(rows);
}

} // namespace

void CRowProfileSegmenter::Segment(const PAVO4::TRleRun* const* lines, const ZObj::CRect& area,
								   const TRowSegmenterParams& parameters, int pageResolution, bool byRuns)
{
	params = parameters;
	rect = area;
	resolution = pageResolution;
	runBasedMerge = byRuns;
	valleyRatio = rational(params.ValleyRatio.Numerator, params.ValleyRatio.Denominator);
	edgeRatio = rational(params.EdgeRatio.Numerator, params.EdgeRatio.Denominator);
	lengthRatio = rational(params.LengthRatio.Numerator, params.LengthRatio.Denominator);
	boundaryRatio = rational(params.BoundaryRatio.Numerator, params.BoundaryRatio.Denominator);
	const int rowCount = std::max(0, rect.Height());
	sizeProfile(black, rowCount);
	sizeProfile(runs, rowCount);
	intervals.DeleteAll();

	for (int y = 0; y < rowCount; y++) {
		int pieces = 0;
		int length = 0;
		PAVO4::RleLinesCountInColumns(lines[rect.top + y], 1, rect.left, rect.right, pieces, length);
		black[y] = length;
		runs[y] = pieces;
	}
	for (int start = 0; start < rowCount;) {
		start = FindNextInterval(start, rowCount);
	}
	MergeIntervals();
	for (int i = intervals.Size() - 1; i >= 0; i--) {
		if (intervals[i].End - intervals[i].Start <= params.MinLength) {
			intervals.DeleteAt(i);
		}
	}
}

int CRowProfileSegmenter::FindNextInterval(int start, int n)
{
	if (start + 1 >= n) {
		return start + 1;
	}
	const int* p = black.GetPtr();
	int peak = p[start];
	int peakRow = start;
	int previous = p[start];
	for (int i = start + 1;; i++) {
		const int d = p[i];
		const bool last = i == n - 1;
		const bool rises = previous < d;
		// Keep climbing or descending; only a rise out of a deep valley, or the last row, ends the interval.
		if (!last && (!rises || reachesShare(previous, peak, valleyRatio))) {
			if (d > peak) {
				peak = d;
				peakRow = i;
			}
			previous = d;
			continue;
		}
		const int64 edge = ceilShare(peak, edgeRatio);
		int j = std::max(start, peakRow - 1);
		while (p[j] >= edge && j > start) {
			j--;
		}
		int e = last ? n : i;
		while (e - 1 > std::min(i - 1, peakRow + 1) && p[e - 1] <= edge) {
			e--;
		}
		if (e - j > 1) {
			intervals.Add(TRowInterval{j, e, p[j], p[e - 1], peak});
			return i;
		}
		if (i + 1 >= n) {
			return i + 1;
		}
		previous = p[i];
	}
}

void CRowProfileSegmenter::MergeIntervals()
{
	int i = 0;
	while (i < intervals.Size()) {
		const bool mergePrevious = i >= 1 && ShouldMerge(intervals[i - 1], intervals[i]);
		const bool mergeNext =
			!mergePrevious && i < intervals.Size() - 1 && ShouldMerge(intervals[i], intervals[i + 1]);
		if (!mergePrevious && !mergeNext) {
			i++;
			continue;
		}
		const int into = mergePrevious ? i - 1 : i;
		TRowInterval& x = intervals[into];
		const TRowInterval& y = intervals[into + 1];
		x.Peak = std::max(x.Peak, y.Peak);
		x.End = y.End;
		x.EndValue = y.EndValue;
		intervals.DeleteAt(into + 1);
	}
}

int CRowProfileSegmenter::runSum(int from, int to) const
{
	int sum = 0;
	for (int y = from; y < to; y++) {
		sum += runs[y];
	}
	return sum;
}

bool CRowProfileSegmenter::ShouldMerge(const TRowInterval& a, const TRowInterval& b) const
{
	// Rows of the gap as busy with runs as the lines themselves: one piece of ink.
	const int64 r = runSum(a.Start, b.End);
	int m = 32767;
	if (b.Start >= a.End) {
		for (int y = a.End; y <= std::min(b.Start, runs.Size() - 1); y++) {
			m = std::min(m, runs[y]);
		}
	}
	if (r < static_cast<int64>(m) * (b.End - a.Start)) {
		return true;
	}
	// A flat interval (mean run longer than 4/5 of its height, an underline) joins its neighbour.
	for (const TRowInterval* x : {&a, &b}) {
		int64 blackSum = 0;
		for (int y = x->Start; y < x->End; y++) {
			blackSum += black[y];
		}
		const int64 runCount = runSum(x->Start, x->End);
		if (runCount > 0 && 4 * static_cast<int64>(x->End - x->Start) * runCount < 5 * blackSum) {
			return true;
		}
	}
	if (runBasedMerge) {
		return ShouldMergeByRuns(a, b);
	}
	const int longer = std::max(a.End - a.Start, b.End - b.Start);
	if (longer < floorShare(b.End - a.Start, lengthRatio)) {
		return false;
	}
	return std::max(a.EndValue, b.StartValue) >= floorShare(std::min(a.Peak, b.Peak), boundaryRatio);
}

bool CRowProfileSegmenter::ShouldMergeByRuns(const TRowInterval& a, const TRowInterval& b) const
{
	if (b.Start - a.End >= roundedQuotient(resolution, params.GapDivisor)) {
		return false;
	}
	if (b.End - a.Start >= roundedQuotient(resolution, params.SpanDivisor)) {
		return false;
	}
	if (b.Start - a.End > 1) {
		int gapPeak = 0;
		for (int y = a.End; y < b.Start; y++) {
			gapPeak = std::max(gapPeak, black[y]);
		}
		if (std::max(a.EndValue, b.StartValue) >= static_cast<int64>(gapPeak) * params.GapPeakFactor) {
			return false;
		}
	}
	const int c = b.End - a.Start;
	const int r = runSum(a.Start, b.End);
	if (roundedQuotient(r, c) < 6) {
		return true;
	}
	// Sparse rows hold fewer than half the mean run count.
	auto sparse = [&](int y) { return 2 * static_cast<int64>(c) * runs[y] < r; };
	int y = b.Start;
	while (y - 1 > a.Start && sparse(y - 1)) {
		y--;
	}
	if (y < a.End) {
		return false;
	}
	y = a.End;
	while (y < b.End && sparse(y)) {
		y++;
	}
	return y <= b.Start;
}

} // namespace DAEmbed_PAVO4

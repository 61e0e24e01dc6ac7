#include "RowSeparators.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void rowsError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Common/RowSeparators", __FILE__, __LINE__, 0);
}

bool isKnown(const ZObj::rational& height)
{
	return height.Numerator() != -height.Denominator();
}

// floor((n * den + num / 2) / num): a count of rows of height num / den in n lines, halves up.
int roundedDivide(int64 n, const ZObj::rational& height)
{
	if (height.Numerator() == 0) {
		ZObj::GenerateInternalError(0, L"ERR_DIVIDE_ZERO", L"Barcode/Common/RowSeparators", __FILE__, __LINE__, 0);
	}
	return RoundHalfUp(n * height.Denominator(), height.Numerator());
}

// (value >= height), exactly.
bool atLeast(int64 value, const ZObj::rational& height)
{
	return value * height.Denominator() >= height.Numerator();
}

int rowCount(const CSeparatorList& separators)
{
	return separators.Size() - 1;
}

int rowLength(const CSeparatorList& separators, int row)
{
	return separators[row + 1] - separators[row];
}

} // namespace

int CountLineDifference(const TRunWord* a, const TRunWord* b, int left, int right)
{
	int sum = 0;
	int pending = -1;
	// Merge the boundary lists of both lines; equal boundaries cancel.
	bool atEndA = false;
	bool atEndB = false;
	auto value = [](const TRunWord* w, bool atEnd) { return atEnd ? RunEnd(*w) : RunStart(*w); };
	auto advance = [](const TRunWord*& w, bool& atEnd) {
		if (atEnd) {
			w++;
		}
		atEnd = !atEnd;
	};
	auto emit = [&](int x) {
		if (pending < 0) {
			pending = x;
			return;
		}
		const int from = std::max(pending, left);
		const int to = std::min(x, right);
		if (from < to) {
			sum += to - from;
		}
		pending = -1;
	};
	while (*a != RleLineEnd || *b != RleLineEnd) {
		if (*b == RleLineEnd || (*a != RleLineEnd && value(a, atEndA) < value(b, atEndB))) {
			emit(value(a, atEndA));
			advance(a, atEndA);
		} else if (*a == RleLineEnd || value(b, atEndB) < value(a, atEndA)) {
			emit(value(b, atEndB));
			advance(b, atEndB);
		} else {
			advance(a, atEndA);
			advance(b, atEndB);
		}
	}
	return sum;
}

void FindRowSeparators(bool options, const CRLEImageData& image, CSeparatorList& separators, const CRect& rect,
					   bool includeEnds, const ZObj::rational& rowHeight)
{
	separators.DeleteAll();
	// Band distance.
	int m = 2;
	if (isKnown(rowHeight)) {
		m = rowHeight < ZObj::rational(8) ? 1 : 2;
	} else {
		CRLEImageHolder transposed = CRLEImageData::Transpose(image);
		int shortRuns = 0;
		int mediumRuns = 0;
		const TRunWord* word = transposed->Runs();
		for (int line = 0; line < transposed->LineCount; line++) {
			for (; *word != RleLineEnd; word++) {
				const int length = RunEnd(*word) - RunStart(*word);
				shortRuns += length <= 2;
				mediumRuns += length >= 3 && length <= 4;
			}
			word++;
		}
		m = shortRuns >= image.Width ? 1 : (mediumRuns < image.Width ? 3 : 2);
	}
	// Too short a band to compare rows m apart holds no separator.
	const int top = std::max(rect.top, 0);
	const int bottom = std::min(rect.bottom, image.LineCount);
	if (bottom - top <= m + 1) {
		return;
	}
	// Difference profiles.
	std::vector<const TRunWord*> lines(static_cast<std::size_t>(bottom - top));
	const TRunWord* word = image.Line(top);
	for (int y = top; y < bottom; y++) {
		lines[y - top] = word;
		word = SkipRleLines(word, image.Runs() + image.RunWords, 1);
	}
	const int last = bottom - m - 1;
	CHistogram band(top, last);
	CHistogram adjacent(top, last);
	for (int y = top; y <= last; y++) {
		band.Set(y, CountLineDifference(lines[y - top], lines[y + m - top], rect.left, rect.right));
		adjacent.Set(y, CountLineDifference(lines[y - top], lines[y + 1 - top], rect.left, rect.right));
	}
	CHistogram smoothed(top, last);
	adjacent.SmoothInto(smoothed, m / 2);
	smoothed.Set(last, adjacent.Get(last));
	const CRect area(rect.left, top, rect.right, bottom);
	// Separators from the profiles; with no known row height a first pass estimates it and a second pass uses it.
	if (isKnown(rowHeight)) {
		addRowSepsByOrHistogram(options, separators, area, band, smoothed, m, rowHeight, includeEnds);
		CorrectRows(separators, includeEnds, rowHeight);
		return;
	}
	addRowSepsByOrHistogram(options, separators, area, band, smoothed, m, UnknownRowHeight(), includeEnds);
	if (separators.Size() > 2) {
		const ZObj::rational estimate = EstimateRowHeight(separators);
		addRowSepsByOrHistogram(options, separators, area, band, smoothed, m, estimate, includeEnds);
		CorrectRows(separators, includeEnds, UnknownRowHeight());
	}
}

void addRowSepsByOrHistogram(bool options, CSeparatorList& separators, const CRect& rect, const CHistogram& band,
							 const CHistogram& smoothed, int distance, const ZObj::rational& rowHeight,
							 bool includeEnds)
{
	// Start afresh.
	separators.DeleteAll();
	const int first = band.Min();
	const int last = band.Max();
	const int threshold = band.Get(band.FindMaximum(first, last)) / 3;
	const int half = distance / 2;
	const bool known = isKnown(rowHeight) && rowHeight.Numerator() > 0;
	// With the ends: the top, and the strong regions start after the first weak stretch.
	int start = 0;
	if (includeEnds) {
		separators.Add(rect.top);
		start = band.FindFirstBelow(first, last, threshold);
	}
	// One separator per strong region.
	int a = band.FindFirstAbove(start, last, threshold);
	int b = band.FindFirstBelow(a, last, threshold);
	int previousEnd = first;
	while (b <= last) {
		if (known && atLeast(a - previousEnd, rowHeight) && a > previousEnd) {
			// A wide weak gap may hide boundaries of its own.
			CHistogram gap(previousEnd, a);
			for (int y = previousEnd; y < a; y++) {
				gap.Set(y, band.Get(y));
			}
			CSeparatorList found;
			addRowSepsByOrHistogram(options, found, CRect(rect.left, previousEnd, rect.right, a), gap, smoothed,
									distance, rowHeight, false);
			for (int i = 0; i < found.Size(); i++) {
				if (!separators.IsEmpty() && separators.Last() != found[i]) {
					separators.Add(found[i]);
				}
			}
		}
		if (known && atLeast(b - a, rowHeight)) {
			SplitSeparatorRegion(separators, band, rowHeight, half, a, b);
		} else {
			const int p1 = smoothed.FindMaximum(a, b + half);
			const int v = smoothed.Get(p1);
			const int p2 = smoothed.FindFirstBelow(p1, b + half, v);
			separators.Add(p1 + p2 > 0 ? (p1 + p2 + 1) / 2 : (p1 + p2) / 2);
		}
		previousEnd = b;
		a = band.FindFirstAbove(b, last, threshold);
		b = band.FindFirstBelow(a, last, threshold);
	}
	// With the ends: the bottom.
	if (includeEnds) {
		separators.Add(rect.bottom);
	}
}

void SplitSeparatorRegion(CSeparatorList& separators, const CHistogram& band, const ZObj::rational& rowHeight, int half,
						  int from, int to)
{
	// Never before the last separator found.
	if (!separators.IsEmpty()) {
		from = std::max(from, separators.Last() + 1);
	}
	// Local maxima.
	CSeparatorList candidates;
	for (int y = from; y < to; y++) {
		if (band.Get(y - 1) <= band.Get(y) && band.Get(y) >= band.Get(y + 1)) {
			candidates.Add(y);
		}
	}
	// No local maximum: the middle of the widest maximum.
	if (candidates.IsEmpty()) {
		separators.Add((band.FindMaximum(from, to) + band.FindLastMaximum(from, to)) / 2 + half);
		return;
	}
	// One candidate per expected row.
	const int n = roundedDivide(to - from, rowHeight);
	int previousIndex = -1;
	for (int round = 0; round <= n; round++) {
		int index = 0;
		if (!separators.IsEmpty()) {
			const ZObj::rational target = ZObj::rational(separators.Last() - half) + rowHeight;
			index = FindNearestPosition(candidates, target);
			if (index <= previousIndex) {
				break;
			}
		}
		previousIndex = index;
		separators.Add(candidates[index] + half);
	}
}

int FindNearestPosition(const CSeparatorList& positions, const ZObj::rational& value)
{
	if (positions.IsEmpty()) {
		rowsError(L"no positions to choose from");
	}
	int best = 0;
	int64 bestDistance = -1;
	for (int i = 0; i < positions.Size(); i++) {
		int64 d = static_cast<int64>(positions[i]) * value.Denominator() - value.Numerator();
		d = d < 0 ? -d : d;
		if (bestDistance < 0 || d < bestDistance) {
			bestDistance = d;
			best = i;
		}
	}
	return best;
}

ZObj::rational EstimateRowHeight(const CSeparatorList& separators)
{
	// Too few separators give no distances.
	if (separators.Size() < 2) {
		return ZObj::rational(0, 1);
	}
	int dmax = 0;
	for (int i = 0; i + 1 < separators.Size(); i++) {
		dmax = std::max(dmax, separators[i + 1] - separators[i]);
	}
	if (dmax == 0) {
		return ZObj::rational(0, 1);
	}
	// A triangle of half-width w around every distance that is not tiny.
	const int w = std::max(1, dmax / 10);
	CHistogram k(-w, dmax + w + 2);
	auto bump = [&k](int position, int amount) {
		if (position >= k.Min() && position <= k.Max()) {
			k.Increment(position, amount);
		}
	};
	for (int i = 0; i + 1 < separators.Size(); i++) {
		const int d = separators[i + 1] - separators[i];
		if (4 * d > dmax) {
			bump(d - w, 1);
			bump(d + 1, -2);
			bump(d + w + 2, 1);
		}
	}
	k.Accumulate(k.Min(), k.Max());
	k.Accumulate(k.Min(), k.Max());
	// The last peak and the start of its plateau.
	const int p = k.FindLastMaximum(k.Min(), k.Max());
	int s = p;
	while (s > k.Min() && k.Get(s - 1) == k.Get(p)) {
		s--;
	}
	// The mean of the distances near the peak.
	int64 sum = 0;
	int64 count = 0;
	for (int i = 0; i + 1 < separators.Size(); i++) {
		const int d = separators[i + 1] - separators[i];
		if (d >= s - w && d <= p + w) {
			sum += d;
			count++;
		}
	}
	if (count == 0) {
		return ZObj::rational(0, 1);
	}
	return ZObj::rational(sum, count);
}

ZObj::rational EstimateRowHeightRobust(const CSeparatorList& separators)
{
	const ZObj::rational first = EstimateRowHeight(separators);
	CSeparatorList copy;
	copy.AddArray(separators);
	MergeThinRows(first, copy, true);
	return EstimateRowHeight(copy);
}

void CorrectRows(CSeparatorList& separators, bool includeEnds, const ZObj::rational& rowHeight)
{
	const ZObj::rational height = isKnown(rowHeight) ? rowHeight : EstimateRowHeightRobust(separators);
	if (height.Numerator() <= 0) {
		return;
	}
	// Row lengths within a tenth of the height (at least a pixel) are good.
	ZObj::rational tolerance = height / ZObj::rational(10);
	if (tolerance < ZObj::rational(1)) {
		tolerance = ZObj::rational(1);
	}
	auto examined = [&](int row) { return includeEnds || (row != 0 && row != rowCount(separators) - 1); };
	auto bad = [&](int row) {
		ZObj::rational difference = ZObj::rational(rowLength(separators, row)) - height;
		if (difference < ZObj::rational(0)) {
			difference = -difference;
		}
		return difference > tolerance;
	};
	// Stretches of bad rows are re-divided when their total fits a whole number of rows.
	for (int row = 0; row < rowCount(separators); row++) {
		if (!examined(row) || !bad(row)) {
			continue;
		}
		const int opening = row;
		int closing = row + 1;
		while (closing < rowCount(separators) && examined(closing) && bad(closing)) {
			closing++;
		}
		const int total = separators[closing] - separators[opening];
		const int k = roundedDivide(total, height);
		ZObj::rational misfit = ZObj::rational(total) - ZObj::rational(k) * height;
		if (misfit < ZObj::rational(0)) {
			misfit = -misfit;
		}
		if (k >= 1 && misfit <= ZObj::rational(k) * tolerance) {
			const int base = separators[opening];
			separators.DeleteAt(opening + 1, closing - opening - 1);
			for (int j = 1; j < k; j++) {
				const ZObj::rational offset = ZObj::rational(j) * height;
				separators.InsertAt(opening + j, base + RoundHalfUp(offset.Numerator(), offset.Denominator()));
			}
			row = opening + k - 1;
		} else {
			row = closing - 1;
		}
	}
	// Rows under half the height join the neighbour that makes the better row.
	MergeThinRows(height, separators, includeEnds);
}

void MergeThinRows(const ZObj::rational& rowHeight, CSeparatorList& separators, bool includeEnds)
{
	const int64 numerator = rowHeight.Numerator();
	const int64 denominator = rowHeight.Denominator();
	auto misfit = [&](int64 length) {
		const int64 d = length * denominator - numerator;
		return d < 0 ? -d : d;
	};
	for (int row = rowCount(separators) - 1; row >= 0; row--) {
		if (row >= rowCount(separators)) {
			continue;
		}
		if (!includeEnds && (row == 0 || row == rowCount(separators) - 1)) {
			continue;
		}
		const int64 d = rowLength(separators, row);
		if (2 * d * denominator > numerator || rowCount(separators) < 2) {
			continue;
		}
		const int64 withPrevious = row > 0 ? rowLength(separators, row - 1) + d : INT_MAX;
		const int64 withNext = row + 1 < rowCount(separators) ? d + rowLength(separators, row + 1) : INT_MAX;
		if (misfit(withPrevious) < misfit(withNext)) {
			separators.DeleteAt(row);
		} else {
			separators.DeleteAt(row + 1);
		}
	}
}

} // namespace Barcodes_PAVO4

#include "Pdf417Model.h"

#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// A gap between separators votes for the typical column width over this half-width.
const int GapVoteRadius = 5;
// Columns narrower than the typical width by more than this lose a separator; wider by more than this
// (and wider than MinSplitGap) get one more.
const int GapTolerance = 5;
const int MinSplitGap = 9;
// A separator searched inside a too wide column stays this far from its ends.
const int SplitMargin = 5;
// The column profile's rise is weighted down to 4/5 at the window's ends.
const int TaperNumerator = 1;
const int TaperDenominator = 5;
// Peak search windows around a row boundary: mostly into the row whose boundary moves.
const int PeakNear = 2;
const int PeakFar = 5;
// A row added at an open end of the search gets a third of a row more room.
const ZObj::rational ExtraRowShare(1, 3);
// The narrow reading keeps the central half of a band of at least this many lines.
const int MinNarrowLines = 3;

int roundRational(const ZObj::rational& value)
{
	return RoundHalfUp(value.Numerator(), value.Denominator());
}

} // namespace

CBarcodePDF417::CBarcodePDF417(const CRLEImageHolder& image, const CRect& imageRect, const CRect& dataRect,
							   const ZObj::rational& codewordWidth)
	: Image(image), ImageRect(imageRect), DataRect(dataRect), CodewordWidth(codewordWidth)
{}

CBarcodePDF417::~CBarcodePDF417()
{
	deleteRows(Rows, 0, Rows.Size());
}

void CBarcodePDF417::deleteRows(CRowArray& rows, int first, int count)
{
	for (int i = first; i < first + count; i++) {
		delete rows[i];
	}
	rows.DeleteAt(first, count);
}

const CRLEImageData& CBarcodePDF417::transposed()
{
	if (transposedImage.IsNull()) {
		transposedImage = CRLEImageData::Transpose(*Image);
	}
	return *transposedImage;
}

bool CBarcodePDF417::FindGeometry()
{
	return FindSeparators() && FindRows(-1, -1) >= 0;
}

bool CBarcodePDF417::FindSeparators()
{
	const ZObj::rational& w = CodewordWidth;
	if (w <= ZObj::rational(0)) {
		return false;
	}
	Separators.DeleteAll();
	Separators.Add(DataRect.left);
	// Each window starts half a code word after the previous separator and is one code word wide.
	const int half = RoundHalfUp(w.Numerator(), 2 * static_cast<int64>(w.Denominator()));
	const int whole = roundRational(w);
	int x = DataRect.left + half;
	while (ZObj::rational(x) + w < ZObj::rational(DataRect.right)) {
		const int s = FindSeparator(x, x + whole);
		Separators.Add(s);
		// A separator never moves the search back: the walk always ends.
		x = std::max(s + half, x + 1);
	}
	Separators.Add(DataRect.right);
	CorrectSeparators();
	SeparatorCount = Separators.Size();
	return Separators.Size() > 3;
}

int CBarcodePDF417::FindSeparator(int from, int to)
{
	const CRLEImageData& columns = transposed();
	// 1. Black pixels per column inside the data rectangle's lines.
	CHistogram profile(from, to);
	const int first = std::max(from, 0), last = std::min(to, columns.LineCount - 1);
	if (first <= last) {
		CHistogram inside(first, last);
		Barcode2D::CountBlackInCell(columns, DataRect.top, DataRect.bottom, inside);
		for (int x = first; x <= last; x++) {
			profile.Set(x, inside.Get(x));
		}
	}
	// 2-3. The profile's rise, weighted towards the window's centre.
	CHistogram rise(from, to);
	for (int x = from + 1; x < to; x++) {
		rise.Set(x, profile.Get(x + 1) - profile.Get(x - 1));
	}
	TaperHistogram(rise, TaperNumerator, TaperDenominator);
	// 4. A tenth of the profile's span, rounded.
	const int max = profile.Get(profile.FindMaximum(from, to));
	const int min = profile.Get(profile.FindMinimum(from, to));
	const int span = max - min;
	const int t = span > 0 ? (span + 5) / 10 : (span - 5) / 10;
	// 5-7. From the last nearly white column before the steepest rise to the first nearly full one.
	const int p = rise.FindMaximum(from, to);
	const int a = profile.FindLastBelow(from, p, min + t);
	return profile.FindFirstAbove(a, to, max - t);
}

void CBarcodePDF417::TaperHistogram(CHistogram& histogram, int a, int b)
{
	ZOBJ_ASSERT(0 <= a && a <= b && b > 0);
	const int n = histogram.Max() - histogram.Min() + 1;
	for (int i = 0; i < n / 2; i++) {
		// factor = 1 - (a/b)(1 - 2i/n) = (b*n - a*(n - 2i)) / (b*n), exactly.
		const int64 numerator = static_cast<int64>(b) * n - static_cast<int64>(a) * (n - 2 * i);
		const int64 denominator = static_cast<int64>(b) * n;
		for (int position : {histogram.Min() + i, histogram.Max() - i}) {
			const int64 value = histogram.Get(position) * numerator;
			histogram.Set(position, value >= 0 ? RoundHalfUp(value, denominator) : -RoundHalfUp(-value, denominator));
		}
	}
}

void CBarcodePDF417::CorrectSeparators()
{
	// 1-3. The typical column width: the peak of a triangular vote of every gap.
	int largest = 0;
	for (int i = 1; i < Separators.Size(); i++) {
		largest = std::max(largest, Separators[i] - Separators[i - 1]);
	}
	CHistogram votes(0, Separators.Size() < 2 ? GapVoteRadius - 1 : largest + GapVoteRadius);
	for (int i = 1; i < Separators.Size(); i++) {
		const int g = Separators[i] - Separators[i - 1];
		for (int d = GapVoteRadius; d >= -GapVoteRadius && g + d >= 0; d--) {
			if (g + d <= votes.Max()) {
				votes.Increment(g + d, GapVoteRadius - std::abs(d));
			}
		}
	}
	const int m = votes.FindMaximum(votes.Min(), votes.Max());
	// 4. From the right end to the left.
	int i = Separators.Size();
	while (i > 1) {
		const int g = Separators[i - 1] - Separators[i - 2];
		if (g < m - GapTolerance) {
			Separators.DeleteAt(i - 2);
			// The separator removed was the left one of the gap; the index now names the merged gap's right end.
			i--;
			continue;
		}
		if (g <= std::max(MinSplitGap, m + GapTolerance)) {
			i--;
			continue;
		}
		const int from = Separators[i - 2] + SplitMargin, to = Separators[i - 1] - SplitMargin;
		const int s = from <= to ? FindSeparator(from, to) : to + 1;
		if (s < from || s > to) {
			// Nothing inside the wide column: keep it rather than split it where no bar begins.
			i--;
			continue;
		}
		Separators.InsertAt(i - 1, s);
	}
}

int CBarcodePDF417::FindRows(int begin, int end)
{
	ZOBJ_ASSERT(!Separators.IsEmpty());
	ZOBJ_ASSERT(begin >= -1 && begin < Rows.Size() && end >= -1 && end < Rows.Size());
	const CRect rect = GetRowsSearchRect(begin, end);
	CSeparatorList lines;
	FindRowSeparators(true, *Image, lines, rect, true, AverageRowHeight);
	if (begin < 0 && end < 0 && lines.Size() < 3) {
		return -1;
	}
	CRowArray rows;
	BuildRows(lines, rows);
	AdjustRowBands(rows);
	PlaceSymbols(rows);
	const int count = rows.Size();
	ReplaceRows(begin, end, rows);
	return count;
}

CRect CBarcodePDF417::GetRowsSearchRect(int begin, int end) const
{
	if (begin < 0 && end < 0) {
		return DataRect;
	}
	ZOBJ_ASSERT(AverageRowHeight > ZObj::rational(0));
	const ZObj::rational& h = AverageRowHeight;
	CRect rect(DataRect.left, 0, DataRect.right, Image->LineCount);
	if (begin >= 0) {
		rect.top = Rows[begin]->Top;
	} else {
		const CBarcodePDF417Row& row = *Rows[end];
		const int n = std::max(row.RowNumber, 0);
		rect.top = std::max(0, roundRational(ZObj::rational(row.Bottom) - (ZObj::rational(n + 1) + ExtraRowShare) * h));
	}
	if (end >= 0) {
		rect.bottom = Rows[end]->Bottom;
	} else if (RowCount >= 0) {
		const CBarcodePDF417Row& row = *Rows[begin];
		const int n = std::max(row.RowNumber, 0);
		rect.bottom = std::min(Image->LineCount, roundRational(ZObj::rational(row.Top) +
															   (ZObj::rational(RowCount - n) + ExtraRowShare) * h));
	}
	return rect;
}

void CBarcodePDF417::BuildRows(const CSeparatorList& lines, CRowArray& out) const
{
	for (int i = 1; i < lines.Size(); i++) {
		ZOBJ_ASSERT(lines[i - 1] <= lines[i]);
	}
	deleteRows(out, 0, out.Size());
	const int symbols = std::max(Separators.Size() - 1, 0);
	for (int i = 1; i < lines.Size(); i++) {
		out.Add(new CBarcodePDF417Row(lines[i - 1], lines[i], symbols));
	}
}

void CBarcodePDF417::AdjustRowBands(CRowArray& rows)
{
	for (int i = 0; i < rows.Size(); i++) {
		CBarcodePDF417Row& row = *rows[i];
		if (i > 0) {
			row.InnerTop = std::max(row.Top, AdjustRowBoundary(rows[i - 1]->Top, row.Top, row.Bottom, true));
		}
		if (i + 1 < rows.Size()) {
			row.InnerBottom = std::min(row.Bottom, AdjustRowBoundary(row.Top, row.Bottom, rows[i + 1]->Bottom, false));
		}
		if (row.InnerBottom <= row.InnerTop) {
			row.InnerTop = row.Top;
			row.InnerBottom = row.Bottom;
		}
	}
}

int CBarcodePDF417::AdjustRowBoundary(int a, int b, int c, bool isTop)
{
	if (!(a < b && b < c)) {
		return b;
	}
	CHistogram ends(a, c);
	CHistogram starts(a, c);
	CountRunEdges(a, c, ends, starts);
	const int back = isTop ? PeakNear : PeakFar;
	const int forward = isTop ? PeakFar : PeakNear;
	const int r1 = FindNearestPeak(ends, b, back, forward);
	const int r2 = FindNearestPeak(starts, b, back, forward);
	return (r1 + r2) / 2;
}

void CBarcodePDF417::CountRunEdges(int a, int c, CHistogram& ends, CHistogram& starts)
{
	const CRLEImageData& columns = transposed();
	const int first = std::max(ImageRect.left, 0);
	const int last = std::min(ImageRect.right, columns.LineCount) - 1;
	if (first > last) {
		return;
	}
	auto clip = [&](const CHistogram& h, int position) { return std::min(std::max(position, h.Min()), h.Max()); };
	const TRunWord* line = columns.Line(first);
	const TRunWord* area = columns.Runs() + columns.RunWords;
	for (int x = first; x <= last; x++) {
		const TRunWord* word = line;
		while (*word != RleLineEnd && RunEnd(*word) <= a) {
			word++;
		}
		if (*word != RleLineEnd && RunStart(*word) <= c) {
			const int start = RunStart(*word), end = RunEnd(*word);
			const TRunWord next = word[1];
			if (start > a && end > c) {
				// The run enters the window and leaves it below: a bar starts here.
				starts.Increment(clip(starts, start));
			} else if (start <= a && end <= c && (next == RleLineEnd || RunStart(next) > c)) {
				// The run comes from above and is the window's only one: a bar ends here.
				ends.Increment(clip(ends, end));
			}
		}
		line = SkipRleLines(line, area, 1);
	}
}

int CBarcodePDF417::FindNearestPeak(const CHistogram& h, int b, int back, int forward)
{
	auto climb = [&](int step, int limit) {
		int peak = b;
		for (int p = b + step; step > 0 ? p <= limit : p >= limit; p += step) {
			if (h.Get(p) < h.Get(p - step)) {
				break;
			}
			if (h.Get(p) > h.Get(peak)) {
				peak = p;
			}
		}
		return peak;
	};
	const int forwardPeak = climb(1, std::min(h.Max(), b + forward));
	const int backwardPeak = climb(-1, std::max(h.Min(), b - back));
	const int here = h.Get(b);
	if (here < h.Get(backwardPeak)) {
		if (here < h.Get(forwardPeak)) {
			const int toForward = forwardPeak - b, toBackward = b - backwardPeak;
			if (toForward != toBackward) {
				return toForward < toBackward ? forwardPeak : backwardPeak;
			}
			return h.Get(backwardPeak) > h.Get(forwardPeak) ? backwardPeak : forwardPeak;
		}
		return backwardPeak;
	}
	return h.Get(forwardPeak) > here ? forwardPeak : b;
}

void CBarcodePDF417::PlaceSymbols(CRowArray& rows) const
{
	const int width = DataRect.right - DataRect.left;
	for (CBarcodePDF417Row* row : rows) {
		const int n = row->Symbols.Size();
		ZOBJ_ASSERT(n > 0);
		// 1. The central half of the band, or the whole band when that leaves fewer than three lines.
		const int h = row->InnerBottom - row->InnerTop;
		const int q = h / 4;
		const int r = std::max(h - 2 * q, MinNarrowLines);
		const int shrink = q - (1 - h + 2 * q + r) / 2;
		for (int j = 0; j < n && j + 1 < Separators.Size(); j++) {
			const int x0 = Separators[j], x1 = Separators[j + 1];
			// 2-3. The codeword's column over the whole band, and over its central part.
			CPdf417Rect full{x0, row->InnerTop, x1, row->InnerBottom};
			CPdf417Rect narrow = full;
			if (shrink >= 1) {
				narrow = CPdf417Rect{x0, row->InnerTop + shrink, std::max(x1, x0),
									 std::max(row->InnerBottom - shrink, row->InnerTop + shrink)};
			}
			// 4-5. Each edge moved to a bar starting near it; a reading whose rectangle moved drops its old samples.
			SnapReadingEdges(width, Pdf417SymbolModules * n, full);
			SnapReadingEdges(width, Pdf417SymbolModules * n, narrow);
			CBarcodePDF417Symbol& symbol = row->Symbols[j];
			for (int k = 0; k < 2; k++) {
				CPDF417SymbolVariantsSet& reading = k == 0 ? symbol.Full : symbol.Narrow;
				const CPdf417Rect& rect = k == 0 ? full : narrow;
				if (reading.Rect.Left != rect.Left || reading.Rect.Top != rect.Top ||
					reading.Rect.Right != rect.Right || reading.Rect.Bottom != rect.Bottom) {
					reading.Rect = rect;
					for (CBarcodeSymbolVariants& sampled : reading.SampledVariants) {
						sampled.Variants.DeleteAll();
					}
				}
			}
		}
	}
}

void CBarcodePDF417::SnapReadingEdges(int width, int modules, CPdf417Rect& rect) const
{
	ZOBJ_ASSERT(rect.Bottom <= Image->LineCount && modules > 0);
	const int t = RoundHalfUp(3 * static_cast<int64>(width), 2 * static_cast<int64>(modules));
	int left = -1, right = -1;
	const TRunWord* area = Image->Runs() + Image->RunWords;
	const TRunWord* line = rect.Top < rect.Bottom ? Image->Line(std::max(rect.Top, 0)) : nullptr;
	for (int y = std::max(rect.Top, 0); y < rect.Bottom; y++) {
		const TRunWord* word = line;
		while (*word != RleLineEnd && RunEnd(*word) <= rect.Left) {
			word++;
		}
		if (*word != RleLineEnd && RunStart(*word) > rect.Left - t && RunStart(*word) < rect.Left + t) {
			left = left < 0 ? RunStart(*word) : std::min(left, RunStart(*word));
		}
		while (*word != RleLineEnd && RunEnd(*word) <= rect.Right) {
			word++;
		}
		if (*word != RleLineEnd && RunStart(*word) > rect.Right - t && RunStart(*word) < rect.Right + t) {
			right = std::max(right, RunStart(*word));
		}
		line = SkipRleLines(line, area, 1);
	}
	if (left >= 0) {
		rect.Left = left;
	}
	if (right >= 0) {
		rect.Right = right;
	}
}

void CBarcodePDF417::ReplaceRows(int begin, int end, CRowArray& rows)
{
	const int first = begin < 0 ? 0 : begin;
	const int last = end < 0 ? Rows.Size() - 1 : end;
	ZOBJ_ASSERT(first <= Rows.Size() && last < Rows.Size());
	if (last >= first) {
		deleteRows(Rows, first, last - first + 1);
	}
	for (int i = 0; i < rows.Size(); i++) {
		Rows.InsertAt(first + i, rows[i]);
	}
	rows.DeleteAll();
}

} // namespace Barcodes_PAVO4

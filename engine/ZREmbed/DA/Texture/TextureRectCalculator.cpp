#include "TextureRectCalculator.h"

#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <vector>

namespace DAEmbed_PAVO4 {

namespace {

void AddAt(CDAHistogram& histogram, int position, int value)
{
	histogram.Counter(std::max(histogram.First(), std::min(histogram.Last(), position))) += value;
}

// Counts per row of `rows` (rows of a rectangle `length` long, first row at `first`): the runs of at most
// RunLimit pixels before the first run that reaches the rectangle's far end.
template <class TRows> void AddShortRuns(CDAHistogram& histogram, const TRows& rowAt, int first, int count, int length)
{
	for (int k = 0; k < count; k++) {
		int shortRuns = 0;
		for (const TRleRun* run = rowAt(k); !PAVO4::IsRleTerminator(*run); run++) {
			if (run->End >= length) {
				break;
			}
			if (run->End - run->Start <= CTextureRunRectCalculator::RunLimit) {
				shortRuns++;
			}
		}
		if (shortRuns != 0) {
			const int at = first + k;
			AddAt(histogram, at - 1, shortRuns);
			AddAt(histogram, at, shortRuns);
			AddAt(histogram, at + 1, -shortRuns);
			AddAt(histogram, at + 2, -shortRuns);
		}
	}
}

} // namespace

CTextureRectCalculator::CTextureRectCalculator(const ZObj::CRect& rect, bool objectMode, int cellSize)
	: HistX(rect.left, rect.right), HistY(rect.top, rect.bottom), Rect(rect), ObjectMode(objectMode), CellSize(cellSize)
{}

void CTextureRectCalculator::AddFootprint(CDAHistogram& histogram, int from, int to)
{
	const int length = to - from;
	AddAt(histogram, from - length, 1);
	AddAt(histogram, from, 1);
	AddAt(histogram, to, -1);
	AddAt(histogram, to + length, -1);
}

void TrimRange(const CDAHistogram& h, int reach, int gap, bool objectMode, int& lo, int& hi)
{
	const int first = h.First();
	const int last = h.Last();
	lo = first;
	hi = last;
	const long long total = h.SumInRange(first, last);
	if (total <= 7) {
		return;
	}
	const int limitLo = first + reach;
	const int limitHi = last - reach;
	const long long eighth = total / 8;
	const int threshold =
		objectMode ? 0 : static_cast<int>(total / std::max<long long>(1, static_cast<long long>(last - first) * 6));

	// Lower end: sparse stretches before a wide enough empty gap are cut while they hold under an eighth.
	const int firstFilled = h.FindFirstAbove(first, limitLo, threshold);
	if (firstFilled >= limitLo) {
		lo = firstFilled;
	} else {
		int candidate = firstFilled;
		long long sum = 0;
		for (int m = firstFilled; m < limitLo;) {
			const int empty = h.FindFirstBelow(m, limitLo, threshold + 1);
			const int filled = h.FindFirstAbove(empty, limitLo, threshold);
			sum += h.SumInRange(m, filled);
			if (sum >= eighth) {
				break;
			}
			if (filled - empty >= gap) {
				candidate = filled;
			}
			m = filled;
		}
		lo = candidate;
	}

	// Upper end, the same from the other side.
	const int lastFilled = h.FindLastAbove(limitHi, last, threshold);
	if (lastFilled <= limitHi) {
		hi = lastFilled;
	} else {
		int candidate = lastFilled;
		long long sum = 0;
		for (int o = lastFilled;;) {
			const int empty = h.FindLastBelow(limitHi, o, threshold + 1);
			const int filled = h.FindLastAbove(limitHi, empty, threshold);
			sum += h.SumInRange(filled, lastFilled);
			if (sum >= eighth) {
				break;
			}
			if (empty - filled >= gap) {
				candidate = filled;
			}
			o = filled;
			if (filled <= limitHi) {
				break;
			}
		}
		hi = candidate;
	}

	const int pulledLo = h.FindFirstAbove(lo, hi, threshold);
	hi = h.FindLastAbove(pulledLo, hi, threshold);
	lo = pulledLo;
	ZOBJ_ASSERT(lo < hi);
}

ZObj::CRect CTextureRectCalculator::CalculateRect()
{
	HistX.Accumulate(HistX.First(), HistX.Last());
	HistY.Accumulate(HistY.First(), HistY.Last());
	int left = 0, right = 0, top = 0, bottom = 0;
	TrimRange(HistX, CellSize, CellSize / 8, ObjectMode, left, right);
	ZOBJ_ASSERT(left < right);
	TrimRange(HistY, CellSize, CellSize / 8, ObjectMode, top, bottom);
	ZOBJ_ASSERT(top < bottom);
	return ZObj::CRect(left, top, right, bottom);
}

void CTextureRunRectCalculator::Fill(const CRleRowsView& page)
{
	const int left = std::max<int>(Rect.left, 0);
	const int right = std::min<int>(Rect.right, page.Width());
	const int top = std::max<int>(Rect.top, 0);
	const int bottom = std::min<int>(Rect.bottom, page.Height());
	if (left >= right || top >= bottom) {
		return;
	}
	// The rectangle's rows clipped to its columns, shifted to start at column 0.
	std::vector<TRleRun> clipped(static_cast<size_t>(bottom - top) * ((right - left + 3) / 2 + 1));
	TRleRun* out = clipped.data();
	for (int y = top; y < bottom; y++) {
		out = PAVO4::RleLineCropColumns(page.Row(y), 1, left, right, -left, out);
	}
	const PAVO4::CRleImage restricted = PAVO4::CRleImage::FromRows(clipped.data(), bottom - top, right - left);
	ZObj::CArray<const TRleRun*> rows;
	PAVO4::CollectRleLineStarts(restricted, rows);
	AddShortRuns(
		HistY, [&](int k) { return rows[k]; }, top, bottom - top, right - left);

	// Columns are the rows of the transposed copy.
	const PAVO4::CRleImage columns = restricted.Transpose();
	ZObj::CArray<const TRleRun*> columnRows;
	PAVO4::CollectRleLineStarts(columns, columnRows);
	AddShortRuns(
		HistX, [&](int k) { return columnRows[k]; }, left, right - left, bottom - top);
}

CTextureObjectRectCalculator::CTextureObjectRectCalculator(const CTextureArea& area, int cellSize)
	: CTextureRectCalculator(area.Rect, true, cellSize)
{
	SpeckMaxPixels = area.SpeckPixels;
	SpeckMaxSize = area.SpeckSize;
}

void CTextureObjectRectCalculator::ProcessObjects(CSimpleConnAreaList& areas)
{
	for (const CSimpleConnArea* area : areas) {
		if (IsSpeck(*area)) {
			AddFootprint(HistX, area->left, area->right);
			AddFootprint(HistY, area->top, area->bottom);
		}
	}
	CConnectedObjectsDestructor::ProcessObjects(areas);
}

} // namespace DAEmbed_PAVO4

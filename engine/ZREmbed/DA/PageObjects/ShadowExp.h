#pragma once
// Shadow expansion of texture cells: a cell grows by swallowing the neighbours that touch one of its sides
// and lie in the band that side projects outward, when together they cover enough of the side and do not
// stick out too far beyond it. Cells of one array first grow among themselves with a strict share; then
// they may swallow cells of a weaker array with a lenient share; both repeat until nothing changes.
//
// The cell type provides `Rect` (a ZObj::CRect), the counters `SpeckCount`, `TinyRuns`, `TinyRunsClosed`,
// `Gain2` and `Gain4`, a default constructor giving an empty cell, and a destructor that frees whatever
// the cell owns. Arrays hold owning pointers and are kept sorted by top, then left.

#include <ZObj/Array.h>
#include <ZObj/Exceptions.h>
#include <ZObj/Rect.h>

#include <algorithm>
#include <cstdint>

namespace DAEmbed_PAVO4 {

class CShadowExpander {
public:
	CShadowExpander() : SelfShareNum(3), SelfShareDen(5), CrossShareNum(1), CrossShareDen(3) {}

	// Grows the cells of `grown`, consuming cells of `weaker`. On return `grown` holds the grown cells
	// (sorted); `weaker` holds the cells that were not swallowed, which the caller deletes.
	template <class TCell> void Expand(ZObj::CArray<TCell*>& grown, ZObj::CArray<TCell*>& weaker) const;
	// Merges cells of `cells` among themselves until a whole pass merges nothing.
	template <class TCell> void GrowWithin(ZObj::CArray<TCell*>& cells) const;
	// Lets the first cell of `grown` that can swallow cells of `weaker` do so; false when none can.
	template <class TCell> bool AbsorbFromWeaker(ZObj::CArray<TCell*>& grown, ZObj::CArray<TCell*>& weaker) const;

	// Share used when cells of the grown array merge among themselves.
	int32_t SelfShareNum;
	int32_t SelfShareDen;
	// Share used when a grown cell swallows cells of the weaker array.
	int32_t CrossShareNum;
	int32_t CrossShareDen;
};

namespace ShadowExpDetail {

enum TSide { S_Left, S_Right, S_Top, S_Bottom };

// Cells taken out of an array; deleted with the list unless handed on.
template <class TCell> class COwnedCells {
public:
	COwnedCells() {}
	COwnedCells(const COwnedCells&) = delete;
	COwnedCells& operator=(const COwnedCells&) = delete;
	~COwnedCells() { DeleteAll(); }
	void DeleteAll()
	{
		for (TCell* cell : Cells) {
			delete cell;
		}
		Cells.DeleteAll();
	}
	ZObj::CArray<TCell*> Cells;
};

inline bool PositionLess(const ZObj::CRect& a, const ZObj::CRect& b)
{
	return a.top != b.top ? a.top < b.top : a.left < b.left;
}

inline bool IsEmptyOrInside(const ZObj::CRect& inner, const ZObj::CRect& outer)
{
	const bool empty = inner.right <= inner.left || inner.bottom <= inner.top;
	return empty || (inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
					 inner.bottom <= outer.bottom);
}

template <class TCell> void SortCells(ZObj::CArray<TCell*>& cells)
{
	std::stable_sort(cells.begin(), cells.end(),
					 [](const TCell* a, const TCell* b) { return PositionLess(a->Rect, b->Rect); });
}

// Inserts after every cell whose (top, left) is at most the new cell's.
template <class TCell> void InsertSorted(ZObj::CArray<TCell*>& cells, TCell* cell)
{
	TCell** at = std::upper_bound(cells.begin(), cells.end(), cell,
								  [](const TCell* a, const TCell* b) { return PositionLess(a->Rect, b->Rect); });
	cells.InsertAt(static_cast<int>(at - cells.begin()), cell);
}

// Collects the cells of `source` touching side `side` of `x` and overlapping it along the side; on success
// (enough of the side covered, not too much beyond it) moves them into `out`.
template <class TCell>
bool CollectSide(const ZObj::CRect& x, TSide side, ZObj::CArray<TCell*>& source, int32_t num, int32_t den,
				 COwnedCells<TCell>& out)
{
	const bool across = side == S_Left || side == S_Right;
	const int64_t length = across ? x.Height() : x.Width();
	int64_t overlapSum = 0;
	int64_t extentSum = 0;
	ZObj::CArray<int> collected;
	for (int j = 0; j < source.Size(); j++) {
		const ZObj::CRect& y = source[j]->Rect;
		bool touching = false;
		switch (side) {
		case S_Left:
			touching = y.right == x.left;
			break;
		case S_Right:
			touching = y.left == x.right;
			break;
		case S_Top:
			touching = y.bottom == x.top;
			break;
		default:
			touching = y.top == x.bottom;
			break;
		}
		if (!touching) {
			continue;
		}
		const int overlap = across ? std::min(y.bottom, x.bottom) - std::max(y.top, x.top)
								   : std::min(y.right, x.right) - std::max(y.left, x.left);
		if (overlap < 1) {
			continue;
		}
		overlapSum += overlap;
		extentSum += across ? y.Height() : y.Width();
		collected.Add(j);
	}
	if (collected.IsEmpty() || overlapSum * den < num * length || length * den < num * extentSum) {
		return false;
	}
	for (int k = collected.Size() - 1; k >= 0; k--) {
		out.Cells.Add(source[collected[k]]);
		source.DeleteAt(collected[k]);
	}
	return true;
}

// A new cell over `x` and the collected cells: the union of the rectangles, the sums of the counters.
template <class TCell> TCell* MergeCells(const TCell& x, const ZObj::CArray<TCell*>& collected)
{
	TCell* merged = new TCell;
	merged->Rect = x.Rect;
	merged->SpeckCount = x.SpeckCount;
	merged->TinyRuns = x.TinyRuns;
	merged->TinyRunsClosed = x.TinyRunsClosed;
	merged->Gain2 = x.Gain2;
	merged->Gain4 = x.Gain4;
	for (const TCell* cell : collected) {
		ZObj::CRect& r = merged->Rect;
		r.left = std::min(r.left, cell->Rect.left);
		r.top = std::min(r.top, cell->Rect.top);
		r.right = std::max(r.right, cell->Rect.right);
		r.bottom = std::max(r.bottom, cell->Rect.bottom);
		merged->SpeckCount += cell->SpeckCount;
		merged->TinyRuns += cell->TinyRuns;
		merged->TinyRunsClosed += cell->TinyRunsClosed;
		merged->Gain2 += cell->Gain2;
		merged->Gain4 += cell->Gain4;
	}
	return merged;
}

// Deletes, for every cell, the later cells starting above its bottom that are empty or lie inside it.
template <class TCell> void RemoveCoveredCells(ZObj::CArray<TCell*>& cells)
{
	for (int i = 0; i < cells.Size(); i++) {
		for (int j = i + 1; j < cells.Size() && cells[j]->Rect.top <= cells[i]->Rect.bottom;) {
			if (IsEmptyOrInside(cells[j]->Rect, cells[i]->Rect)) {
				delete cells[j];
				cells.DeleteAt(j);
			} else {
				j++;
			}
		}
	}
}

template <class TCell> void RemoveCoveredSources(const ZObj::CArray<TCell*>& cells, ZObj::CArray<TCell*>& weaker)
{
	for (const TCell* x : cells) {
		for (int j = 0; j < weaker.Size() && weaker[j]->Rect.top <= x->Rect.bottom;) {
			if (IsEmptyOrInside(weaker[j]->Rect, x->Rect)) {
				delete weaker[j];
				weaker.DeleteAt(j);
			} else {
				j++;
			}
		}
	}
}

// Collects along the two sides of one direction (left then right, or top then bottom).
template <class TCell>
bool CollectDirection(const ZObj::CRect& x, bool horizontal, ZObj::CArray<TCell*>& source, int32_t num, int32_t den,
					  COwnedCells<TCell>& out)
{
	return CollectSide(x, horizontal ? S_Left : S_Top, source, num, den, out) ||
		   CollectSide(x, horizontal ? S_Right : S_Bottom, source, num, den, out);
}

// Merges cells[i] with cells of the same array in one direction.
template <class TCell> bool MergeWithin(ZObj::CArray<TCell*>& cells, int i, bool horizontal, int32_t num, int32_t den)
{
	COwnedCells<TCell> x;
	x.Cells.Add(cells[i]);
	cells.DeleteAt(i);
	COwnedCells<TCell> collected;
	if (!CollectDirection(x.Cells[0]->Rect, horizontal, cells, num, den, collected)) {
		cells.InsertAt(i, x.Cells[0]);
		x.Cells.DeleteAll();
		return false;
	}
	TCell* merged = MergeCells(*x.Cells[0], collected.Cells);
	x.DeleteAll();
	collected.DeleteAll();
	InsertSorted(cells, merged);
	return true;
}

// Lets cells[i] swallow cells of the weaker array in one direction.
template <class TCell>
bool AbsorbInDirection(ZObj::CArray<TCell*>& cells, int i, ZObj::CArray<TCell*>& weaker, bool horizontal, int32_t num,
					   int32_t den)
{
	COwnedCells<TCell> collected;
	if (!CollectDirection(cells[i]->Rect, horizontal, weaker, num, den, collected)) {
		return false;
	}
	TCell* merged = MergeCells(*cells[i], collected.Cells);
	delete cells[i];
	cells.DeleteAt(i);
	collected.DeleteAll();
	InsertSorted(cells, merged);
	return true;
}

} // namespace ShadowExpDetail

template <class TCell> void CShadowExpander::Expand(ZObj::CArray<TCell*>& grown, ZObj::CArray<TCell*>& weaker) const
{
	using namespace ShadowExpDetail;
	SortCells(grown);
	SortCells(weaker);
	for (;;) {
		GrowWithin(grown);
		RemoveCoveredSources(grown, weaker);
		if (!AbsorbFromWeaker(grown, weaker)) {
			return;
		}
		RemoveCoveredCells(grown);
	}
}

template <class TCell> void CShadowExpander::GrowWithin(ZObj::CArray<TCell*>& cells) const
{
	using namespace ShadowExpDetail;
	// Restarts from the first cell after every merge.
	for (bool merged = true; merged;) {
		merged = false;
		for (int i = 0; i < cells.Size() && !merged; i++) {
			const bool wide = cells[i]->Rect.Width() >= cells[i]->Rect.Height();
			merged = MergeWithin(cells, i, wide, SelfShareNum, SelfShareDen) ||
					 MergeWithin(cells, i, !wide, SelfShareNum, SelfShareDen);
			if (merged) {
				RemoveCoveredCells(cells);
			}
		}
	}
}

template <class TCell>
bool CShadowExpander::AbsorbFromWeaker(ZObj::CArray<TCell*>& grown, ZObj::CArray<TCell*>& weaker) const
{
	using namespace ShadowExpDetail;
	for (int i = 0; i < grown.Size(); i++) {
		const bool wide = grown[i]->Rect.Width() >= grown[i]->Rect.Height();
		if (AbsorbInDirection(grown, i, weaker, wide, CrossShareNum, CrossShareDen) ||
			AbsorbInDirection(grown, i, weaker, !wide, CrossShareNum, CrossShareDen)) {
			return true;
		}
	}
	return false;
}

} // namespace DAEmbed_PAVO4

namespace DAEmbed_PAVO4 {

class CTextureCellArray;

// The expansion over the texture search's cell arrays.
void ExpandTextureCells(const CShadowExpander& expander, CTextureCellArray& grown, CTextureCellArray& weaker);

} // namespace DAEmbed_PAVO4

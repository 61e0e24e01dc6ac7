// Connected components (4-connectivity) and holes of a region: one union-find pass over the strokes of
// consecutive bands, without pixel images.

#include "RegionBuild.h"

#include <algorithm>

namespace Rgn {

namespace {

// Working arrays up to this many stroke entries live inside the extraction object.
const int InlineStrokeEntries = 1024;

// The empty row above the first band: the entries of band 0 link against it.
const CStroke EmptyRowTerminator = TerminatorStroke();

// One entry per stroke of a band, then one for the band's terminator (whose component is not read).
struct CComponentEntry {
	const CStroke* Stroke;
	int Component;
};

// Provisional components, numbered in creation order. A root is its own parent; the creation number of
// a root decides the output order.
class CComponentForest {
public:
	ZObj::CFastArray<int, 64> Parents;

	int Create()
	{
		const int id = Parents.Size();
		Parents.Add(id);
		return id;
	}
	int Count() const { return Parents.Size(); }
	int* Links() { return Parents.GetPtr(); }
};

int FindComponentRoot(CComponentForest& forest, int component)
{
	int* parents = forest.Links();
	int root = component;
	while (parents[root] != root) {
		root = parents[root];
	}
	// Pointing the walked chain at its root keeps later searches short.
	while (parents[component] != root) {
		const int next = parents[component];
		parents[component] = root;
		component = next;
	}
	return root;
}

// Fills the entries of the current band from the previous band's entries. A stroke takes the root of the
// leftmost previous stroke it shares a column with; the roots of further such strokes are attached below
// it. Returns whether two components merged.
bool LinkLineComponents(const CStroke* current, const CComponentEntry* previous, CComponentEntry* entries,
						CComponentForest& forest)
{
	bool merged = false;
	const CComponentEntry* p = previous;
	const CStroke* s = current;
	for (; !IsTerminator(*s); s++, entries++) {
		while (!IsTerminator(*p->Stroke) && p->Stroke->End < s->Start) {
			p++;
		}
		int root = -1;
		// The terminator's start is the largest column, so it ends the scan. Strokes that only touch
		// (end == start) are not connected; the scan may pass them.
		for (const CComponentEntry* q = p; q->Stroke->Start < s->End; q++) {
			if (q->Stroke->End <= s->Start) {
				continue;
			}
			const int other = FindComponentRoot(forest, q->Component);
			if (root < 0) {
				root = other;
			} else if (other != root) {
				forest.Links()[other] = root;
				merged = true;
			}
		}
		entries->Stroke = s;
		entries->Component = root >= 0 ? root : forest.Create();
	}
	entries->Stroke = s;
	entries->Component = -1;
	return merged;
}

// After a merge the band's entries point at roots again, so the next band finds them in one step.
void CompressLineComponents(CComponentEntry* entries, CComponentForest& forest)
{
	for (; !IsTerminator(*entries->Stroke); entries++) {
		entries->Component = FindComponentRoot(forest, entries->Component);
	}
}

} // namespace

void CRegion::GetConnectivityComponents(ZObj::CArray<CRegion>& output) const
{
	// A region without strokes has no components.
	output.DeleteAll();
	if (strokes.IsEmpty()) {
		RaiseRegionError(ErrNoStrokes, L"region without strokes");
	}
	// entry 0 is the empty row above the first band; band k's entries follow band k - 1's.
	ZObj::CFastArray<CComponentEntry, InlineStrokeEntries> entries;
	entries.SetSize(strokes.Size() + 1);
	CComponentEntry* working = entries.GetPtr();
	working[0].Stroke = &EmptyRowTerminator;
	working[0].Component = -1;
	CComponentForest forest;
	const int bandCount = index.Size() - 1;
	const CComponentEntry* previous = working;
	for (int k = 0; k < bandCount; k++) {
		CComponentEntry* band = working + 1 + index[k].FirstStroke;
		if (LinkLineComponents(pattern(k), previous, band, forest) && !isBandEmpty(k)) {
			CompressLineComponents(band, forest);
		}
		previous = band;
	}
	// roots in creation order.
	const int componentCount = forest.Count();
	ZObj::CFastArray<int, 64> slot;
	slot.SetSize(componentCount);
	int rootCount = 0;
	for (int c = 0; c < componentCount; c++) {
		slot[c] = FindComponentRoot(forest, c) == c ? rootCount++ : -1;
	}
	// every stroke's rectangle goes to its root's list.
	ZObj::CArray<ZObj::CArray<ZObj::CRect>> rects;
	rects.SetSize(rootCount);
	for (int k = 0; k < bandCount; k++) {
		const CComponentEntry* entry = working + 1 + index[k].FirstStroke;
		for (; !IsTerminator(*entry->Stroke); entry++) {
			const int root = FindComponentRoot(forest, entry->Component);
			rects[slot[root]].Add(
				ZObj::CRect(entry->Stroke->Start, index[k].Row, entry->Stroke->End, index[k + 1].Row));
		}
	}
	// A component's rectangles arrive band by band, left to right, and never overlap, so its
	// region is built directly (the same canonical result as the rectangle sweep, without sorting).
	output.SetBufferSize(rootCount);
	for (int r = 0; r < rootCount; r++) {
		CRegionBuilder builder;
		const ZObj::CRect* list = rects[r].GetPtr();
		const int count = rects[r].Size();
		if (count == 0 || list[0].top != MinRow) {
			builder.AddEmptyBand(MinRow);
		}
		int32 previousBottom = MinRow;
		for (int i = 0; i < count;) {
			const int32 top = list[i].top;
			const int32 bottom = list[i].bottom;
			if (top > previousBottom && i > 0) {
				builder.AddEmptyBand(previousBottom);
			}
			const int position = builder.Reserve(0);
			int n = 0;
			for (; i < count && list[i].top == top; i++, n++) {
				builder.Strokes.Add(MakeStroke(list[i].left, list[i].right));
			}
			builder.Strokes.Add(TerminatorStroke());
			builder.Commit(top, position, n + 1);
			previousBottom = bottom;
		}
		if (count > 0 && previousBottom != MaxRow) {
			builder.AddEmptyBand(previousBottom);
		}
		builder.Finish();
		CRegion& component = output.Append();
		component.takeArrays(builder.Index, builder.Strokes);
	}
}
void CRegion::GetHoles(ZObj::CArray<CRegion>& holes) const
{
	// the background inside the bounding box.
	const ZObj::CRect bounds = GetBoundingBox();
	CRegion frame;
	frame.SetToRect(bounds);
	const CRegion background = CombineToNew(frame, *this, SubtractLines);
	// The parts of the background inside the box.
	background.GetConnectivityComponents(holes);
	// parts that reach a side of the box are open to the outside.
	for (int i = holes.Size() - 1; i >= 0; i--) {
		const ZObj::CRect box = holes[i].GetBoundingBox();
		if (box.left == bounds.left || box.top == bounds.top || box.right == bounds.right ||
			box.bottom == bounds.bottom) {
			holes.DeleteAt(i);
		}
	}
}

} // namespace Rgn

// Connected components (4-connectivity) and holes of a region: one union-find pass over the strokes of
// consecutive bands, without pixel images.

#include "RegionBuild.h"

#include <algorithm>

namespace Rgn {

namespace {

// Working arrays up to this many stroke entries live inside the extraction object.
const int InlineStrokeEntries = 1024;

// Provisional components are numbered in creation order; parents point to lower or higher numbers as the
// merges go, and the creation number of a root decides the output order.
class CComponentLinker {
public:
	ZObj::CFastArray<int, 64> Parents;

	int FindRoot(int component)
	{
		int root = component;
		while (Parents[root] != root) {
			root = Parents[root];
		}
		// Path compression keeps later searches short.
		while (Parents[component] != root) {
			const int next = Parents[component];
			Parents[component] = root;
			component = next;
		}
		return root;
	}
	int Create()
	{
		const int id = Parents.Size();
		Parents.Add(id);
		return id;
	}

	// Links the strokes of the current band with those of the previous band: fills one entry per stroke
	// plus one for the terminator. Returns whether two components merged.
	bool LinkLineComponents(const CStroke* current, const CStroke* const* previousStrokes,
		const int* previousComponents, int previousCount, int* components)
	{
		bool merged = false;
		int p = 0;
		int n = 0;
		for (const CStroke* s = current; !IsTerminator(*s); s++, n++) {
			while (p < previousCount && previousStrokes[p]->End < s->Start) {
				p++;
			}
			int root = -1;
			// Strokes that only touch (end == start) are not connected; the scan may pass them.
			for (int q = p; q < previousCount && previousStrokes[q]->Start < s->End; q++) {
				if (previousStrokes[q]->End <= s->Start) {
					continue;
				}
				const int other = FindRoot(previousComponents[q]);
				if (root < 0) {
					root = other;
				} else if (other != root) {
					Parents[other] = root;
					merged = true;
				}
			}
			components[n] = root >= 0 ? root : Create();
		}
		return merged;
	}
};

} // namespace

void CRegion::GetConnectivityComponents(ZObj::CArray<CRegion>& output) const
{
	// Step 1.
	output.DeleteAll();
	if (strokes.IsEmpty()) {
		RaiseRegionError(ErrNoStrokes, L"region without strokes");
	}
	// Step 2: one component per stroke entry (terminators excluded), band by band.
	const int strokeCount = strokes.Size();
	ZObj::CFastArray<int, InlineStrokeEntries> entryComponents;
	entryComponents.SetSize(strokeCount);
	ZObj::CFastArray<const CStroke*, InlineStrokeEntries> previousStrokes;
	ZObj::CFastArray<int, InlineStrokeEntries> previousComponents;
	CComponentLinker linker;
	const int bandCount = index.Size() - 1;
	const CStroke* previousPattern = nullptr;
	int previousFirst = 0;
	for (int k = 0; k < bandCount; k++) {
		previousStrokes.DeleteAll();
		previousComponents.DeleteAll();
		if (previousPattern != nullptr) {
			for (int i = 0; !IsTerminator(previousPattern[i]); i++) {
				previousStrokes.Add(previousPattern + i);
				previousComponents.Add(entryComponents[previousFirst + i]);
			}
		}
		const int first = index[k].FirstStroke;
		linker.LinkLineComponents(pattern(k), previousStrokes.GetPtr(), previousComponents.GetPtr(),
			previousStrokes.Size(), entryComponents.GetPtr() + first);
		previousPattern = pattern(k);
		previousFirst = first;
	}
	// Step 3: roots in creation order.
	const int componentCount = linker.Parents.Size();
	ZObj::CFastArray<int, 64> slot;
	slot.SetSize(componentCount);
	int rootCount = 0;
	for (int c = 0; c < componentCount; c++) {
		slot[c] = linker.FindRoot(c) == c ? rootCount++ : -1;
	}
	// Step 4: every stroke's rectangle goes to its root's list.
	ZObj::CArray<ZObj::CArray<ZObj::CRect>> rects;
	rects.SetSize(rootCount);
	for (int k = 0; k < bandCount; k++) {
		const CStroke* p = pattern(k);
		const int first = index[k].FirstStroke;
		for (int i = 0; !IsTerminator(p[i]); i++) {
			const int root = linker.FindRoot(entryComponents[first + i]);
			rects[slot[root]].Add(ZObj::CRect(p[i].Start, index[k].Row, p[i].End, index[k + 1].Row));
		}
	}
	// Step 5. A component's rectangles arrive band by band, left to right, and never overlap, so its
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
	// Steps 1 and 2: the background inside the bounding box.
	const ZObj::CRect bounds = GetBoundingBox();
	CRegion frame;
	frame.SetToRect(bounds);
	const CRegion background = CombineToNew(frame, *this, SubtractLines);
	// Step 3.
	background.GetConnectivityComponents(holes);
	// Step 4: parts that reach a side of the box are open to the outside.
	for (int i = holes.Size() - 1; i >= 0; i--) {
		const ZObj::CRect box = holes[i].GetBoundingBox();
		if (box.left == bounds.left || box.top == bounds.top || box.right == bounds.right ||
			box.bottom == bounds.bottom) {
			holes.DeleteAt(i);
		}
	}
}

} // namespace Rgn

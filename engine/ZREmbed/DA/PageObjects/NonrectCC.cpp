#include "NonrectCC.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>

#include <ZObj/Array.h>
#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;
using ZObj::CArray;
using ZObj::CRect;

namespace {

// Kinds that keep a component out of the treatment: text kinds, paragraphs, excluded objects.
const uint32_t UntreatedKinds = 0x441200;
const uint32_t FragmentMark = 0x2000000;
const uint32_t SliverKinds = 8;

int64_t areaOf(const CImageObject* o)
{
	return static_cast<int64_t>(o->Width()) * o->Height();
}

int compareByArea(const CImageObject* a, const CImageObject* b)
{
	const int64_t difference = areaOf(a) - areaOf(b);
	return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Objects of a position-sorted container whose rows include the current one, ordered by left edge.
class CActiveBoxes {
public:
	explicit CActiveBoxes(const CImageObject& container) : next(container.GetFirstChild()) {}

	// Enters the objects starting at row y and drops those ending there; true when the set changed.
	bool Advance(int32_t y)
	{
		bool changed = false;
		for (int k = active.Size() - 1; k >= 0; k--) {
			if (active[k]->bottom <= y) {
				active.DeleteAt(k);
				changed = true;
			}
		}
		while (next != nullptr && next->top <= y) {
			if (next->bottom > y) {
				int at = 0;
				while (at < active.Size() && active[at]->left < next->left) {
					at++;
				}
				active.InsertAt(at, next);
				changed = true;
			}
			next = next->GetNextSibling();
		}
		return changed;
	}
	bool IsEmpty() const { return active.IsEmpty(); }
	bool HasMore() const { return next != nullptr; }
	int32_t NextTop() const { return next != nullptr ? next->top : INT_MAX; }
	// The boxes' columns as one row of runs, clipped to [0, width).
	void Mask(CArray<TRleRun>& row, int32_t width) const
	{
		row.DeleteAll();
		for (const CImageObject* o : active) {
			const int16_t l = static_cast<int16_t>(std::max(o->left, 0));
			const int16_t r = static_cast<int16_t>(std::min(o->right, width));
			if (l >= r) {
				continue;
			}
			if (!row.IsEmpty() && row.Last().End >= l) {
				row.Last().End = std::max(row.Last().End, r);
			} else {
				row.Add(TRleRun{l, r});
			}
		}
		row.Add(PAVO4::RleTerminator());
	}

private:
	const CImageObject* next;
	CArray<const CImageObject*> active;
};

} // namespace

CNonrectCCProcessor::CNonrectCCProcessor(const CHugeRLEImage* pageImage, CImageObject* components,
										 CImageObject* sliverTarget)
	: pageImage(pageImage), components(components), sliverTarget(sliverTarget),
	  gridStep(CDAParameters::Current().Resolution / 4)
{
	ZOBJ_ASSERT(pageImage != nullptr && components != nullptr && sliverTarget != nullptr);
	components->SortChildrenByPosition();
}

void CNonrectCCProcessor::Process()
{
	if (!SelectCandidates()) {
		return;
	}
	CutAlongGrid();
	AttachFragments();
	RemoveSlivers();
	candidates.SortChildrenByPosition();
	components->MergeSortedChildren(&candidates);
}

bool CNonrectCCProcessor::SelectCandidates()
{
	const int64_t r = CDAParameters::Current().Resolution;
	CImageObject* next = nullptr;
	for (CImageObject* c = components->GetFirstChild(); c != nullptr; c = next) {
		next = c->GetNextSibling();
		const int64_t w = c->Width();
		const int64_t h = c->Height();
		if ((c->KindFlags & UntreatedKinds) == 0 && std::min(w, h) >= gridStep && std::max(w, h) >= r * 5 / 8 &&
			w * h * 9 / 10 >= c->PixelCount) {
			c->Detach();
			candidates.AddChildLast(c);
		}
	}
	return candidates.HasChildren();
}

void CNonrectCCProcessor::CutAlongGrid()
{
	ZOBJ_ASSERT(candidates.HasChildren());
	const CHugeRLEImage& page = *pageImage;
	const int32_t width = page.Width();
	const int32_t height = page.Height();
	// A grid step below one pixel (resolutions under 4 dpi) would cut nothing and divide by zero.
	const int32_t s = std::max(gridStep, 1);
	// Grid row: every (s + 1)-th column is a cut.
	CArray<TRleRun> grid;
	for (int32_t x = 0; x < width; x += s + 1) {
		grid.Add(TRleRun{static_cast<int16_t>(x), static_cast<int16_t>(std::min(x + s, width))});
	}
	grid.Add(PAVO4::RleTerminator());
	CActiveBoxes others(*components);
	CActiveBoxes treated(candidates);
	CArray<TRleRun> otherMask;
	CArray<TRleRun> free;
	CArray<TRleRun> treatedMask;
	CArray<TRleRun> first;
	CArray<TRleRun> second;
	first.SetSize(width + 4);
	second.SetSize(width + 4);
	free.SetSize(width + 4);
	// No other component yet: every column is free.
	free[0] = TRleRun{0, static_cast<int16_t>(width)};
	free[width > 0 ? 1 : 0] = PAVO4::RleTerminator();
	treatedMask.Add(PAVO4::RleTerminator());
	const TRleRun emptyRow = PAVO4::RleTerminator();
	CRunComponentLabeller labeller;
	labeller.Init(&fragments, width, nullptr, 0);
	for (int32_t y = 0; y < height; y++) {
		if (others.Advance(y)) {
			others.Mask(otherMask, width);
			PAVO4::RleLinesComplement(otherMask.GetPtr(), 1, width, free.GetPtr());
		}
		if (treated.Advance(y)) {
			treated.Mask(treatedMask, width);
		}
		if (treated.IsEmpty() && !treated.HasMore()) {
			break;
		}
		if (treated.IsEmpty() || y % s == 0) {
			labeller.LabelLine(&emptyRow);
			continue;
		}
		PAVO4::RleLinesIntersection(page.Line(y), treatedMask.GetPtr(), first.GetPtr());
		PAVO4::RleLinesIntersection(first.GetPtr(), free.GetPtr(), second.GetPtr());
		PAVO4::RleLinesIntersection(second.GetPtr(), grid.GetPtr(), first.GetPtr());
		labeller.LabelLine(first.GetPtr());
	}
}

void CNonrectCCProcessor::AttachFragments()
{
	const int32_t s = std::max(gridStep, 1);
	candidates.SortChildren(compareByArea);
	for (CImageObject* c = candidates.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		CImageObject* next = nullptr;
		for (CImageObject* p = fragments.GetFirstChild(); p != nullptr; p = next) {
			next = p->GetNextSibling();
			const bool inside =
				p->left >= c->left && p->right <= c->right && p->top >= c->top && p->bottom <= c->bottom;
			const bool onCut =
				p->left % (s + 1) == 0 || p->top % s == 1 || (p->right + 1) % (s + 1) == 0 || p->bottom % s == 0;
			if (inside && onCut) {
				p->Detach();
				p->KindFlags |= FragmentMark;
				c->AddChildLast(p);
			}
		}
		c->SortChildrenByPosition();
		// Pieces of one band split by a vertical cut join again.
		CImageObject* previous = c->GetFirstChild();
		while (previous != nullptr) {
			CImageObject* child = previous->GetNextSibling();
			if (child != nullptr && child->top == previous->top && child->bottom == previous->bottom &&
				child->left < previous->right + 2) {
				child->Detach();
				previous->Absorb(child);
			} else {
				previous = child;
			}
		}
	}
}

void CNonrectCCProcessor::RemoveSlivers()
{
	const int32_t r = CDAParameters::Current().Resolution;
	const int32_t thin = r / 30;
	const int32_t near = r / 4;
	bool anyChanged = false;
	CImageObject* nextCandidate = nullptr;
	for (CImageObject* c = candidates.GetFirstChild(); c != nullptr; c = nextCandidate) {
		nextCandidate = c->GetNextSibling();
		bool changed = false;
		int64_t pixels = c->PixelCount;
		int64_t runs = c->RunCount;
		int64_t holes = c->HoleCount;
		CImageObject* next = nullptr;
		for (CImageObject* n = c->GetFirstChild(); n != nullptr; n = next) {
			next = n->GetNextSibling();
			if (n->Width() > thin) {
				continue;
			}
			// Horizontal distances to the nearest children beside it.
			int64_t dL = 0x7FFFFFFF;
			int64_t dR = 0x7FFFFFFF;
			auto measure = [&](const CImageObject* o) {
				if (o->left < n->left) {
					dL = std::min<int64_t>(dL, n->left - o->right);
				}
				if (o->right > n->right) {
					dR = std::min<int64_t>(dR, o->left - n->right);
				}
			};
			for (const CImageObject* o = n->GetPreviousSibling(); o != nullptr; o = o->GetPreviousSibling()) {
				if (o->bottom + near <= n->top) {
					break;
				}
				if (o->bottom > n->top) {
					measure(o);
				}
			}
			for (const CImageObject* o = n->GetNextSibling(); o != nullptr && o->top < n->bottom;
				 o = o->GetNextSibling()) {
				if (o->bottom > n->top) {
					measure(o);
				}
			}
			if (dL < near || dR < near) {
				continue;
			}
			const int64_t w = n->Width();
			const int64_t h = n->Height();
			changed = true;
			if (n->HoleCount > 0 || h < 5 * w || 11 * h < 10 * static_cast<int64_t>(n->RunCount) || h <= r / 20) {
				delete n;
				continue;
			}
			n->Detach();
			n->KindFlags = SliverKinds;
			sliverTarget->AddChildLast(n);
			pixels -= n->PixelCount;
			runs -= n->RunCount;
			holes -= n->HoleCount;
		}
		if (!changed) {
			continue;
		}
		anyChanged = true;
		CRect box;
		for (const CImageObject* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			box |= child->Rect();
		}
		c->SetRect(box);
		c->PixelCount = static_cast<int32_t>(pixels);
		c->RunCount = static_cast<int32_t>(runs);
		c->HoleCount = static_cast<int32_t>(holes);
		if (holes < 0 || c->TopEdgePixelCount < 1 || runs < 1 || pixels < 1 || box.IsEmpty()) {
			delete c;
		}
	}
	if (anyChanged) {
		sliverTarget->SortChildrenByPosition();
	}
}

} // namespace DAEmbed_PAVO4

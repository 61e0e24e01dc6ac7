#include "BlockSplitter.h"

#include <ZREmbed/DA/PageObjects/ImagePar.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;
using ZObj::int64;

namespace {

const uint32_t OverlappingKinds = IOF_Paragraph | IOF_VertLine | IOF_HorzLine;

bool overlapsStrictly(const CRect& a, const CRect& b)
{
	return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int64 area(const CRect& r)
{
	return static_cast<int64>(r.Width()) * r.Height();
}

} // namespace

bool CWordMerger::TryAttach(CImageObject** current, CImageObject* candidate)
{
	CImageObject* c = *current;
	const int32_t e = (candidate->top + candidate->bottom) / 2;
	const int32_t m = (c->top + c->bottom) / 2;
	if ((c->top < e && e < c->bottom) || (candidate->top < m && m < candidate->bottom)) {
		c->Absorb(candidate);
		return true;
	}
	return false;
}

void CBlockSplitter::SplitBlocks()
{
	std::vector<CImageObject*> blocks;
	for (CImageObject* c = Container->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & IOF_Paragraph) != 0) {
			blocks.push_back(c);
		}
	}
	for (CImageObject* b : blocks) {
		b->SortChildren(CompareImageObjectsByPosition);
		const int32_t y = FindSplitLine(b);
		if (y != 0) {
			SplitBlock(b, y);
		}
	}
}

int32_t CBlockSplitter::FindSplitLine(CImageObject* b) const
{
	bool overlapped = false;
	for (const CImageObject* o = Container->GetFirstChild(); o != nullptr && !overlapped; o = o->GetNextSibling()) {
		overlapped = o != b && (o->KindFlags & OverlappingKinds) != 0 && overlapsStrictly(*o, *b) &&
					 o->Height() >= Params->MinHeight && o->Width() >= Params->MinWidth &&
					 o->ChildrenAreaInRect(*b) > Params->MinOverlapArea;
	}
	if (!overlapped) {
		return 0;
	}
	const ZObj::rational& share = Params->MaxAreaShare;
	const int64 limit = static_cast<int64>(b->Height()) * share.Numerator() / share.Denominator() * b->Width();
	int64 bestArea = INT64_MAX;
	int32_t bestY = 0;
	for (const CImageObject* c = b->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		const int32_t y = c->top;
		CRect upper;
		CRect lower;
		for (const CImageObject* d = b->GetFirstChild(); d != nullptr; d = d->GetNextSibling()) {
			if (d->top <= y) {
				upper.UnionRect(upper, *d);
			}
			if (d->bottom >= y) {
				lower.UnionRect(lower, *d);
			}
		}
		if (upper.IsEmpty() || lower.IsEmpty()) {
			continue;
		}
		const int32_t shift = std::max(std::abs(lower.left - upper.left), std::abs(lower.right - upper.right));
		const int32_t threshold = std::max(std::max(upper.Width(), lower.Width()) / 3, Params->MinEdgeShift);
		if (shift < threshold) {
			continue;
		}
		const int64 total = area(lower) + area(upper);
		if (total < limit && total < bestArea) {
			bestArea = total;
			bestY = y;
		}
	}
	return bestY;
}

void CBlockSplitter::SplitBlock(CImageObject* b, int32_t y)
{
	std::vector<CImageObject*> upper;
	std::vector<CImageObject*> lower;
	while (CImageObject* c = b->GetFirstChild()) {
		c->Detach();
		(c->top < y ? upper : lower).push_back(c);
	}
	for (std::vector<CImageObject*>* list : {&upper, &lower}) {
		if (CImageObject* part = MakePart(*list)) {
			Container->InsertChildBefore(b, part);
		}
	}
	delete b;
}

CImageObject* CBlockSplitter::MakePart(std::vector<CImageObject*>& list)
{
	if (list.empty()) {
		return nullptr;
	}
	CImageObject* first = list[0];
	if (list.size() == 1 || ((first->KindFlags ^ list[1]->KindFlags) & IOF_Inverted) != 0) {
		// A half whose first two objects differ in inversion makes no paragraph: the first object is the
		// part and keeps the rest of the half as its children, so nothing is lost.
		for (size_t i = 1; i < list.size(); i++) {
			first->AddChildLast(list[i]);
		}
		return first;
	}
	CImageParagraph* paragraph = new CImageParagraph(first, list[1]);
	for (size_t i = 2; i < list.size(); i++) {
		paragraph->AppendLine(list[i]);
	}
	return paragraph;
}

} // namespace DAEmbed_PAVO4

#include "NeighbourBlockMerger.h"

#include "Graph.h"
#include "NeighbourFinder.h"

#include <ZREmbed/DA/PageObjects/NeighbouringObjectsMerger.h>

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Sort.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

typedef int64_t int64;

const uint32_t LineLikeBits = IOF_Word | IOF_VertWord | IOF_Paragraph;

bool isTextKind(const CDocumentObject& o)
{
	return o.Kind == DOK_Container || o.Kind == DOK_Paragraph || o.Kind == DOK_Text;
}

int64 verticalOverlap(const CRect& a, const CRect& b)
{
	return static_cast<int64>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
}

} // namespace

void CollectLines(CImageObjectSet& set, CDocumentObject* block)
{
	switch (block->Kind) {
	case DOK_Text:
		if ((block->KindFlags & LineLikeBits) != 0) {
			set.Add(block);
		}
		break;
	case DOK_Paragraph:
		for (CImageObject* child = block->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			if ((child->KindFlags & LineLikeBits) != 0) {
				set.Add(child);
			}
		}
		break;
	case DOK_Container:
		for (CImageObject* child = block->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			CDocumentObject* document = child->GetDocumentObject();
			if (document != nullptr) {
				CollectLines(set, document);
			}
		}
		break;
	default:
		break;
	}
}

bool IsNothingBetween(const CDocumentObject& c, const CDocumentObject& t)
{
	const CImageObject* container = t.GetParentObject();
	if (container == nullptr) {
		return true;
	}
	const int32_t cx = (c.left + c.right) / 2;
	const int32_t cy = (c.top + c.bottom) / 2;
	const int32_t tx = (t.left + t.right) / 2;
	for (const CImageObject* n = container->GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
		if (n == &c || n == &t || (n->KindFlags & (IOM_AnyWordOrParagraph | IOF_Picture)) == 0) {
			continue;
		}
		if ((n->KindFlags & IOM_AnyWordOrParagraph) != 0 && n->left <= cx && cx < n->right && n->top <= cy &&
			cy < n->bottom) {
			return false;
		}
		if ((n->KindFlags & IOF_Picture) != 0 && n->left < c.right && c.left < n->right && n->top < c.bottom &&
			c.top < n->bottom) {
			return false;
		}
		const int64 limit = std::min(n->Height(), t.Height()) / 3;
		const int32_t nx = (n->left + n->right) / 2;
		if (verticalOverlap(*n, c) > limit && verticalOverlap(*n, t) > limit && std::min(cx, tx) < nx &&
			nx < std::max(cx, tx)) {
			return false;
		}
	}
	return true;
}

CNeighbourBlockMergerParams::CNeighbourBlockMergerParams()
	: MaxCandidateWidth(ScaleByResolution(1, 1)), MinTargetWidth(ScaleByResolution(1, 1)),
	  MinTargetHeight(ScaleByResolution(1, 4)), GapAllowanceCap(ScaleByResolution(1, 2)), WidthRatio(2, 1),
	  LineHeightRatio(1, 2), LinePitchRatio(1, 5)
{}

CNeighbourBlockMerger::CNeighbourBlockMerger(const CRect& pageRect_, const CNeighbourBlockMergerParams* params_)
	: pageRect(pageRect_), params(params_), current(nullptr)
{}

void CNeighbourBlockMerger::Run(CDocumentObject* container)
{
	current = container;
	const int directions[3] = {ND_Left, ND_Right, ND_Overlap};
	for (int direction : directions) {
		bool merged = true;
		while (merged) {
			merged = false;
			for (CImageObject* child = container->GetFirstChild(); child != nullptr;) {
				CDocumentObject* target = child->GetDocumentObject();
				if (target != nullptr && (target->Kind == DOK_Container || target->Kind == DOK_Paragraph) &&
					target->Width() > params->MinTargetWidth && target->Height() > params->MinTargetHeight) {
					merged |= MergeNeighbours(target, direction);
				}
				child = child->GetNextSibling();
			}
		}
	}
}

bool CNeighbourBlockMerger::MergeNeighbours(CDocumentObject* t, int direction)
{
	CImageObjectSet candidates;
	CGraphNode* node = NodeOf(t);
	const int64 widthLimit = std::min<int64>(12 * static_cast<int64>(t->LineHeight), params->MaxCandidateWidth);
	for (CGraphLink* link = CGraphLink::FirstOf(node); link != nullptr; link = link->NextOf(node)) {
		CDocumentObject* c = DocumentOfNode(link->OtherNode(node));
		if (isTextKind(*c) && link->OtherEnd(node)->Direction == direction && c->Width() <= widthLimit &&
			AreCompatible(*c, *t) && CanJoinBlocks(c, t)) {
			bool collected = false;
			for (int i = 0; i < candidates.Size(); i++) {
				collected = collected || candidates[i] == c;
			}
			if (!collected) {
				candidates.Add(c);
			}
		}
	}
	if (candidates.Size() == 0) {
		return false;
	}
	ZObj::Sort(candidates, [](CImageObject* a, CImageObject* b) {
		return a->top < b->top || (a->top == b->top && a->left < b->left);
	});
	CDocumentObject* first = static_cast<CDocumentObject*>(candidates[0]);
	CDocumentObject* last = static_cast<CDocumentObject*>(candidates[candidates.Size() - 1]);
	if (!SharesNeighbour(first, t, ND_Above) || !SharesNeighbour(last, t, ND_Below)) {
		return false;
	}
	CRect united;
	for (int i = 0; i < candidates.Size(); i++) {
		united.UnionRect(united, *candidates[i]);
	}
	if (direction == ND_Left && 2 * static_cast<int64>(united.Height()) < t->Height()) {
		return false;
	}
	if (direction == ND_Right && (t->bottom + t->top) / 2 < united.top) {
		return false;
	}
	for (int i = 0; i < candidates.Size(); i++) {
		MergeNeighbouringObjects(static_cast<CDocumentObject*>(candidates[i]), t);
	}
	return true;
}

bool CNeighbourBlockMerger::SharesNeighbour(CDocumentObject* x, CDocumentObject* t, int direction) const
{
	CGraphNode* xNode = NodeOf(x);
	CGraphNode* tNode = NodeOf(t);
	bool any = false;
	for (CGraphLink* link = CGraphLink::FirstOf(xNode); link != nullptr; link = link->NextOf(xNode)) {
		if (link->DirectionAt(xNode) != direction) {
			continue;
		}
		any = true;
		CGraphNode* other = link->OtherNode(xNode);
		if (other == tNode) {
			return true;
		}
		for (CGraphLink* mine = CGraphLink::FirstOf(tNode); mine != nullptr; mine = mine->NextOf(tNode)) {
			if (mine->DirectionAt(tNode) == direction && mine->OtherNode(tNode) == other) {
				return true;
			}
		}
	}
	return !any;
}

bool CNeighbourBlockMerger::AreCompatible(const CDocumentObject& c, const CDocumentObject& t) const
{
	const ZObj::rational& heights = params->LineHeightRatio;
	const int64 delta = std::llabs(static_cast<int64>(t.LineHeight) - c.LineHeight);
	if (delta * heights.Denominator() >
		static_cast<int64>(std::max(t.LineHeight, c.LineHeight)) * heights.Numerator()) {
		return false;
	}
	if (c.LinePitch != 0) {
		const ZObj::rational& pitches = params->LinePitchRatio;
		const int64 signedDelta = static_cast<int64>(t.LinePitch) - c.LinePitch;
		if (!(signedDelta * pitches.Denominator() <
			  static_cast<int64>(std::max(t.LinePitch, c.LinePitch)) * pitches.Numerator())) {
			return false;
		}
	}
	return ((c.KindFlags ^ t.KindFlags) & IOF_Inverted) == 0;
}

bool CNeighbourBlockMerger::CanJoinBlocks(CDocumentObject* c, CDocumentObject* t) const
{
	const int64 e =
		std::min(static_cast<int64>(c->left) - pageRect.left, static_cast<int64>(pageRect.right) - c->right);
	if (e < t->LineHeight / 4) {
		return false;
	}
	int64 m = std::min<int64>(5 * static_cast<int64>(t->LineHeight), params->GapAllowanceCap);
	// A page judged single-column doubles the allowance.
	m <<= CDAParameters::Current().SingDetResult ? 1 : 0;
	m = std::min<int64>(m, 5 * static_cast<int64>(c->Width()));
	if (t->right + m <= c->left || c->right + m <= t->left) {
		return false;
	}
	const int64 k = (7 * static_cast<int64>(c->Height())) / 8;
	if (t->bottom + k <= c->top || c->bottom + k <= t->top) {
		return false;
	}
	const ZObj::rational& widths = params->WidthRatio;
	if (!(static_cast<int64>(c->Width()) * widths.Numerator() <
		  static_cast<int64>(t->Width()) * widths.Denominator())) {
		return false;
	}
	if (static_cast<int64>(c->Height()) > t->Height() + std::max(static_cast<int64>(c->LineHeight) + c->LinePitch,
																 static_cast<int64>(t->LineHeight) + t->LinePitch)) {
		return false;
	}
	const int64 g = std::max(static_cast<int64>(c->left) - t->right, static_cast<int64>(t->left) - c->right);
	if (g > (m + e + c->Width()) / 2) {
		return false;
	}
	return AreLinesAligned(c, t) && IsNothingBetween(*c, *t);
}

bool CNeighbourBlockMerger::AreLinesAligned(CDocumentObject* c, CDocumentObject* t) const
{
	CImageObjectSet a;
	CImageObjectSet b;
	CollectLines(a, t);
	CollectLines(b, c);
	int j = 0;
	int misses = 0;
	for (int i = 0; i < b.Size(); i++) {
		const CImageObject& l = *b[i];
		const int64 mid = (static_cast<int64>(l.top) + l.bottom) / 2;
		while (j < a.Size() && a[j]->bottom <= mid) {
			j++;
		}
		if (j == a.Size()) {
			misses++;
			continue;
		}
		const CImageObject& m = *a[j];
		const int64 d = std::llabs(static_cast<int64>(m.bottom) - l.bottom);
		const int64 hm = m.Height();
		const int64 hl = l.Height();
		const int64 f = hm <= hl ? 8 : 5;
		if (std::min(hl, hm) < 2 * d || std::max(hl, hm) < 3 * d || 4 * (m.bottom - mid) < hm ||
			(mid - m.top) * f < hm) {
			misses++;
		}
	}
	return misses <= std::min(b.Size() / 8, 2);
}

} // namespace DAEmbed_PAVO4

#include "DottedSeparatorMerge.h"

#include <ZREmbed/DA/Layout/Graph.h>
#include <ZREmbed/DA/Layout/NeighbourBlockMerger.h>
#include <ZREmbed/DA/PageObjects/NeighbouringObjectsMerger.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

const uint32_t DottedVertical = IOF_VertSeparator | IOF_SeparatorMark;

CDocumentObject* documentOf(CGraphNode* node)
{
	return static_cast<CDocumentObject*>(static_cast<CDocumentGraphNodeBase*>(node));
}

int32_t gapTo(const CImageObject* s, const CImageObject* n)
{
	return std::max(s->left - n->right, n->left - s->right);
}

bool inOneRow(const CImageObject* a, const CImageObject* b)
{
	const int32_t overlap = std::max(0, std::min(a->bottom, b->bottom) - std::max(a->top, b->top));
	return 3 * overlap >= 2 * std::max(a->Height(), b->Height());
}

bool withinVertically(const CImageObject* dot, const CImageObject* line)
{
	return dot->top >= line->top && dot->bottom <= line->bottom;
}

} // namespace

void KeepNearestNeighbours(const CDocumentObject* s, std::vector<CDocumentObject*>& list)
{
	if (list.empty()) {
		return;
	}
	size_t nearest = 0;
	for (size_t i = 1; i < list.size(); i++) {
		if (gapTo(s, list[i]) < gapTo(s, list[nearest])) {
			nearest = i;
		}
	}
	CDocumentObject* kept = list[nearest];
	const int32_t g = gapTo(s, kept);
	list.erase(list.begin() + static_cast<long>(nearest));
	list.erase(std::remove_if(list.begin(), list.end(),
							  [&](const CDocumentObject* n) { return gapTo(s, n) > g + n->Width(); }),
			   list.end());
	list.push_back(kept);
}

bool IsDottedBetweenRows(const std::vector<const CImageObject*>& lines, const CDocumentObject* s)
{
	const CImageObject* p = s->GetFirstChild();
	if (p == nullptr) {
		return false;
	}
	const int32_t pCentre = (p->top + p->bottom) / 2;
	size_t i = 0;
	while (i < lines.size() && lines[i]->bottom < pCentre) {
		i++;
	}
	while (i < lines.size()) {
		const int32_t longer = std::max(p->Width(), p->Height());
		const int32_t shorter = std::min(p->Width(), p->Height());
		if (longer >= 3 * shorter || !withinVertically(p, lines[i])) {
			return false;
		}
		const CImageObject* q = p->GetNextSibling();
		if (q == nullptr || !withinVertically(q, lines[i])) {
			return false;
		}
		const CImageObject* row = lines[i];
		for (i++; i < lines.size() && inOneRow(lines[i], row); i++) {
		}
		p = q->GetNextSibling();
		if (p == nullptr) {
			return true;
		}
	}
	return false;
}

bool DoLinesAlignAcross(CDocumentObject* right, const CDocumentObject* s, CDocumentObject* left)
{
	CImageObjectSet rightLines;
	CImageObjectSet leftLines;
	CollectLines(rightLines, right);
	CollectLines(leftLines, left);
	const std::vector<const CImageObject*> a(rightLines.begin(), rightLines.end());
	const std::vector<const CImageObject*> b(leftLines.begin(), leftLines.end());
	size_t i = 0;
	size_t j = 0;
	bool atStart = true;
	while (j < b.size() && i < a.size()) {
		const int32_t overlap = std::max(0, std::min(a[i]->bottom, b[j]->bottom) - std::max(a[i]->top, b[j]->top));
		const int32_t m = std::max(a[i]->Height(), b[j]->Height());
		if (3 * overlap >= 2 * m) {
			const CImageObject* rowA = a[i];
			const CImageObject* rowB = b[j];
			for (i++; i < a.size() && inOneRow(a[i], rowA); i++) {
			}
			for (j++; j < b.size() && inOneRow(b[j], rowB); j++) {
			}
			atStart = false;
		} else if (m <= 4 * overlap) {
			return false;
		} else if (a[i]->top + a[i]->bottom < b[j]->top + b[j]->bottom) {
			i++;
			atStart = false;
		} else if (atStart) {
			j++;
		} else {
			return false;
		}
	}
	return j == b.size() && IsDottedBetweenRows(a, s);
}

bool CanMergeAcrossSeparator(CDocumentObject* r, const CDocumentObject* s, CDocumentObject* l)
{
	return r != l && r->bottom >= l->bottom - l->LineHeight / 2 && 2 * r->Height() >= l->Height() && s->top >= r->top &&
		   s->bottom <= r->bottom && 3 * r->Width() >= l->Width() && 5 * l->Width() >= r->Width() &&
		   3 * l->LineHeight >= 2 * r->LineHeight && 3 * r->LineHeight >= 2 * l->LineHeight &&
		   std::max(r->left - l->right, l->left - r->right) <= std::max(r->Width(), l->Width()) &&
		   DoLinesAlignAcross(r, s, l);
}

bool MergeAcrossDottedSeparator(CDocumentObject* s)
{
	std::vector<CDocumentObject*> lefts;
	std::vector<CDocumentObject*> rights;
	CGraphNode* node = &s->GraphNode();
	for (CGraphLink* link = CGraphLink::FirstOf(node); link != nullptr; link = link->NextOf(node)) {
		CDocumentObject* other = documentOf(link->OtherNode(node));
		if (other->Kind >= DOK_Picture) {
			continue;
		}
		const TNeighbourDirection direction = link->DirectionAt(node);
		if (direction == ND_Left) {
			lefts.push_back(other);
		} else if (direction == ND_Right) {
			rights.push_back(other);
		}
	}
	KeepNearestNeighbours(s, lefts);
	KeepNearestNeighbours(s, rights);
	if (lefts.size() != 1 || rights.size() != 1 || !CanMergeAcrossSeparator(rights[0], s, lefts[0])) {
		return false;
	}
	MergeNeighbouringObjects(s, rights[0]);
	MergeNeighbouringObjects(lefts[0], rights[0]);
	return true;
}

void MergeAcrossDottedSeparators(CDocumentObject* container)
{
	for (CImageObject* child = container->GetFirstChild(); child != nullptr;) {
		CDocumentObject* s = child->GetDocumentObject();
		if (s != nullptr && (s->KindFlags & DottedVertical) == DottedVertical && MergeAcrossDottedSeparator(s)) {
			child = container->GetFirstChild();
			continue;
		}
		child = child->GetNextSibling();
	}
}

} // namespace DAEmbed_PAVO4

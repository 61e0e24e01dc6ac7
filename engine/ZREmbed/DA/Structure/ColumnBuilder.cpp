#include "ColumnBuilder.h"

#include "StructureErrors.h"

#include <ZREmbed/DA/Core/DAHistogram.h>
#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Layout/Graph.h>

#include <ZObj/FastArray.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

const wchar_t* const ColBuildUnit = L"ZREmbed/DA/Src/ColBuild";

// Pictures, words, frames and paragraphs: the content of a page's blocks.
const uint32_t IOM_BlockContent = 0x61201;

// The bits a column container keeps of what it had when it is (re)marked as a
// paragraph.
const uint32_t InheritedBits = IOF_SeparatorMark | IOF_Inverted | IOF_Bit2000000;

// Candidate links of one block; most blocks have few neighbours.
typedef ZObj::CFastArray<CGraphLink*, 8> CLinkList;

// The graph sides of a document object, in one place.
CGraphNode* nodeOf(const CDocumentObject* object)
{
	return &const_cast<CDocumentObject*>(object)->GraphNode();
}

// Every node of the graph is the graph part of a document object.
CDocumentObject* objectOf(CGraphNode* node)
{
	return static_cast<CDocumentObject*>(static_cast<CDocumentGraphNodeBase*>(node));
}

CGraphLink* firstLink(const CDocumentObject* object)
{
	return CGraphLink::FirstOf(nodeOf(object));
}

CGraphLink* nextLink(CGraphLink* link, const CDocumentObject* object)
{
	return link->NextOf(nodeOf(object));
}

CDocumentObject* otherEnd(CGraphLink* link, const CDocumentObject* object)
{
	return objectOf(link->OtherNode(nodeOf(object)));
}

TNeighbourDirection directionAt(CGraphLink* link, const CDocumentObject* object)
{
	return link->DirectionAt(nodeOf(object));
}

bool isChainable(const CDocumentObject* block)
{
	return block->Kind == 0 || block->Kind == 1 || block->Kind == 2 ||
		   (block->Kind == 6 && (block->KindFlags & IOF_HorzSeparator) != 0);
}

bool hasSeparatorBit(const CImageObject* object)
{
	return (object->KindFlags & IOM_AnySeparator) != 0;
}

int centreY(const CImageObject* object)
{
	return (object->top + object->bottom) / 2;
}

// Adds v at x, x clamped into the histogram's range.
void addClamped(CDAHistogram& histogram, int x, int v)
{
	histogram.Counter(std::min(std::max(x, histogram.First()), histogram.Last())) += v;
}

void moveChildrenInto(CImageObject* from, CDocumentObject* to)
{
	while (CImageObject* child = from->GetFirstChild()) {
		child->Detach();
		CDocumentObject* document = child->GetDocumentObject();
		DA_STRUCT_CHECK(document != nullptr, ColBuildUnit);
		to->AddChild(document);
	}
}

// The union of the leaves of `object` (its own rectangle when it has no
// children) that pass `keep`.
template <class TKeep> CRect leafBand(const CImageObject* object, TKeep keep)
{
	if (object->GetFirstChild() == nullptr) {
		return object->Rect();
	}
	CRect band(0, 0, 0, 0);
	for (const ZObj::CTreeBase* node = object->GetFirstChild(); node != nullptr;
		 node = node->GetNextInSubtree(object)) {
		if (node->HasChildren()) {
			continue;
		}
		const CImageObject* leaf = static_cast<const CImageObject*>(node);
		if (keep(leaf)) {
			band |= leaf->Rect();
		}
	}
	return band;
}

} // namespace

CColumnBuilderParams::CColumnBuilderParams() : MaxVerticalGap(ScaleByResolution(2, 3)), MinGap(ScaleByResolution(1, 15))
{}

CColumnBuilder::CColumnBuilder(const CColumnBuilderParams* params, CDocumentObject* root) : params(params), root(root)
{
	DA_STRUCT_CHECK(params != nullptr && root != nullptr, ColBuildUnit);
}

CDocumentObject* CColumnBuilder::NewColumnContainer()
{
	CDocumentObject* container = new CDocumentObject(0);
	container->KindFlags = IOF_Paragraph;
	return container;
}

void CColumnBuilder::Build()
{
	SplitSpread(root);
	for (CImageObject* half = root->GetFirstChild(); half != nullptr; half = half->GetNextSibling()) {
		CDocumentObject* halfObject = DocumentOf(half);
		SplitBands(halfObject);
		for (CImageObject* band = half->GetFirstChild(); band != nullptr; band = band->GetNextSibling()) {
			ChainBlocks(DocumentOf(band));
		}
	}
}

void CColumnBuilder::Flatten()
{
	CImageObject* child = root->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		DissolveColumn(DocumentOf(child));
		child = next;
	}
	LinkOverlappingChildren(root);
}

void CColumnBuilder::SplitSpread(CDocumentObject* page)
{
	CDocumentObject* column = NewColumnContainer();
	moveChildrenInto(page, column);
	page->AddChildLast(column);
	if (CDAParameters::Current().SingDetResult) {
		return;
	}
	// Only pages at least as wide as tall can be spreads.
	const int width = column->Width();
	if (column->Height() > width || width <= 0) {
		return;
	}
	CDAHistogram coverage(column->left, column->right);
	for (const CImageObject* c = column->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & IOM_BlockContent) != 0) {
			addClamped(coverage, c->left, c->Height());
			addClamped(coverage, c->right, -c->Height());
		}
	}
	coverage.Accumulate(coverage.First(), coverage.Last());
	const int gapStart = coverage.FindFirstBelow(column->left + width / 3, column->left + width / 2, 1);
	const int gapEnd = coverage.FindFirstNotEqual(gapStart, column->left + 2 * width / 3, 0);
	const int gap = gapEnd - gapStart;
	// The gutter is at least 1/16 of the width and its middle lies near the
	// middle of the page.
	if (gap < width / 16 || std::abs(gapStart + gapEnd - column->left - column->right) > gap / 3) {
		return;
	}
	CDocumentObject* leftHalf = NewColumnContainer();
	CDocumentObject* rightHalf = NewColumnContainer();
	while (CImageObject* child = column->GetFirstChild()) {
		child->Detach();
		(child->right < gapEnd ? leftHalf : rightHalf)->AddChild(DocumentOf(child));
	}
	DropOuterLinks(leftHalf);
	DropOuterLinks(rightHalf);
	delete column;
	page->AddChildLast(leftHalf);
	page->AddChildLast(rightHalf);
}

void CColumnBuilder::SplitBands(CDocumentObject* half)
{
	CDocumentObject* rest = NewColumnContainer();
	moveChildrenInto(half, rest);
	half->AddChildLast(rest);
	if (CDAParameters::Current().SingDetResult) {
		return;
	}
	const int first = rest->top;
	const int last = std::max(rest->bottom, first);
	CDAHistogram cover(first, last);
	for (const CImageObject* c = rest->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		// A rule across the half does not stop an empty run from being found
		// through it.
		if ((c->KindFlags & IOF_HorzSeparator) != 0 && c->Width() > 6 * rest->Width() / 8) {
			continue;
		}
		addClamped(cover, c->top, 1);
		addClamped(cover, c->bottom, -1);
	}
	cover.Accumulate(first, last);

	const int sumHeights = rest->SumChildrenHeights(AllKinds);
	const int lineHeight = half->LineHeight;
	const int linePitch = half->LinePitch;
	const int nearEdge = std::max(std::max(3 * lineHeight / 4, linePitch / 2), params->MinGap);
	const int inside = std::max(std::max(5 * lineHeight / 4, 5 * linePitch / 4), params->MinGap);

	ZObj::CFastArray<int, 8> cuts;
	int y = cover.FindFirstBelow(first, last, 1);
	int bandStart = first;
	int previousMax = -1;
	while (y < last) {
		const int bandMax = cover.At(cover.FindMaximum(bandStart, y));
		const int yEnd = cover.FindFirstNotEqual(y, last, 0);
		int threshold = inside;
		if (sumHeights >= rest->Height() &&
			!(y >= half->top + 3 * lineHeight && yEnd <= half->bottom - 3 * lineHeight)) {
			threshold = nearEdge;
		}
		if (yEnd - y > threshold) {
			// Two stretches of single objects in a row stay one band.
			if (bandMax == previousMax && bandMax == 1 && cuts.Size() > 0) {
				cuts[cuts.Size() - 1] = (y + yEnd) / 2;
			} else {
				cuts.Add((y + yEnd) / 2);
				previousMax = bandMax;
			}
		}
		bandStart = yEnd;
		y = cover.FindFirstBelow(yEnd, last, 1);
	}

	for (int i = 0; i < cuts.Size(); i++) {
		CDocumentObject* band = NewColumnContainer();
		CImageObject* child = rest->GetFirstChild();
		while (child != nullptr) {
			CImageObject* next = child->GetNextSibling();
			if (child->bottom < cuts[i]) {
				child->Detach();
				band->AddChild(DocumentOf(child));
			}
			child = next;
		}
		band->SetRect(band->ChildrenBoundingRect(AllKinds));
		half->InsertChildBefore(rest, band);
		DropOuterLinks(band);
	}
	rest->SetRect(rest->ChildrenBoundingRect(AllKinds));
	DropOuterLinks(rest);
}

void CColumnBuilder::ChainBlocks(CDocumentObject* band)
{
	CImageObject* child = band->GetFirstChild();
	while (child != nullptr) {
		CDocumentObject* p = DocumentOf(child);
		if (p != nullptr && isChainable(p) && !IsBlockedBySeparator(p)) {
			if (CGraphLink* link = FindContinuationBelow(p)) {
				p = MergeIntoColumn(p, link);
				while ((link = FindContinuationBelow(p)) != nullptr) {
					AppendToColumn(p, link);
				}
			}
		}
		child = p != nullptr ? p->GetNextSibling() : child->GetNextSibling();
	}
	LinkOverlappingChildren(band);
	AbsorbSmallOverlaps(band);
}

CGraphLink* CColumnBuilder::FindContinuationBelow(CDocumentObject* p) const
{
	CLinkList candidates;
	int minTop = 32767;
	for (CGraphLink* link = firstLink(p); link != nullptr; link = nextLink(link, p)) {
		if (directionAt(link, p) != ND_Below) {
			continue;
		}
		const CDocumentObject* q = otherEnd(link, p);
		if (isChainable(q)) {
			candidates.Add(link);
			minTop = std::min(minTop, q->top);
		}
	}
	if (candidates.Size() == 0) {
		return nullptr;
	}
	const int base = std::max(p->bottom, minTop);
	bool bandTest = false;
	if (candidates.Size() > 1) {
		for (int i = candidates.Size() - 1; i >= 0; i--) {
			const CDocumentObject* q = otherEnd(candidates[i], p);
			if (base + 4 * std::min(q->LineHeight, p->LineHeight) < q->top) {
				candidates.DeleteAt(i);
			}
		}
		if (candidates.Size() != 1) {
			for (int i = candidates.Size() - 1; i >= 0; i--) {
				const CDocumentObject* q = otherEnd(candidates[i], p);
				const int m = std::min(p->LineHeight, q->LineHeight);
				if (m + base < q->top || std::abs(p->LineHeight - q->LineHeight) > m / 3) {
					candidates.DeleteAt(i);
				}
			}
			if (candidates.Size() != 1) {
				return nullptr;
			}
			const CDocumentObject* q = otherEnd(candidates[0], p);
			const int edge = std::min(std::abs(p->left - q->left), std::abs(p->right - q->right));
			if (edge > std::min(p->LineHeight, q->LineHeight)) {
				return nullptr;
			}
			bandTest = true;
		}
	}
	CGraphLink* link = candidates[0];
	const CDocumentObject* q = otherEnd(link, p);
	if (hasSeparatorBit(p) || hasSeparatorBit(q)) {
		const int overlap = std::min(p->right, q->right) - std::max(p->left, q->left);
		const int span = std::max(p->right, q->right) - std::min(p->left, q->left);
		if (3 * overlap / 2 < span) {
			return nullptr;
		}
	}
	if (bandTest && !EdgeBandsOverlap(p, q)) {
		return nullptr;
	}
	if (!AreVerticallyCompatible(p, q) || !IsOnlyUpperNeighbour(p, link) || IsBlockedBySeparator(q)) {
		return nullptr;
	}
	return link;
}

bool CColumnBuilder::IsOnlyUpperNeighbour(CDocumentObject* p, CGraphLink* link) const
{
	CDocumentObject* q = otherEnd(link, p);
	CLinkList candidates;
	int maxBottom = 0;
	for (CGraphLink* up = firstLink(q); up != nullptr; up = nextLink(up, q)) {
		if (directionAt(up, q) != ND_Above) {
			continue;
		}
		const CDocumentObject* r = otherEnd(up, q);
		if (isChainable(r)) {
			candidates.Add(up);
			maxBottom = std::max(maxBottom, r->bottom);
		}
	}
	const int base = std::min(q->top, maxBottom);
	if (candidates.Size() == 1) {
		return otherEnd(candidates[0], q) == p;
	}
	if (candidates.Size() > 1) {
		for (int i = candidates.Size() - 1; i >= 0; i--) {
			const CDocumentObject* r = otherEnd(candidates[i], q);
			if (r->bottom < base - 4 * std::min(q->LineHeight, r->LineHeight)) {
				candidates.DeleteAt(i);
			}
		}
		if (candidates.Size() == 1) {
			return otherEnd(candidates[0], q) == p;
		}
	}
	for (int i = candidates.Size() - 1; i >= 0; i--) {
		const CDocumentObject* r = otherEnd(candidates[i], q);
		// The line-height test compares with p, not with q.
		if (r->bottom < base - std::min(q->LineHeight, r->LineHeight) ||
			std::abs(p->LineHeight - r->LineHeight) > std::min(p->LineHeight, r->LineHeight) / 3) {
			candidates.DeleteAt(i);
		}
	}
	if (candidates.Size() != 1) {
		return false;
	}
	const CDocumentObject* r = otherEnd(candidates[0], q);
	const int edge = std::min(std::abs(q->left - r->left), std::abs(q->right - r->right));
	return edge <= std::min(q->LineHeight, r->LineHeight) && EdgeBandsOverlap(q, r) && r == p;
}

bool CColumnBuilder::EdgeBandsOverlap(const CDocumentObject* a, const CDocumentObject* b) const
{
	const int gap = std::max(a->top - b->bottom, b->top - a->bottom);
	const int m = std::min(a->LineHeight, b->LineHeight);
	if (gap < -3 * m || gap > std::max(m / 2, params->MinGap)) {
		return false;
	}
	const CDocumentObject* upper = centreY(b) < centreY(a) ? b : a;
	const CDocumentObject* lower = upper == a ? b : a;
	const CRect upperBand = leafBand(upper, [&](const CImageObject* leaf) {
		return leaf->top <= upper->bottom && leaf->bottom > upper->bottom - 2 * m;
	});
	const CRect lowerBand = leafBand(
		lower, [&](const CImageObject* leaf) { return leaf->top < lower->top + 2 * m && leaf->bottom >= lower->top; });
	const int overlap = std::min(upperBand.right, lowerBand.right) - std::max(upperBand.left, lowerBand.left);
	return std::min(upperBand.Width(), lowerBand.Width()) / 2 < overlap;
}

bool CColumnBuilder::AreVerticallyCompatible(const CDocumentObject* p, const CDocumentObject* q) const
{
	const bool largeDiffers = ((p->KindFlags ^ q->KindFlags) & IOF_LargeObject) != 0;
	const int wideSpan = std::max(p->Width(), q->Width());
	const int narrow = std::min(p->Width(), q->Width());
	const int t = p->LineHeight;
	const int u = q->LineHeight;
	const int edge = std::min(std::abs(p->left - q->left), std::abs(p->right - q->right));
	const bool sizesFree =
		!largeDiffers &&
		(hasSeparatorBit(p) || hasSeparatorBit(q) ||
		 (q->left < p->right - 3 * wideSpan / 4 && p->left < q->right - 3 * wideSpan / 4) ||
		 (q->left < p->right - 3 * wideSpan / 5 && p->left < q->right - 3 * wideSpan / 5 && edge < std::min(t, u) / 3));
	int limit = params->MaxVerticalGap;
	if (!sizesFree) {
		if (2 * u < t || 2 * t < u || (3 * u < 2 * t && p->Height() < 6 * t) ||
			(3 * t < 2 * u && q->Height() < 6 * u)) {
			return false;
		}
		if (largeDiffers) {
			limit = 3 * std::max(p->LinePitch, q->LinePitch) / 2;
		}
	}
	const int gap = std::max(p->top - q->bottom, q->top - p->bottom);
	if (gap >= limit) {
		return false;
	}
	const int v = std::min(t, u);
	if (gap <= -std::max(8 * v, 16 * std::abs(u - t))) {
		return false;
	}
	const int e = 2 * narrow / 3;
	if (q->left >= p->right - e) {
		return false;
	}
	if (!largeDiffers) {
		return p->left < q->right - e;
	}
	if (p->left >= q->right - e || wideSpan >= 3 * narrow) {
		return false;
	}
	return edge < v / 3;
}

bool CColumnBuilder::IsBlockedBySeparator(const CDocumentObject* q) const
{
	if ((q->KindFlags & IOF_HorzSeparator) == 0) {
		return false;
	}
	const int tol = CDAParameters::Current().Resolution / 20;
	auto isSolidVertical = [](const CImageObject* s) {
		return (s->KindFlags & IOF_VertSeparator) != 0 && (s->KindFlags & IOF_CrossesText) == 0;
	};
	for (const CImageObject* s = q->GetPreviousSibling(); s != nullptr; s = s->GetPreviousSibling()) {
		if (isSolidVertical(s) && q->left < s->right + tol && s->left < q->right + tol && q->top < s->bottom + tol &&
			s->top < q->bottom + tol) {
			return true;
		}
	}
	for (const CImageObject* s = q->GetNextSibling(); s != nullptr; s = s->GetNextSibling()) {
		if (q->bottom + tol <= s->top) {
			return false;
		}
		if (isSolidVertical(s) && q->left < s->right + tol && s->left < q->right + tol && q->top < s->bottom + tol) {
			return true;
		}
	}
	return false;
}

CDocumentObject* CColumnBuilder::MergeIntoColumn(CDocumentObject* p, CGraphLink* link)
{
	CDocumentObject* q = otherEnd(link, p);
	CDocumentObject* column = NewColumnContainer();
	delete link;
	MoveGraphLinks(p, column);
	MoveGraphLinks(q, column);
	p->GetParentObject()->InsertChildBefore(p, column);
	AbsorbIntoColumn(column, p);
	AbsorbIntoColumn(column, q);
	return column;
}

void CColumnBuilder::AppendToColumn(CDocumentObject* column, CGraphLink* link)
{
	CDocumentObject* r = otherEnd(link, column);
	column->Rect() |= r->Rect();
	column->KindFlags = IOF_Paragraph | (column->KindFlags & InheritedBits);
	delete link;
	MoveGraphLinks(r, column);
	AbsorbIntoColumn(column, r);
}

void CColumnBuilder::AbsorbIntoColumn(CDocumentObject* column, CDocumentObject* object)
{
	column->Rect() |= object->Rect();
	if (object->Kind != 0) {
		object->Detach();
		column->AddChild(object);
	} else {
		moveChildrenInto(object, column);
		delete object;
	}
	column->SortChildrenByPosition();
}

void CColumnBuilder::LinkOverlappingChildren(CImageObject* parent)
{
	for (CImageObject* c = parent->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		CDocumentObject* first = DocumentOf(c);
		for (CImageObject* d = c->GetNextSibling(); d != nullptr; d = d->GetNextSibling()) {
			CDocumentObject* second = DocumentOf(d);
			if (first == nullptr || second == nullptr ||
				!(c->right > d->left && d->right > c->left && c->bottom > d->top && d->bottom > c->top)) {
				continue;
			}
			CGraphLink* link = new CGraphLink(nodeOf(first), nodeOf(second));
			link->SetDirectionAt(nodeOf(first), ND_Overlap);
			link->SetDirectionAt(nodeOf(second), ND_Overlap);
		}
	}
}

void CColumnBuilder::AbsorbSmallOverlaps(CImageObject* parent)
{
	for (CImageObject* child = parent->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		CDocumentObject* q = DocumentOf(child);
		if (q == nullptr || (q->Kind != 1 && q->Kind != 2)) {
			continue;
		}
		CGraphLink* link = firstLink(q);
		while (link != nullptr) {
			CDocumentObject* c = directionAt(link, q) == ND_Overlap ? otherEnd(link, q) : nullptr;
			if (c == nullptr || c->Height() > q->LineHeight / 2 || c->Width() > q->LineHeight) {
				link = nextLink(link, q);
				continue;
			}
			if (q->Kind == 2) {
				q->Rect() |= c->Rect();
			}
			// Deleting c removes its links, possibly more than one of q's: walk q's
			// links again.
			delete c;
			link = firstLink(q);
		}
	}
}

void CColumnBuilder::DissolveColumn(CDocumentObject* object)
{
	if (object == nullptr || object->Kind != 0) {
		return;
	}
	CImageObject* parent = object->GetParentObject();
	DA_STRUCT_CHECK(parent != nullptr, ColBuildUnit);
	while (CImageObject* child = object->GetFirstChild()) {
		child->Detach();
		parent->InsertChildBefore(object, child);
		DissolveColumn(DocumentOf(child));
	}
	delete object;
}

void MoveGraphLinks(CDocumentObject* from, CDocumentObject* to)
{
	DA_STRUCT_CHECK(from != nullptr && to != nullptr, ColBuildUnit);
	CGraphLink* link = firstLink(from);
	while (link != nullptr) {
		CGraphLink* next = nextLink(link, from);
		if (otherEnd(link, from) == to) {
			delete link;
		} else {
			link->MoveEnd(nodeOf(from), nodeOf(to));
		}
		link = next;
	}
}

void DropOuterLinks(CImageObject* container)
{
	DA_STRUCT_CHECK(container != nullptr, ColBuildUnit);
	for (CImageObject* child = container->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		CDocumentObject* node = DocumentOf(child);
		if (node == nullptr) {
			continue;
		}
		CGraphLink* link = firstLink(node);
		while (link != nullptr) {
			CGraphLink* next = nextLink(link, node);
			if (otherEnd(link, node)->GetParentObject() != container) {
				delete link;
			}
			link = next;
		}
	}
}

namespace {

// The middle of a channel that divides the block, or -1: the channel lies inside
// the block, runs through its height (up to half a line at either end), and no
// child reaches across its middle; there is a child on either side.
int32_t dividingChannelMiddle(const CDocumentObject& block, const CImageObject& channel)
{
	const int32_t tolerance = std::max(block.LineHeight, 1) / 2;
	const int32_t middle = (channel.left + channel.right) / 2;
	if (middle <= block.left || middle >= block.right || channel.top > block.top + tolerance ||
		channel.bottom < block.bottom - tolerance) {
		return -1;
	}
	bool left = false;
	bool right = false;
	for (const CImageObject* child = block.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (child->right <= middle) {
			left = true;
		} else if (child->left >= middle) {
			right = true;
		} else {
			return -1;
		}
	}
	return left && right ? middle : -1;
}

// Moves the children right of `middle` into a new block after `block`; both
// parts shrink to their children.
CDocumentObject* splitBlockAt(CDocumentObject* block, int32_t middle)
{
	CDocumentObject* right = CDocumentObject::InitFromImageObject(*block);
	CImageObject* child = block->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (child->left >= middle) {
			right->AddChildLast(child);
		}
		child = next;
	}
	block->SetRect(block->ChildrenBoundingRect(AllKinds));
	right->SetRect(right->ChildrenBoundingRect(AllKinds));
	block->GetParentObject()->InsertChildAfter(block, right);
	return right;
}

void splitTextBlock(CDocumentObject* block, const CImageObject& separators)
{
	for (const CImageObject* channel = separators.GetFirstChild(); channel != nullptr;
		 channel = channel->GetNextSibling()) {
		if ((channel->KindFlags & IOF_VertWhiteSeparator) == 0) {
			continue;
		}
		const int32_t middle = dividingChannelMiddle(*block, *channel);
		if (middle >= 0) {
			// Either part may hold further columns (channels are not in x order).
			CDocumentObject* right = splitBlockAt(block, middle);
			splitTextBlock(block, separators);
			splitTextBlock(right, separators);
			return;
		}
	}
}

} // namespace

void SplitBlocksAtSeparators(CImageObject* root, const CImageObject& separators)
{
	DA_STRUCT_CHECK(root != nullptr, ColBuildUnit);
	CImageObject* child = root->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (CDocumentObject* block = DocumentOf(child)) {
			if ((block->Kind == DOK_Paragraph || block->Kind == DOK_Text) && block->GetParentObject() != nullptr) {
				splitTextBlock(block, separators);
			} else {
				SplitBlocksAtSeparators(block, separators);
			}
		}
		child = next;
	}
}

} // namespace DAEmbed_PAVO4

#include "NeighbourFinder.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Sort.h>

#include <algorithm>
#include <climits>

namespace DAEmbed_PAVO4 {

namespace {

typedef int64_t int64;

// The root's rectangle: the whole coordinate range of a page.
const int32_t RootExtent = 32767;

// Reference points: containers and paragraphs are represented by points three quarters of a line height
// inside their edges, every other block by its horizontal centre.
int32_t refLeft(const CDocumentObject& o)
{
	if (o.Kind == DOK_Container || o.Kind == DOK_Paragraph) {
		return o.left + (3 * o.LineHeight) / 4;
	}
	return (o.left + o.right) / 2;
}

int32_t refRight(const CDocumentObject& o)
{
	if (o.Kind == DOK_Container || o.Kind == DOK_Paragraph) {
		return o.right - (3 * o.LineHeight) / 4;
	}
	return (o.left + o.right) / 2;
}

// Wide separators take no part in the right-neighbour search of the current orientation.
bool isSeparatorLike(const CImageObject& o)
{
	return (o.KindFlags & IOM_AnySeparator) != 0 && o.Width() > o.Height();
}

void transpose(CRect& r)
{
	std::swap(r.left, r.top);
	std::swap(r.right, r.bottom);
}

bool isTextBlock(const CDocumentObject& o)
{
	return o.Kind == DOK_Paragraph || o.Kind == DOK_Text;
}

CDocumentObject* asDocument(CImageObject* object)
{
	return static_cast<CDocumentObject*>(object);
}

} // namespace

CNeighbourFinderParams::CNeighbourFinderParams()
	: HorizontalTolerance(0), VerticalTolerance(0), MinSideMargin(ScaleByResolution(1, 72)),
	  VerticalMargin(ScaleByResolution(1, 72)), ShadowLimit(ScaleByResolution(1, 4)),
	  CurrentLeftMargin(ScaleByResolution(1, 72)), CurrentRightMargin(ScaleByResolution(1, 72))
{}

CNeighbourFinder::CNeighbourFinder(CNeighbourFinderParams* params_) : target(nullptr), params(params_), tolerance(0) {}

void CNeighbourFinder::FindRightNeighbours(CDocumentObject* o)
{
	candidates.DeleteAll();
	const CImageObject* parent = o->GetParentObject();
	if (isSeparatorLike(*o) || parent == nullptr) {
		return;
	}
	const int32_t t = tolerance;
	for (CImageObject* child = parent->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		CDocumentObject* n = asDocument(child);
		if (refLeft(*o) < refLeft(*n) && static_cast<int64>(n->top) < static_cast<int64>(o->bottom) - t &&
			static_cast<int64>(o->top) < static_cast<int64>(n->bottom) - t && refRight(*o) < refRight(*n) &&
			!isSeparatorLike(*n)) {
			candidates.Add(n);
		}
	}
	ZObj::Sort(candidates, [](CDocumentObject* a, CDocumentObject* b) { return refLeft(*a) < refLeft(*b); });

	// A candidate hidden behind a nearer one that overlaps it enough gets no link.
	for (int n = candidates.Size() - 1; n >= 1; n--) {
		const CDocumentObject& x = *candidates[n];
		for (int j = 0; j < n; j++) {
			const CDocumentObject& y = *candidates[j];
			const int64 s = std::min<int64>(std::min(x.Height(), y.Height()) / 2, params->ShadowLimit);
			if (x.top < static_cast<int64>(y.bottom) - t && y.top < static_cast<int64>(x.bottom) - t &&
				refRight(y) < refRight(x) && y.top < x.bottom - s && x.top < y.bottom - s && refRight(y) < refLeft(x) &&
				refRight(*o) < refLeft(y)) {
				candidates.DeleteAt(n);
				break;
			}
		}
	}
	for (int i = 0; i < candidates.Size(); i++) {
		CGraphLink* link = new CGraphLink(NodeOf(o), NodeOf(candidates[i]));
		link->FirstEnd()->Direction = ND_Right;
		link->SecondEnd()->Direction = ND_Left;
	}
	candidates.DeleteAll();
}

void CNeighbourFinder::linkAll(bool vertical)
{
	if (vertical) {
		for (CImageObject* child = target->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			transpose(child->Rect());
		}
		tolerance = params->VerticalTolerance;
		for (CImageObject* child = target->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			FindRightNeighbours(asDocument(child));
		}
		for (CImageObject* child = target->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			transpose(child->Rect());
		}
		// On transposed rectangles a right neighbour is the block below.
		for (CImageObject* child = target->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			CGraphNode* node = NodeOf(asDocument(child));
			for (CGraphLink* link = CGraphLink::FirstOf(node); link != nullptr; link = link->NextOf(node)) {
				CTaggedListNode* end = link->EndOf(node);
				if (end->Direction == ND_Left) {
					end->Direction = ND_Above;
				} else if (end->Direction == ND_Right) {
					end->Direction = ND_Below;
				} else {
					ZOBJ_INTERNAL_ERROR_TEXT(L"CNeighbourFinder: unexpected direction after the vertical pass",
											 end->Direction);
				}
			}
		}
		return;
	}
	tolerance = params->HorizontalTolerance;
	for (CImageObject* child = target->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		FindRightNeighbours(asDocument(child));
	}
}

bool CNeighbourFinder::isTextUnderline(const CImageObject& e, const CDocumentObject& root) const
{
	const int32_t g = ScaleByResolution(1, 20);
	auto touchesRule = [&](const CImageObject& p) {
		return (p.KindFlags & (IOF_VertSeparator | IOF_CrossesText)) == IOF_VertSeparator && e.left < p.right + g &&
			   p.left < e.right + g && e.top < p.bottom + g && p.top < e.bottom + g;
	};
	for (const CImageObject* p = e.GetPreviousSibling(); p != nullptr; p = p->GetPreviousSibling()) {
		if (touchesRule(*p)) {
			return false;
		}
	}
	for (const CImageObject* p = e.GetNextSibling(); p != nullptr && p->top < e.bottom + g; p = p->GetNextSibling()) {
		if (touchesRule(*p)) {
			return false;
		}
	}
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CDocumentObject& b = *static_cast<const CDocumentObject*>(child);
		if (!isTextBlock(b)) {
			continue;
		}
		const int32_t h = b.LineHeight;
		if (e.left < b.right && b.left < e.right && e.top < b.bottom + h / 2 && b.top < e.bottom + h / 2 &&
			b.top < e.top && std::max(e.right - b.right, b.left - e.left) < h / 3 && e.top - b.bottom < h / 2) {
			return true;
		}
	}
	return false;
}

CDocumentObject* CNeighbourFinder::Build(CImageObject* source, CImageObject* extras)
{
	CDocumentObject* root = new CDocumentObject(DOK_Container);
	root->SetRect(CRect(0, 0, RootExtent, RootExtent));
	target = root;
	for (CImageObject* s = source->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & IOF_Excluded) != 0) {
			continue;
		}
		CDocumentObject* block = CDocumentObject::InitFromImageObject(*s);
		block->MergeSortedChildren(s);
		root->AddChild(block);
	}
	// Underlines are judged against the blocks made from the source only.
	ZObj::CFastArray<CImageObject*, 32> added;
	for (CImageObject* e = extras->GetFirstChild(); e != nullptr; e = e->GetNextSibling()) {
		if (((e->KindFlags & IOF_HorzSeparator) != 0 && !isTextUnderline(*e, *root)) ||
			(e->KindFlags & IOF_VertSeparator) != 0) {
			added.Add(e);
		}
	}
	for (int i = 0; i < added.Size(); i++) {
		CDocumentObject* block = CDocumentObject::InitFromImageObject(*added[i]);
		block->MergeSortedChildren(added[i]);
		root->AddChild(block);
	}
	linkAll(true);
	linkAll(false);
	for (CImageObject* child = root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (isTextBlock(*asDocument(child))) {
			ExpandTextBlock(asDocument(child));
		}
	}
	root->SortChildrenByPosition();
	return root;
}

void CNeighbourFinder::Rebuild(CDocumentObject* target_)
{
	target = target_;
	for (CImageObject* child = target->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		NodeOf(asDocument(child))->DeleteAll();
	}
	linkAll(true);
	linkAll(false);
	target->SortChildren(CompareImageObjectsByPosition);
}

int32_t CNeighbourFinder::GapAbove(CDocumentObject* x) const
{
	int32_t m = 0;
	CGraphNode* node = NodeOf(x);
	for (CGraphLink* link = CGraphLink::FirstOf(node); link != nullptr; link = link->NextOf(node)) {
		if (link->DirectionAt(node) == ND_Above) {
			m = std::max(m, DocumentOfNode(link->OtherNode(node))->bottom);
		}
	}
	return static_cast<int32_t>(std::min<int64>((static_cast<int64>(x->top) - m) / 2, x->LineHeight / 4));
}

int32_t CNeighbourFinder::GapLeft(CDocumentObject* x) const
{
	int32_t m = 0;
	CGraphNode* node = NodeOf(x);
	for (CGraphLink* link = CGraphLink::FirstOf(node); link != nullptr; link = link->NextOf(node)) {
		if (link->DirectionAt(node) == ND_Left) {
			m = std::max(m, DocumentOfNode(link->OtherNode(node))->right);
		}
	}
	return static_cast<int32_t>((static_cast<int64>(x->left) - m) / 2);
}

int32_t CNeighbourFinder::GapRight(CDocumentObject* x) const
{
	int32_t m = INT_MAX;
	CGraphNode* node = NodeOf(x);
	for (CGraphLink* link = CGraphLink::FirstOf(node); link != nullptr; link = link->NextOf(node)) {
		if (link->DirectionAt(node) == ND_Right) {
			m = std::min(m, DocumentOfNode(link->OtherNode(node))->left);
		}
	}
	return static_cast<int32_t>(std::min<int64>((static_cast<int64>(m) - x->right) / 2, INT_MAX));
}

void CNeighbourFinder::ExpandTextBlock(CDocumentObject* x)
{
	const int32_t m = params->MinSideMargin;
	const int32_t v = params->VerticalMargin;
	const int32_t above = std::max(v, GapAbove(x));
	const int32_t leftMargin = std::max(m, std::min(4 * m, GapLeft(x)));
	const int32_t rightMargin = std::max(m, std::min(4 * m, GapRight(x)));
	params->CurrentLeftMargin = leftMargin;
	params->CurrentRightMargin = rightMargin;
	x->top = std::max(0, x->top - above);
	x->left = std::max(0, x->left - leftMargin);
	x->bottom += v;
	x->right += rightMargin;
	for (CImageObject* child = x->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		child->top = std::max(0, child->top - (child == x->GetFirstChild() ? above : v));
		child->left = std::max(0, child->left - leftMargin);
		child->bottom += v;
		child->right += rightMargin;
	}
}

} // namespace DAEmbed_PAVO4

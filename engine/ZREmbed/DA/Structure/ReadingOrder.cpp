#include "ReadingOrder.h"

#include "StructureErrors.h"

#include <ZREmbed/DA/Core/DocumentObject.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

const wchar_t* const ColBuildUnit = L"ZREmbed/DA/Src/ColBuild";

// Pictures, words, frames and paragraphs: the content of a page's blocks.
const uint32_t IOM_BlockContent = 0x61201;

// Blocks that may cross a separator: pictures, horizontal rules, words, frames
// and paragraphs.
const uint32_t CrossingBlocks = 0x61205;

int centreX(const CImageObject* o)
{
	return (o->left + o->right) / 2;
}

int centreY(const CImageObject* o)
{
	return (o->top + o->bottom) / 2;
}

bool isColumnContainer(const CImageObject* o)
{
	const CDocumentObject* document = o->GetConstDocumentObject();
	return document != nullptr && document->Kind == 0;
}

} // namespace

CReadingOrderSorter::CReadingOrderSorter(const CImageObject* source) : source(source)
{
	DA_STRUCT_CHECK(source != nullptr, ColBuildUnit);
}

void CReadingOrderSorter::Sort(CImageObject* container)
{
	container->SortChildrenByPosition();
	segments.DeleteAllChildren();
	const int meanHeight =
		container->SumChildrenHeights(IOM_BlockContent) / (container->CountChildren(IOM_BlockContent) + 1);
	const int unit = meanHeight / 3;
	for (const CImageObject* child = source->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & IOF_VertWhiteSeparator) != 0) {
			AddSeparatorSegments(container, child, unit);
		}
	}
	OrderChildren(container);
	for (CImageObject* child = container->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (isColumnContainer(child)) {
			Sort(child);
		}
	}
}

void CReadingOrderSorter::AddSeparatorSegments(const CImageObject* container, const CImageObject* separator, int unit)
{
	const int minLength = std::max(2 * container->Height() / 3, 3 * unit);
	if (separator->Height() < minLength) {
		return;
	}
	const int width = separator->Width();
	CImageObject* segment = separator->Clone();
	const int x = (segment->left + segment->right) / 2;
	segment->left = x;
	segment->right = x + 1;
	// A stretch keeps a unit clear of the container's ends and half a unit clear
	// of the blocks around it.
	auto clipped = [&](int top, int bottom) {
		CImageObject* piece = segment->Clone();
		piece->top = std::max(top + unit / 2, container->top + unit);
		piece->bottom = std::min(bottom - unit / 2, container->bottom - unit);
		return piece;
	};
	for (const CImageObject* c = container->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		const bool crosses = c->left < segment->right - 4 * width && segment->left < c->right - 4 * width &&
							 c->top < segment->bottom && segment->top < c->bottom;
		if ((c->KindFlags & CrossingBlocks) == 0 || !crosses) {
			continue;
		}
		if (c->top - segment->top > minLength) {
			segments.AddChildLast(clipped(segment->top, c->top));
		}
		segment->top = c->bottom;
	}
	if (segment->bottom - segment->top > minLength) {
		segments.AddChildLast(clipped(segment->top, segment->bottom));
	}
	delete segment;
}

void CReadingOrderSorter::OrderChildren(CImageObject* container)
{
	const CImageObject* barrier = nullptr;
	CImageObject* r = container->GetFirstChild();
	while (r != nullptr) {
		CImageObject* following = r->GetNextSibling();
		if ((r->KindFlags & IOF_HorzSeparator) != 0 && r->Width() > 9 * container->Width() / 10) {
			barrier = r;
			r = following;
			continue;
		}
		CImageObject* s = barrier != nullptr ? const_cast<CImageObject*>(barrier) : container->GetFirstChild();
		for (; s != r; s = s->GetNextSibling()) {
			if (ShouldSwap(s, r)) {
				r->Detach();
				container->InsertChildBefore(s, r);
				break;
			}
		}
		r = following;
	}
}

bool CReadingOrderSorter::ShouldSwap(const CImageObject* s, const CImageObject* r) const
{
	// r wholly above s.
	if (r->bottom < s->top && (r->left < centreX(s) || centreX(r) < s->right)) {
		return true;
	}
	// s wholly above r.
	if (s->bottom < r->top && (s->left < centreX(r) || centreX(s) < r->right)) {
		return false;
	}
	const bool byDefault = r->bottom < centreY(s);
	if (s->top < r->bottom && r->top < s->bottom) {
		if (byDefault && (r->left < centreX(s) || centreX(r) < s->right)) {
			return true;
		}
		if (s->bottom < centreY(r) && (centreX(s) < r->right || s->left < centreX(r))) {
			return false;
		}
		if (centreX(r) < s->left) {
			return true;
		}
		if (centreX(s) < r->left) {
			return false;
		}
	}
	for (const CImageObject* g = segments.GetFirstChild(); g != nullptr; g = g->GetNextSibling()) {
		if (g->top < s->bottom && g->top < r->bottom && s->top < g->bottom && r->top < g->bottom) {
			const int gx = (g->left + g->right) / 2;
			if (s->right < gx && gx < r->left) {
				return false;
			}
			if (r->right < gx && gx < s->left) {
				return true;
			}
		}
	}
	return byDefault;
}

} // namespace DAEmbed_PAVO4

#include "LargeObjectMerger.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

typedef int64_t int64;

// Objects that are never collected as loose fragments.
const uint32_t NotAFragmentBits = IOF_Inverted | IOF_HorzLine | IOF_VertLine | IOF_Picture;

int64 area(const CRect& rect)
{
	return rect.IsEmpty() ? 0 : static_cast<int64>(rect.Width()) * rect.Height();
}

bool overlapsVertically(const CRect& a, const CRect& b)
{
	return b.top < a.bottom && a.top < b.bottom;
}

// E ∩ Y equals Y: Y lies within E.
bool liesWithin(const CRect& y, const CRect& e)
{
	return y.left >= e.left && y.top >= e.top && y.right <= e.right && y.bottom <= e.bottom && y.left < y.right &&
		   y.top < y.bottom;
}

bool overlapsStrictly(const CRect& a, const CRect& b)
{
	return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

CLargeObjectMergerParams::CLargeObjectMergerParams()
	: LineLimit(10), MinimumSize(ScaleByResolution(1, 2)), WordsPerLine(5), HorizontalMargin(ScaleByResolution(1, 72)),
	  VerticalMargin(ScaleByResolution(1, 72))
{}

bool IsInsideLargeObject(const CImageObject& p, const CImageObject& x)
{
	if (!x.HasChildren()) {
		return overlapsStrictly(p, x);
	}
	bool partOnLeft = false;
	bool partOnRight = false;
	for (const CImageObject* n = x.GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
		if (n->left >= p.left && n->top >= p.top - 1 && n->right <= p.right && n->bottom <= p.bottom + 1) {
			continue;
		}
		if (n->left < p.right - 1 && p.left < n->right - 1 && n->top < p.bottom && p.top < n->bottom) {
			CRect common;
			common.IntersectRect(*n, p);
			const bool dense = 3 * area(*n) < 16 * static_cast<int64>(n->PixelCount);
			if (dense && std::min(area(*n), area(p)) < 10 * area(common)) {
				return true;
			}
		} else if (n->top <= p.bottom && p.top <= n->bottom) {
			if (n->right < p.right) {
				partOnLeft = true;
			} else {
				partOnRight = true;
			}
		}
	}
	return partOnLeft && partOnRight;
}

void CLargeObjectMerger::Run(CImageObject* container)
{
	for (CImageObject* x = container->GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		if ((x->KindFlags & IOF_Picture) == 0) {
			continue;
		}
		if (std::min(x->Width(), x->Height()) > params->MinimumSize) {
			ExamineLargeObject(x);
		}
		CRect united = *x;
		for (const CImageObject* y = x->GetNextSibling(); y != nullptr && overlapsVertically(*x, *y);
			 y = y->GetNextSibling()) {
			if ((y->KindFlags & IOF_Picture) == 0) {
				continue;
			}
			CRect candidate;
			candidate.UnionRect(united, *y);
			if (area(candidate) < area(united) + area(*y)) {
				united = candidate;
			}
		}
		if (area(united) > area(*x) && std::min(united.Width(), united.Height()) > params->MinimumSize) {
			CImageObject standIn(united);
			container->InsertChildAfter(x, &standIn);
			ExamineLargeObject(&standIn);
			standIn.Detach();
		}
	}
}

void CLargeObjectMerger::ExamineLargeObject(CImageObject* x)
{
	int32_t words = 0;
	int32_t lines = 0;
	for (const CImageObject* y = x->GetNextSibling(); y != nullptr && overlapsVertically(*x, *y);
		 y = y->GetNextSibling()) {
		if ((y->KindFlags & IOF_Inverted) == 0 && y->left < x->right && x->left < y->right &&
			IsInsideLargeObject(*y, *x)) {
			words += (y->KindFlags & IOM_AnyWord) != 0 ? 1 : 0;
			lines += (y->KindFlags & IOM_AnyLine) != 0 ? 1 : 0;
		}
	}
	const bool textLike = lines >= params->LineLimit || words <= std::max(params->WordsPerLine * lines, 2);
	if (textLike) {
		if (words < (3 * lines) / 2) {
			const CImageObject* parent = x->GetParentObject();
			for (CImageObject* s = parent == nullptr ? nullptr : parent->GetFirstChild(); s != nullptr;
				 s = s->GetNextSibling()) {
				if ((s->KindFlags & IOM_AnyWord) != 0 && (s->KindFlags & IOF_Inverted) == 0 &&
					overlapsStrictly(*s, *x) && IsInsideLargeObject(*s, *x)) {
					s->KindFlags |= IOF_LargeObject;
				}
			}
		}
		if (lines > 0) {
			return;
		}
	}
	CRect grown(x->left - params->HorizontalMargin, x->top - params->VerticalMargin, 0, 0);
	grown.right = std::max(x->right + params->HorizontalMargin, grown.left);
	grown.bottom = std::max(x->bottom + params->VerticalMargin, grown.top);
	CImageObject* next = nullptr;
	for (CImageObject* y = x->GetNextSibling(); y != nullptr && overlapsVertically(*x, *y); y = next) {
		next = y->GetNextSibling();
		if ((y->KindFlags & NotAFragmentBits) == 0 && liesWithin(*y, grown) && IsInsideLargeObject(*y, *x)) {
			output->AddChildLast(y);
		}
	}
}

} // namespace DAEmbed_PAVO4

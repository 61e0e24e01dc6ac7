#include "LayoutBuilder.h"

#include "ParagraphAccess.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

typedef int64_t int64;

// Pictures, frames and paragraphs: the neighbours that shrink a paragraph's reach.
const uint32_t BlockNeighbourBits = IOF_Picture | IOF_Frame | IOF_Paragraph;
// Frames and excluded objects stay in the text whatever they are.
const uint32_t KeptBits = IOF_Frame | IOF_Excluded;

int64 area(const CRect& rect)
{
	return rect.IsEmpty() ? 0 : static_cast<int64>(rect.Width()) * rect.Height();
}

int64 overlapArea(const CRect& a, const CRect& b)
{
	CRect common;
	return common.IntersectRect(a, b) ? area(common) : 0;
}

bool differInInversion(const CImageObject& a, const CImageObject& b)
{
	return ((a.KindFlags ^ b.KindFlags) & IOF_Inverted) != 0;
}

} // namespace

CLayoutBuilderParams::CLayoutBuilderParams() : MinAllowance(ScaleByResolution(1, 5)), SpanRatio(2, 3), HeightRatio(2, 3)
{}

CLayoutBuilder::CLayoutBuilder(CImageObject* source, CImageObject* barriers_, const CLayoutBuilderParams* params_)
	: CAbstractLineBuilder(source), barriers(barriers_), params(params_)
{}

bool CLayoutBuilder::IsSeed(CImageObject* object)
{
	return (object->KindFlags & IOF_Inverted) == 0 && (object->KindFlags & IOM_AnyWordOrParagraph) != 0;
}

bool CLayoutBuilder::TryAttach(CImageObject** currentPointer, CImageObject* x)
{
	CImageObject* current = *currentPointer;
	if (differInInversion(*current, *x)) {
		return false;
	}
	const int32_t s = std::max(ObjectLineSpacing(*current), ObjectLineSpacing(*x));
	const int32_t t = std::max(ObjectLineHeight(*current), ObjectLineHeight(*x));
	const int32_t allowance = std::max({3 * s / 2, 2 * t, params->MinAllowance});
	const bool candidateIsLine = (x->KindFlags & IOM_AnyLine) != 0;
	if (candidateIsLine && (current->KindFlags & IOF_Paragraph) != 0 && ParagraphAccepts(*current, *x, allowance) &&
		!IsCrowded(*current, *x)) {
		ParagraphAbsorb(current, x);
		return true;
	}
	if (candidateIsLine && (current->KindFlags & IOM_AnyLine) != 0 && LinesAlign(*x, *current, allowance)) {
		current->Absorb(x);
		return true;
	}
	return false;
}

bool CLayoutBuilder::LinesAlign(const CImageObject& p, const CImageObject& q, int32_t allowance) const
{
	const int64 m1 = static_cast<int64>(p.bottom) - q.top;
	const int64 m2 = static_cast<int64>(q.bottom) - p.top;
	if (m1 <= 0 || m2 <= 0) {
		return false;
	}
	const int64 gap = std::max(static_cast<int64>(p.left) - q.right, static_cast<int64>(q.left) - p.right);
	if (gap > allowance) {
		return false;
	}
	const int64 lo = std::min(m1, m2);
	const int64 hi = std::max(m1, m2);
	if (!(hi * params->SpanRatio.Numerator() < lo * params->SpanRatio.Denominator())) {
		return false;
	}
	// Every text object is at least one pixel tall; a flat one cannot be compared and never joins.
	const int64 smaller = std::min(p.Height(), q.Height());
	if (smaller <= 0) {
		return false;
	}
	const int64 d = std::llabs(static_cast<int64>(p.Height()) - q.Height()) / smaller;
	if (!(d * params->HeightRatio.Denominator() < params->HeightRatio.Numerator())) {
		return false;
	}
	if (p.right >= q.left && q.right >= p.left) {
		return true;
	}
	const bool pIsLeft = p.right < q.left;
	const int32_t g0 = pIsLeft ? p.right : q.right;
	const int32_t g1 = pIsLeft ? q.left : p.left;
	const int32_t y0 = std::max(p.top, q.top);
	const int32_t y1 = std::min(p.bottom, q.bottom);
	if (barriers == nullptr) {
		return true;
	}
	for (const CImageObject* s = barriers->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & IOF_CrossesText) == 0 && s->right > g0 && s->left < g1 && s->bottom > y0 && s->top < y1) {
			return false;
		}
	}
	return true;
}

bool CLayoutBuilder::ParagraphAccepts(const CImageObject& p, const CImageObject& line, int32_t allowance) const
{
	const int64 gap = std::max(static_cast<int64>(line.left) - p.right, static_cast<int64>(p.left) - line.right);
	if (gap > allowance / 2) {
		return false;
	}
	if (gap > allowance / 4 && 2 * static_cast<int64>(line.Width()) > p.Width()) {
		return false;
	}
	int64 covered = 0;
	const CImageObject* container = p.GetParentObject();
	if (container != nullptr) {
		for (const CImageObject* n = container->GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
			if (n != &p && (n->KindFlags & BlockNeighbourBits) != 0) {
				covered += overlapArea(*n, p);
			}
		}
	}
	int32_t reach = allowance;
	if (covered >= 16 * static_cast<int64>(ObjectLineHeight(p))) {
		reach = allowance / 2;
	} else if (p.left <= line.left && line.right <= p.right && p.top <= line.top && line.bottom <= p.bottom) {
		reach = 2 * allowance;
	}
	for (const CImageObject* k = p.GetFirstChild(); k != nullptr; k = k->GetNextSibling()) {
		if (LinesAlign(*k, line, reach)) {
			return true;
		}
	}
	return false;
}

bool CLayoutBuilder::IsCrowded(const CImageObject& p, const CImageObject& line) const
{
	CRect joined;
	joined.UnionRect(p, line);
	int64 inJoined = 0;
	int64 inParagraph = 0;
	const CImageObject* container = p.GetParentObject();
	if (container != nullptr) {
		for (const CImageObject* n = container->GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
			if (n == &p || n == &line) {
				continue;
			}
			const int64 common = overlapArea(*n, joined);
			if (common > 0) {
				inJoined += common;
				inParagraph += overlapArea(*n, p);
			}
		}
	}
	return 8 * area(line) < inJoined - inParagraph;
}

CFinalTextFilterParams::CFinalTextFilterParams()
	: PictureSize(ScaleByResolution(1, 3)), SmallBlockHeight(ScaleByResolution(1, 8)),
	  TextBlockWidth(ScaleByResolution(1, 15)), SmallWidth(ScaleByResolution(1, 12)),
	  SmallWidthStrict(ScaleByResolution(1, 20)), SmallHeight(ScaleByResolution(1, 15)),
	  SmallHeightStrict(ScaleByResolution(1, 20))
{}

void CFinalTextFilter::Apply(CImageObject* text)
{
	CImageObject* next = nullptr;
	for (CImageObject* o = text->GetFirstChild(); o != nullptr; o = next) {
		next = o->GetNextSibling();
		const uint32_t flags = o->KindFlags;
		const int64 w = o->Width();
		const int64 h = o->Height();
		bool move = false;
		if ((flags & KeptBits) != 0) {
			continue;
		}
		if ((flags & IOF_PictureContent) != 0) {
			move = true;
		} else if ((flags & IOF_Paragraph) != 0 && IsSmallBlock(*o)) {
			move = true;
		} else if ((flags & IOM_AnyWord) != 0 && IsSmallWord(*o) && !HasTextAround(*text, *o) &&
				   !IsRuledCellEntry(*o) && (flags & IOF_Persistent) == 0) {
			move = true;
		} else if ((flags & IOM_AnyWordOrParagraph) != 0 && (flags & IOF_Picture) == 0) {
			continue;
		} else {
			const bool bigEnough = (flags & IOF_Picture) != 0
									   ? std::min(w, h) >= Params->PictureSize
									   : 5 * std::max(w, h) >= 3 * static_cast<int64>(Params->PictureSize);
			const bool dense =
				o->RunCount >= 5 * h / 4 || o->TopEdgePixelCount >= 5 * w / 4 || o->PixelCount >= w * h / 8;
			move = !bigEnough || !dense;
		}
		if (move) {
			Target->AddChildLast(o);
		} else if (std::min(w, h) > Params->PictureSize && (flags & IOF_Inverted) == 0) {
			o->KindFlags = IOF_Picture | (flags & (IOF_Persistent | IOF_Pending));
		}
	}
}

bool CFinalTextFilter::IsSmallBlock(const CImageObject& o) const
{
	const int64 w = o.Width();
	const int64 h = o.Height();
	if (!CDAParameters::Current().Flag20) {
		return h < Params->SmallBlockHeight;
	}
	return h < Params->SmallBlockHeight && (w < Params->SmallWidth || (h < Params->SmallHeight && w < 8 * h));
}

bool CFinalTextFilter::IsSmallWord(const CImageObject& o) const
{
	const int64 w = o.Width();
	const int64 h = o.Height();
	if (!CDAParameters::Current().Flag20) {
		return w < Params->SmallWidth || (h < Params->SmallHeight && w < 8 * h);
	}
	if ((o.KindFlags & IOF_SmallText) != 0) {
		return false;
	}
	return w < Params->SmallWidthStrict || (h < Params->SmallHeightStrict && w < 8 * h);
}

bool CFinalTextFilter::IsRuledCellEntry(const CImageObject& o) const
{
	if (Rules == nullptr || (o.Width() < Params->SmallWidthStrict && o.Height() < Params->SmallHeightStrict)) {
		return false;
	}
	bool above = false;
	bool below = false;
	bool left = false;
	bool right = false;
	for (const CImageObject* r = Rules->GetFirstChild(); r != nullptr; r = r->GetNextSibling()) {
		if ((r->KindFlags & (IOF_HorzSeparator | IOF_HorzSeparatorAux)) != 0 && r->left <= o.left &&
			o.right <= r->right) {
			above = above || r->bottom <= o.top;
			below = below || r->top >= o.bottom;
		} else if ((r->KindFlags & (IOF_VertSeparator | IOF_VertSeparatorAux)) != 0 && r->top <= o.top &&
				   o.bottom <= r->bottom) {
			left = left || r->right <= o.left;
			right = right || r->left >= o.right;
		}
	}
	return above && below && left && right;
}

bool CFinalTextFilter::HasTextAround(const CImageObject& text, const CImageObject& o) const
{
	const int64 oh = o.Height();
	for (const CImageObject* n = text.GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
		if ((n->KindFlags & IOF_Paragraph) != 0) {
			const int64 lh = ObjectLineHeight(*n);
			const int64 ls = ObjectLineSpacing(*n);
			if (n->Height() > 2 * static_cast<int64>(Params->SmallBlockHeight) &&
				n->Width() > 2 * static_cast<int64>(Params->TextBlockWidth) && n->left - lh < o.left &&
				o.right < n->right + lh && o.top < n->bottom + lh + ls && n->top < o.bottom + lh + ls &&
				2 * oh < 3 * lh && 2 * lh < 3 * oh) {
				return true;
			}
		} else if ((n->KindFlags & IOM_AnyLine) != 0) {
			const int64 d = n->Height();
			const int64 k = 3 * d / 2;
			if (d > Params->SmallHeight && n->Width() > 2 * static_cast<int64>(Params->SmallWidth) &&
				n->left - d < o.left && o.right < n->right + d && o.top < n->bottom + k && n->top < o.bottom + k &&
				2 * oh < 3 * d && 2 * d < 3 * oh) {
				return true;
			}
		}
	}
	return false;
}

} // namespace DAEmbed_PAVO4

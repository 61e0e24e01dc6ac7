#include "SingleColumnDetector.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;
using ZObj::int64;

namespace {

const uint32_t WhiteSeparatorBits = IOF_HorzWhiteSeparator | IOF_VertWhiteSeparator;

bool differInInversion(const CImageObject* a, const CImageObject* b)
{
	return ((a->KindFlags ^ b->KindFlags) & IOF_Inverted) != 0;
}

} // namespace

CSeparatorGroupBuilder::CSeparatorGroupBuilder(CImageObject* source, int32_t verticalTolerance)
	: CAbstractLineBuilder(source), HorizontalTolerance(CDAParameters::Current().Resolution / 4),
	  VerticalTolerance(verticalTolerance)
{
	source->SortChildren(CompareImageObjectsByLeft);
}

bool CSeparatorGroupBuilder::IsNextInRange(CImageObject* current, CImageObject* next)
{
	return next->left - HorizontalTolerance <= current->right;
}

bool CSeparatorGroupBuilder::IsPreviousInRange(CImageObject* current, CImageObject* previous)
{
	// Twice the tolerance backwards.
	return current->left <= 2 * HorizontalTolerance + previous->right;
}

bool CSeparatorGroupBuilder::TryAttach(CImageObject** current, CImageObject* candidate)
{
	CImageObject* c = *current;
	if (differInInversion(c, candidate)) {
		return false;
	}
	if (candidate->left < c->right + HorizontalTolerance && c->left < candidate->right + HorizontalTolerance &&
		candidate->top < c->bottom + VerticalTolerance && c->top < candidate->bottom + VerticalTolerance) {
		c->Absorb(candidate);
		return true;
	}
	return false;
}

CSingleColumnDetector::CSingleColumnDetector(const CRXYCBlock* examined, int32_t) : block(examined), separatorSum(0)
{
	ZOBJ_ASSERT(examined != nullptr);
}

bool CSingleColumnDetector::Detect()
{
	const CImageObject& text = block->Words;
	const int32_t U = block->TextHeight;
	// Large objects count like separators.
	int64 sum = 0;
	for (const CImageObject* c = text.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & IOF_PictureContent) != 0) {
			continue;
		}
		const int32_t shorter = std::min(c->Width(), c->Height());
		if (shorter > 4 * U ||
			(shorter > U && ((c->KindFlags & IOF_LetterClass80) == 0 || (c->KindFlags & IOF_Inverted) != 0))) {
			sum += std::max(c->Width(), c->Height());
		}
	}
	separatorSum = static_cast<int32_t>(sum);
	CImageObject separators;
	block->Objects.CopyMatchingChildrenTo(&separators, IOM_VertSeparators);
	FilterSeparators(separators);
	if (separators.HasChildren()) {
		separatorSum += separators.SumChildrenHeights(IOF_VertSeparator);
		CSeparatorGroupBuilder(&separators, 0).Build();
		separators.SortChildrenByPosition();
		if (!CDAParameters::Current().SingDetResult) {
			DropSeparatorsWithoutText(separators);
		}
	}
	const int64 a = separators.SumChildrenHeights(AllKinds);
	const int64 H = text.Height();
	if ((H - separatorSum) / 2 < a) {
		return false;
	}
	int64 covered = 0;
	int64 previousBottom = -32768;
	for (const CImageObject* c = text.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & IOM_AnyWord) == 0 || c->bottom <= previousBottom || 3 * c->Height() >= c->Width()) {
			continue;
		}
		covered += c->bottom - (previousBottom + 4 * U < c->top ? c->top : previousBottom);
		previousBottom = c->bottom;
	}
	return a < (covered - separatorSum) / 2;
}

void CSingleColumnDetector::FilterSeparators(CImageObject& separators) const
{
	const int32_t U = block->TextHeight;
	const int32_t V = block->LineGap;
	CRect r = block->Words.ChildrenBoundingRect(IOM_AnyWord);
	r.left += 4 * U;
	r.right = std::max(r.right - 4 * U, r.left);
	r.bottom = std::max(r.bottom, r.top);
	const int32_t g = std::max((U + V) / 2, 3 * U / 5);
	const int32_t h = separatorSum <= 8 * U ? (block->bottom - block->top) / 2 : 0;
	for (CImageObject* s = separators.GetFirstChild(); s != nullptr;) {
		CImageObject* next = s->GetNextSibling();
		bool keep = (s->KindFlags & IOF_CrossesText) == 0 && r.left <= s->left && s->right <= r.right;
		if (keep && (s->KindFlags & WhiteSeparatorBits) != 0) {
			keep = s->Width() >= g && s->Height() >= std::min(h, 8 * s->Width());
		}
		if (!keep) {
			delete s;
		}
		s = next;
	}
}

void CSingleColumnDetector::DropSeparatorsWithoutText(CImageObject& separators) const
{
	const int32_t U = block->TextHeight;
	for (CImageObject* s = separators.GetFirstChild(); s != nullptr;) {
		CImageObject* next = s->GetNextSibling();
		if ((s->KindFlags & IOF_VertSeparator) != 0) {
			s = next;
			continue;
		}
		CRect leftSide;
		CRect rightSide;
		const CImageObject* t = block->Words.GetFirstChild();
		while (t != nullptr && t->bottom < s->top) {
			t = t->GetNextSibling();
		}
		for (; t != nullptr && t->top < s->bottom; t = t->GetNextSibling()) {
			const uint32_t f = t->KindFlags;
			const bool counts = ((f & IOM_AnyLine) != 0 || ((f & IOM_AnyWord) != 0 && 4 * t->Height() < t->Width()) ||
								 ((f & IOF_Picture) != 0 && std::min(t->Height(), t->Width()) > 3 * U)) &&
								t->top < s->bottom - U && s->top < t->bottom - U;
			if (counts) {
				CRect& side = s->left < t->left ? rightSide : leftSide;
				side.UnionRect(side, *t);
			}
			if (leftSide.Height() > 3 * U && rightSide.Height() > 3 * U) {
				break;
			}
		}
		if (std::min(leftSide.Height(), rightSide.Height()) < 3 * U) {
			delete s;
		}
		s = next;
	}
}

} // namespace DAEmbed_PAVO4

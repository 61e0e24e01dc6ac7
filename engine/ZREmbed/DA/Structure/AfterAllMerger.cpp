#include "AfterAllMerger.h"

#include "StructureErrors.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

const wchar_t* const MergerUnit = L"ZREmbed/DA/Src/AfterAllMerger";

bool isTextBlock(const CDocumentObject* block)
{
	return block != nullptr && (block->Kind == 1 || block->Kind == 2);
}

bool isPicture(const CImageObject* object)
{
	const CDocumentObject* document = object->GetConstDocumentObject();
	return (document != nullptr && document->Kind == 3) || (object->KindFlags & IOF_Picture) != 0;
}

bool comesWithin(const CImageObject* x, const CImageObject* s, int d)
{
	return x->left < s->right + d && s->left < x->right + d && x->top < s->bottom + d && s->top < x->bottom + d;
}

CRect boundsOf(const CImageObject* a, const CImageObject* b)
{
	return a->Rect() | b->Rect();
}

long long areaOf(const CImageObject* o)
{
	return static_cast<long long>(o->Width()) * o->Height();
}

// Area-weighted mean of two values; 0 when both areas are 0.
int weightedMean(long long areaA, int a, long long areaB, int b)
{
	const long long total = areaA + areaB;
	return total == 0 ? 0 : static_cast<int>((areaA * a + areaB * b) / total);
}

} // namespace

CAfterAllMerger::CAfterAllMerger(CImageObject* root, const CImageObject* letters) : root(root), letters(letters)
{
	DA_STRUCT_CHECK(root != nullptr, MergerUnit);
}

void CAfterAllMerger::Run()
{
	for (CImageObject* half = root->GetFirstChild(); half != nullptr; half = half->GetNextSibling()) {
		for (CImageObject* band = half->GetFirstChild(); band != nullptr; band = band->GetNextSibling()) {
			for (CImageObject* x = band->GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
				CDocumentObject* chain = x->GetDocumentObject();
				if (chain != nullptr && chain->Kind == 0) {
					MergeChain(chain);
				}
			}
		}
	}
	for (CImageObject* half = root->GetFirstChild(); half != nullptr; half = half->GetNextSibling()) {
		for (CImageObject* band = half->GetFirstChild(); band != nullptr; band = band->GetNextSibling()) {
			CDocumentObject* bandObject = band->GetDocumentObject();
			DA_STRUCT_CHECK(bandObject != nullptr, MergerUnit);
			RemoveContainedBlocks(bandObject);
		}
	}
}

void CAfterAllMerger::MergeChain(CDocumentObject* chain)
{
	bool changed = true;
	while (changed) {
		changed = false;
		CImageObject* a = chain->GetFirstChild();
		while (a != nullptr && a->GetNextSibling() != nullptr) {
			CImageObject* b = a->GetNextSibling();
			CDocumentObject* first = a->GetDocumentObject();
			CDocumentObject* second = b->GetDocumentObject();
			if (!isTextBlock(first)) {
				a = b;
				continue;
			}
			if (isTextBlock(second) && ((first->KindFlags ^ second->KindFlags) & IOF_Inverted) == 0) {
				const bool clear = IsGapClear(first, second, chain);
				if (ShouldMerge(first, second, clear)) {
					// A word block and a paragraph block that both lie at a picture stay
					// apart.
					const bool bothNearPicture =
						((first->Kind == 2 && second->Kind == 1) || (first->Kind == 1 && second->Kind == 2)) &&
						IsNearPicture(first->Kind == 2 ? first : second, chain) &&
						IsNearPicture(first->Kind == 2 ? second : first, chain);
					if (!bothNearPicture && !PictureInGap(first, second)) {
						a = MergeBlocks(first, second);
						changed = true;
						continue;
					}
				}
			}
			if ((b->KindFlags & IOM_AnySeparator) != 0) {
				delete b;
				changed = true;
			} else {
				a = b;
			}
		}
	}
}

bool CAfterAllMerger::IsGapClear(const CDocumentObject* a, const CDocumentObject* b, const CDocumentObject* chain) const
{
	const CImageObject* band = chain->GetParentObject();
	DA_STRUCT_CHECK(band != nullptr, MergerUnit);
	const CRect spanned = boundsOf(a, b);
	const int t = CDAParameters::Current().Resolution / 10;
	for (const CImageObject* s = band->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if (TreeOverlapsRect(s, spanned, t) && !TreeOverlapsRect(s, a->Rect(), t) &&
			!TreeOverlapsRect(s, b->Rect(), t)) {
			return false;
		}
	}
	return true;
}

bool TreeOverlapsRect(const CImageObject* s, const CRect& r, int t)
{
	if (r.left >= s->right - t || s->left >= r.right - t || r.top >= s->bottom - t || s->top >= r.bottom - t) {
		return false;
	}
	if (s->GetFirstChild() == nullptr) {
		return true;
	}
	for (const CImageObject* c = s->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (TreeOverlapsRect(c, r, t)) {
			return true;
		}
	}
	return false;
}

bool CAfterAllMerger::ShouldMerge(const CDocumentObject* a, const CDocumentObject* b, bool clear) const
{
	const int gap = std::max(a->top - b->bottom, b->top - a->bottom);
	const int widest = std::max(a->Width(), b->Width());
	const int narrowest = std::min(a->Width(), b->Width());
	if (CDAParameters::Current().SingDetResult && gap < widest / 20) {
		return true;
	}
	if (clear && (gap < boundsOf(a, b).Width() / 25 || gap < (a->Width() + b->Width()) / 40)) {
		return true;
	}
	if (gap < widest / 35) {
		return true;
	}
	int pitch = 0;
	if (a->LinePitch != 0 && b->LinePitch != 0) {
		pitch = std::min(a->LinePitch, b->LinePitch);
	} else {
		pitch = a->LinePitch != 0 ? a->LinePitch : b->LinePitch;
	}
	const int k = clear && 10 * narrowest > widest ? 5 : 3;
	const int limit = std::max(k * std::min(a->LineHeight, b->LineHeight) / 2, k * pitch / 2);
	return gap + (a->LineHeight + b->LineHeight) / 2 < limit;
}

bool CAfterAllMerger::IsNearPicture(const CDocumentObject* x, const CDocumentObject* chain) const
{
	const CImageObject* band = chain->GetParentObject();
	DA_STRUCT_CHECK(band != nullptr, MergerUnit);
	const int d = CDAParameters::Current().Resolution / 50;
	for (const CImageObject* s = band->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if (!comesWithin(x, s, d)) {
			continue;
		}
		if (isPicture(s)) {
			return true;
		}
		for (const CImageObject* c = s->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			if (isPicture(c) && comesWithin(x, c, d)) {
				return true;
			}
		}
	}
	return false;
}

bool CAfterAllMerger::PictureInGap(const CDocumentObject* a, const CDocumentObject* b) const
{
	if (letters == nullptr) {
		return false;
	}
	const int y0 = std::min(a->bottom, b->bottom);
	const int y1 = std::max(a->top, b->top);
	const CRect gap(std::min(a->left, b->left), std::min(y0, y1), std::max(a->right, b->right), std::max(y0, y1));
	const int t = (a->LineHeight + b->LineHeight) / 2;
	for (const CImageObject* o = letters->GetFirstChild(); o != nullptr && o->top <= gap.bottom;
		 o = o->GetNextSibling()) {
		if ((o->KindFlags & IOF_Picture) != 0 && std::min(o->Width(), o->Height()) > t && o->left >= gap.left - t &&
			o->top >= gap.top - t && o->bottom <= gap.bottom + t && o->right <= gap.right + t) {
			return true;
		}
	}
	return false;
}

CDocumentObject* CAfterAllMerger::MergeBlocks(CDocumentObject* a, CDocumentObject* b)
{
	if (a->Kind == 1 && b->Kind == 1) {
		const long long areaA = areaOf(a);
		const long long areaB = areaOf(b);
		const int heightB = b->LineHeight;
		const int pitchB = b->LinePitch;
		const int heightA = a->LineHeight;
		const int pitchA = a->LinePitch;
		a->Absorb(b);
		a->LineHeight = weightedMean(areaA, heightA, areaB, heightB);
		a->LinePitch = weightedMean(areaA, pitchA, areaB, pitchB);
		return a;
	}
	if (a->Kind == 1 && b->Kind == 2) {
		AddWordBlock(a, b);
		return a;
	}
	if (a->Kind == 2 && b->Kind == 1) {
		AddWordBlock(b, a);
		return b;
	}
	DA_STRUCT_CHECK(a->Kind == 2 && b->Kind == 2, MergerUnit);
	return MakeParagraph(a, b);
}

void CAfterAllMerger::AddWordBlock(CDocumentObject* paragraph, CDocumentObject* word)
{
	if (word->top < paragraph->top) {
		paragraph->Detach();
		word->GetParentObject()->InsertChildBefore(word, paragraph);
	}
	const int gap = std::max(std::max(word->top - paragraph->bottom, paragraph->top - word->bottom), 0);
	const long long areaWord = static_cast<long long>(word->Width()) * (gap + word->Height());
	const long long areaParagraph = areaOf(paragraph);
	paragraph->LineHeight = weightedMean(areaParagraph, paragraph->LineHeight, areaWord, word->Height());
	paragraph->LinePitch = weightedMean(areaParagraph, paragraph->LinePitch, areaWord, gap);
	word->Detach();
	paragraph->AddChildLast(word);
	paragraph->Rect() |= word->Rect();
	paragraph->SortChildrenByPosition();
}

CDocumentObject* CAfterAllMerger::MakeParagraph(CDocumentObject* a, CDocumentObject* b)
{
	const uint32_t inherited = IOF_SeparatorMark | IOF_Inverted | IOF_Bit2000000;
	CDocumentObject* paragraph = new CDocumentObject(1);
	paragraph->KindFlags = ((a->KindFlags | b->KindFlags) & inherited) | IOF_Paragraph;
	paragraph->SetRect(boundsOf(a, b));
	a->GetParentObject()->InsertChildBefore(a, paragraph);
	const int height = (a->Height() + b->Height()) / 2;
	a->Detach();
	paragraph->AddChildLast(a);
	b->Detach();
	paragraph->AddChildLast(b);
	paragraph->SortChildrenByPosition();
	paragraph->LineHeight = height;
	return paragraph;
}

void CAfterAllMerger::RemoveContainedBlocks(CDocumentObject* band)
{
	CImageObject* n = band->GetFirstChild();
	while (n != nullptr) {
		CImageObject* next = n->GetNextSibling();
		CDocumentObject* d = n->GetDocumentObject();
		DA_STRUCT_CHECK(d != nullptr, MergerUnit);
		if ((d->Kind == 0 || d->Kind == 1 || d->Kind == 2) && IsContained(d, band)) {
			delete d;
		} else if (d->Kind == 0) {
			CImageObject* c = d->GetFirstChild();
			while (c != nullptr) {
				CImageObject* following = c->GetNextSibling();
				const CDocumentObject* block = c->GetConstDocumentObject();
				if (isTextBlock(block) && IsContained(c, band)) {
					delete c;
				}
				c = following;
			}
		}
		n = next;
	}
}

bool CAfterAllMerger::IsContained(const CImageObject* x, const CImageObject* container) const
{
	const int d = CDAParameters::Current().Resolution / 50;
	for (const CImageObject* s = container->GetFirstChild(); s != nullptr && s->top <= x->bottom + d;
		 s = s->GetNextSibling()) {
		if (s == x || (s->KindFlags & IOF_Picture) != 0) {
			continue;
		}
		const bool encloses = x->left >= s->left - 2 * d && x->top >= s->top - d && x->right <= s->right + 2 * d &&
							  x->bottom <= s->bottom + d;
		if (encloses && (s->GetFirstChild() == nullptr || IsContained(x, s))) {
			return true;
		}
	}
	return false;
}

} // namespace DAEmbed_PAVO4

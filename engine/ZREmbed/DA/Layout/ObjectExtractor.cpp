#include "ObjectExtractor.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

CObjectExtractor::CObjectExtractor(CHugeRLEPageImages* pageImages, bool useCjkLetters, bool buildVerticalWords) :
	CImageSourceObjects(pageImages),
	DoReclassifyShortSeparators(false),
	DoAfterDottedLines(false),
	DoFindDottedLines(true),
	DoCropToContent(false),
	CloneDistributed(true),
	DoReadInvertedText(false),
	DoFindFrameLines(false),
	DoRemoveTextures(false),
	BuildVerticalWords(buildVerticalWords),
	UseCjkLetters(useCjkLetters)
{
}

CObjectExtractor::~CObjectExtractor()
{
	MarginObjects.DeleteAllChildren();
}

void CObjectExtractor::DistributeRawComponents()
{
	CImageObject* next = nullptr;
	for (CImageObject* component = RawComponents.GetFirstChild(); component != nullptr; component = next) {
		next = component->GetNextSibling();
		CImageObject& target = std::max(component->Width(), component->Height()) <= 1 ? Specks : Letters;
		target.AddChildLast(CloneDistributed ? component->Clone() : component);
	}
}

void CObjectExtractor::OrientSeparators()
{
	for (CImageObject* s = Separators.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		s->KindFlags |= s->Width() < s->Height() ? IOF_VertSeparator : IOF_HorzSeparator;
	}
	Separators.SortChildren(CompareImageObjectsByPosition);
}

void CObjectExtractor::CollectSeparators()
{
	Letters.TransferChildrenTo(&Separators, IOM_AnySeparator);
}

void CObjectExtractor::MergeInvertedLetters()
{
	for (const CImageObject* letter = InvertedLetters.GetFirstChild(); letter != nullptr; letter = letter->GetNextSibling()) {
		Letters.AddChildLast(letter->Clone());
	}
	Letters.SortChildrenByPosition();
}

void CObjectExtractor::SwallowLetters(CImageObject* letters, bool alongRows)
{
	const int32_t d = CDAParameters::Current().Resolution / 110;
	CImageObject* cursor = letters->GetFirstChild();
	bool clonedAny = false;
	for (CImageObject* s = Separators.GetFirstChild(); s != nullptr && cursor != nullptr; s = s->GetNextSibling()) {
		CRect grown(s->left - d, s->top - d, 0, 0);
		grown.right = std::max(s->right + d, grown.left);
		grown.bottom = std::max(s->bottom + d, grown.top);
		// One cursor serves every separator: both lists are in position order.
		while (cursor != nullptr && (alongRows ? cursor->bottom <= grown.top : cursor->right <= grown.left)) {
			cursor = cursor->GetNextSibling();
		}
		if (cursor == nullptr) {
			break;
		}
		bool swallowed = false;
		CImageObject* next = nullptr;
		for (CImageObject* x = cursor; x != nullptr && (alongRows ? x->top < grown.bottom : x->left < grown.right); x = next) {
			next = x->GetNextSibling();
			if (!(grown.left <= x->left && grown.top <= x->top && x->right <= grown.right && x->bottom <= grown.bottom)) {
				continue;
			}
			x->KindFlags = s->KindFlags & ~static_cast<uint32_t>(IOF_SolidLine);
			if (x == cursor) {
				cursor = next;
			}
			x->Detach();
			if (!s->HasChildren() && (s->KindFlags & IOF_SolidLine) != 0) {
				// The line keeps its own geometry as a part.
				CImageObject* part = s->Clone();
				s->AddChildFirst(part);
			}
			if ((s->KindFlags & IOF_SeparatorMark) != 0) {
				SeparatorLetters.AddChildLast(x->Clone());
				clonedAny = true;
			}
			if (!s->HasChildren()) {
				s->Absorb(x);
			} else {
				s->Rect().UnionRect(s->Rect(), x->Rect());
				s->AddCounters(*x);
				s->AddChildLast(x);
			}
			swallowed = true;
		}
		if (swallowed) {
			if (alongRows) {
				s->SortChildrenByPosition();
			} else {
				s->SortChildrenByLeft();
			}
		}
	}
	if (clonedAny) {
		SeparatorLetters.SortChildrenByPosition();
	}
}

int32_t CObjectExtractor::MeanWordHeight() const
{
	int64_t area = 0;
	int64_t width = 0;
	for (const CImageObject* o = Letters.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOM_AnyWord) != 0) {
			area += static_cast<int64_t>(o->Height()) * o->Width();
			width += o->Width();
		}
	}
	return width < 1 ? 0 : static_cast<int32_t>(area / width);
}

int32_t CObjectExtractor::ShortSeparatorLimit() const
{
	const int64_t cap = ScaleByResolution(1, 3);
	int64_t heights = 0;
	int64_t count = 0;
	for (const CImageObject* o = Letters.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOM_AnyWordOrParagraph) != 0) {
			heights += o->Height();
			count++;
		}
	}
	const int64_t n = std::max<int64_t>(count, 1);
	// Nearest integer, halves away from zero.
	const int64_t mean = heights >= 0 ? (heights + n / 2) / n : (heights - n / 2) / n;
	return static_cast<int32_t>(std::min(2 * mean, cap));
}

} // namespace DAEmbed_PAVO4

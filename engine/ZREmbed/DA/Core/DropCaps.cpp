#include "DropCaps.h"

#include <ZREmbed/DA/PageObjects/ImagePar.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

// The mean line height of a paragraph object (its height when it keeps no line measures).
int64_t meanLineHeight(const CImageObject& paragraph)
{
	const CImageParagraph* p = dynamic_cast<const CImageParagraph*>(&paragraph);
	return p != nullptr ? p->AverageLineHeight : paragraph.Height();
}

bool fitsParagraph(const CImageObject& o, const CImageObject& l)
{
	const int64_t w = o.Width();
	const int64_t h = o.Height();
	const int64_t d = meanLineHeight(l);
	const int64_t s = std::max(w, h);
	return l.Height() > 2 * d && o.left < l.right && l.left < o.right && l.top < o.bottom - d && o.top < l.bottom - d &&
		   7 * h >= 10 * d && o.left - l.left <= s && l.left - o.left <= std::max(d, s / 3) &&
		   static_cast<int64_t>(o.RunCount) * l.PixelCount < static_cast<int64_t>(l.RunCount) * o.PixelCount;
}

} // namespace

CDropCapFinder::CDropCapFinder(CRXYCBlock* root) : root(root)
{
	if (root == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: root == nullptr", 0);
	}
}

void CDropCapFinder::FindCandidates(CRXYCBlock* block)
{
	if (block != root) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: block != root", 0);
	}
	Collect(false);
}

void CDropCapFinder::Collect(bool wholeRoot)
{
	if (wholeRoot || !root->HasChildren()) {
		collectFrom(root);
		return;
	}
	for (CRXYCBlock* leaf = CRXYCBlock::FirstLeafOf(root); leaf != nullptr; leaf = CRXYCBlock::NextLeafOf(leaf, root)) {
		collectFrom(leaf);
	}
}

bool CDropCapFinder::isLetterLike(const CImageObject& o, const CRXYCBlock& block) const
{
	const int64_t w = o.Width();
	const int64_t h = o.Height();
	const int64_t t = block.TextHeight;
	const int64_t p = o.PixelCount;
	const int64_t side = std::max(w, h);
	if ((o.KindFlags & IOM_AnyWord) != 0 && (7 * w < 16 * h || (5 * w <= 13 * h && 22 * h > 35 * t)) &&
		10 * p > w * h && 5 * p < 4 * w * h && 8LL * o.RunCount < 27 * side && o.TopEdgePixelCount < 3 * side &&
		static_cast<int64_t>(o.TopEdgePixelCount) + o.RunCount < 5 * side) {
		return true;
	}
	// A solid ornament in the block's top-left bounds serves as the initial too.
	return (o.KindFlags & IOF_LetterClass800) != 0 && 3 * w < 2 * h && o.left >= block.left && o.top >= block.top &&
		   10 * p >= 7 * w * h;
}

bool CDropCapFinder::passesNeighbourTest(const CImageObject& o, const CRXYCBlock& block) const
{
	const int64_t h = o.Height();
	const int64_t t = block.TextHeight;
	for (const CImageObject* q = block.Words.GetFirstChild(); q != nullptr; q = q->GetNextSibling()) {
		if (q == &o || (q->KindFlags & IOM_AnyWord) == 0) {
			continue;
		}
		if (q->top > o.bottom) {
			break;
		}
		if (q->top >= o.bottom || q->bottom <= o.top) {
			continue;
		}
		const int64_t qh = q->Height();
		if (8 * qh > 7 * h || (qh < 2 * t && q->left < o.left)) {
			return false;
		}
	}
	return true;
}

void CDropCapFinder::collectFrom(CRXYCBlock* block)
{
	block->Words.SortChildrenByPosition();
	// The block's mean text height stands for both of its text measures.
	const int32_t t = block->TextHeight;
	CImageObject* o = block->Words.GetFirstChild();
	while (o != nullptr) {
		CImageObject* next = o->GetNextSibling();
		if ((o->KindFlags & IOF_Inverted) == 0 && o->Height() >= (3 * t) / 2 + t / 2 && isLetterLike(*o, *block) &&
			passesNeighbourTest(*o, *block)) {
			o->Detach();
			candidates.Add(TCandidate{o, block});
		}
		o = next;
	}
}

void CDropCapFinder::Attach()
{
	for (int i = 0; i < candidates.Size(); i++) {
		CImageObject* o = candidates[i].Object;
		CImageObject& objects = candidates[i].Block->Words;
		objects.SortChildrenByPosition();
		CImageObject* taker = nullptr;
		for (CImageObject* l = objects.GetFirstChild(); l != nullptr && l->top <= o->bottom; l = l->GetNextSibling()) {
			if ((l->KindFlags & IOF_Paragraph) != 0 && fitsParagraph(*o, *l)) {
				taker = l;
				break;
			}
		}
		if (taker != nullptr) {
			taker->UnionRect(*taker, *o);
			taker->PixelCount += o->PixelCount;
			taker->RunCount += o->RunCount;
			taker->TopEdgePixelCount += o->TopEdgePixelCount;
			taker->HoleCount += o->HoleCount;
			taker->MaxRunLength = std::max(taker->MaxRunLength, o->MaxRunLength);
			taker->AddChildLast(o);
			taker->SortChildrenByPosition();
		} else {
			objects.AddChildLast(o);
			objects.SortChildrenByPosition();
		}
	}
	candidates.DeleteAll();
}

} // namespace DAEmbed_PAVO4

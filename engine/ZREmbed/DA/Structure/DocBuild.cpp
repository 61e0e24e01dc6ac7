#include "DocBuild.h"

#include "StructureErrors.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Layout/LargeObjectMerger.h>
#include <ZREmbed/DA/Layout/LeafTree.h>
#include <ZREmbed/DA/Layout/LineBuilder.h>
#include <ZREmbed/DA/PageObjects/ImagePar.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>
#include <ZREmbed/DA/Segmentation/SkewCorrection.h>
#include <ZREmbed/DA/Segmentation/UnderlineProcessor.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

using ZObj::rational;

const wchar_t* const DocBuildUnit = L"ZREmbed/DA/Src/DocBuild";

// Words and paragraphs; the objects the text-area steps work on.
const uint32_t WordOrParagraph = 0x41200;
// Pictures and large-object words.
const uint32_t PictureOrLarge = 0x80001;

CRXYCBlock* childBlock(CImageObject* object)
{
	return static_cast<CRXYCBlock*>(object);
}

template <class TWork> void forEachBlock(CRXYCBlock* block, TWork work)
{
	work(block);
	for (CImageObject* child = block->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		forEachBlock(childBlock(child), work);
	}
}

template <class TWork> void forEachLeaf(CRXYCBlock* root, TWork work)
{
	if (root->GetFirstChild() == nullptr) {
		work(root);
		return;
	}
	for (CRXYCBlock* leaf = CLeafTree::FirstLeafOf(root); leaf != nullptr; leaf = CLeafTree::NextLeafOf(leaf, root)) {
		work(leaf);
	}
}

void unskew(const CRXYCBlock* block, CImageObject* object)
{
	if (block != nullptr && block->Slope.Numerator() != 0) {
		UnskewObject(-block->Slope.Numerator(), block->Slope.Denominator(), object);
	}
}

bool tallerThan(const CImageObject& text, uint32_t mask, int limit)
{
	for (const CImageObject* c = text.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & mask) != 0 && c->Height() > limit) {
			return true;
		}
	}
	return false;
}

bool hasChildWith(const CImageObject& container, uint32_t mask)
{
	return container.CountChildren(mask) > 0;
}

long long overlapArea(const CRect& a, const CRect& b)
{
	CRect common;
	return common.IntersectRect(a, b) ? static_cast<long long>(common.Width()) * common.Height() : 0;
}

int scaledDown(int value, int numerator, int denominator)
{
	return static_cast<int>(static_cast<long long>(value) * numerator / denominator);
}

} // namespace

CBuilder::CBuilder(CRXYCBlock* root, CImageObject* target, const CImageObject* invertedAreas, uint8_t lineMode)
	: BuildParagraphsSwitch(1), OptionalStepSwitch(true), DropCaps(nullptr), Border(nullptr), Paragraphs(nullptr),
	  root(root), target(target), invertedAreas(invertedAreas), lineMode(lineMode)
{
	DA_STRUCT_CHECK(root != nullptr && target != nullptr, DocBuildUnit);
}

namespace {

CPageShadowParams borderShadowParams(bool keepParagraphs)
{
	CPageShadowParams params;
	params.KeepParagraphs = keepParagraphs;
	return params;
}

} // namespace

CBorderShadowContext::CBorderShadowContext(const ZObj::CRect& page, const CImageObject& separators, int32_t pageWidth,
										   int32_t pageHeight, bool keepParagraphs)
	: params(borderShadowParams(keepParagraphs)), shadow(page, separators, pageWidth, pageHeight, params)
{}

void CBuilder::Run()
{
	BuildTextStructure();
	if (!CDAParameters::Current().Flag20 && OptionalStepSwitch) {
		OptionalStep();
	}
	BuildPictures();
	FinishDocument();
}

void CBuilder::moveToTarget(CImageObject* object, bool unskewFirst, const CRXYCBlock* block)
{
	if (unskewFirst) {
		unskew(block, object);
	}
	object->Detach();
	target->AddChildLast(object);
}

void CBuilder::BuildTextStructure()
{
	forEachBlock(root, [this](CRXYCBlock* block) { RemoveBoxCorners(block); });
	forEachBlock(root, [this](CRXYCBlock* block) { SetAsideLargeObjects(block); });
	if (DropCaps != nullptr) {
		DropCaps->FindCandidates(root);
	}
	CLineBuilderParams lineParams(lineMode);
	forEachLeaf(root, [&](CRXYCBlock* leaf) { BuildBlockLines(leaf, lineParams); });
	forEachBlock(root, [this](CRXYCBlock* block) { SetAsideSmallObjects(block); });
	forEachLeaf(root, [this](CRXYCBlock* leaf) { BuildBlockParagraphs(leaf); });
	if (DropCaps != nullptr) {
		DropCaps->AttachCandidates();
	}
	forEachBlock(root, [this](CRXYCBlock* block) { GatherBlockContents(block); });
	root->Words.SortChildrenRecursively(CompareImageObjectsByPosition);
	RemoveBorderObjects();
	forEachBlock(root, [this](CRXYCBlock* block) { RemoveBoxCorners(block); });
}

void CBuilder::RemoveBoxCorners(CRXYCBlock* block)
{
	const int resolution = CDAParameters::Current().Resolution;
	const int reach = resolution / 15;
	CImageObject* x = block->Words.GetFirstChild();
	while (x != nullptr) {
		CImageObject* next = x->GetNextSibling();
		const uint32_t flags = x->KindFlags;
		const long long w = x->Width();
		const long long h = x->Height();
		const long long big = std::max(w, h);
		const long long small = std::min(w, h);
		const bool candidate =
			(flags & (IOF_Picture | IOF_LetterClass80)) != 0 && (flags & (IOF_HorzLine | IOF_VertLine)) == 0 &&
			3 * small >= big && 20 * big >= resolution && 5 * small <= 4 * resolution && 3 * h >= 2 * x->RunCount &&
			10LL * x->RunCount >= 9 * h && 3 * w >= 2 * x->TopEdgePixelCount && 10LL * x->TopEdgePixelCount >= 9 * w;
		if (candidate) {
			// A square mark where a horizontal and a vertical rule meet.
			const long long reachOfMark = 3 * big;
			bool horizontal = false;
			bool vertical = false;
			for (const CImageObject* s = block->Objects.GetFirstChild(); s != nullptr && s->top <= x->bottom + 1;
				 s = s->GetNextSibling()) {
				if ((s->KindFlags & (IOF_HorzSeparator | IOF_VertSeparator)) == 0) {
					continue;
				}
				const bool apart = s->top > x->bottom || s->bottom < x->top || s->left > x->right || s->right < x->left;
				const bool shortRule = 2LL * std::max(s->Width(), s->Height()) < reachOfMark;
				const bool inside = (s->top < x->bottom - reach && x->left < s->right - 2 && s->left < x->right - 2 &&
									 x->top < s->bottom - reach) ||
									(s->top < x->bottom - 2 && x->left < s->right - reach &&
									 s->left < x->right - reach && x->top < s->bottom - 2);
				if (apart || shortRule || inside) {
					continue;
				}
				horizontal = horizontal || (s->KindFlags & IOF_HorzSeparator) != 0;
				vertical = vertical || (s->KindFlags & IOF_VertSeparator) != 0;
				if (horizontal && vertical) {
					moveToTarget(x, true, block);
					break;
				}
			}
		}
		x = next;
	}
}

void CBuilder::SetAsideLargeObjects(CRXYCBlock* block)
{
	CImageObject produced;
	CLargeObjectMergerParams params;
	CLargeObjectMerger(&produced, &params).Run(&block->Words);
	while (CImageObject* object = produced.GetFirstChild()) {
		object->Detach();
		unskew(block, object);
		largeObjects.AddChildLast(object);
	}
}

bool CBuilder::NeedsNarrowerGaps(const CRXYCBlock* block)
{
	const int h = block->TextHeight;
	const int s = block->LineGap;
	if (tallerThan(block->Words, IOF_Word | IOF_VertWord, 2 * h + s)) {
		return true;
	}
	const int bh = block->Height();
	const int bw = block->Width();
	if (!(bh >= 10 * h && bw > 40 * h)) {
		return false;
	}
	int last = block->top;
	long long sum = 0;
	for (const CImageObject* c = block->Objects.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & IOF_VertWhiteSeparator) == 0) {
			continue;
		}
		const int ch = c->Height();
		if (ch > 8 * (s + h) && c->left < block->right - 4 * h && block->left < c->right - 4 * h &&
			(last < c->top || 3 * bh / 4 < ch)) {
			last = (c->top + c->bottom) / 2;
			sum += ch;
		}
	}
	return bh - 4 * (h + s) < sum;
}

void CBuilder::AdaptLineParams(const CRXYCBlock* block, CLineBuilderParams& p)
{
	const int h = block->TextHeight;
	const int s = block->LineGap;
	const int bh = block->Height();
	const int bw = block->Width();
	p.WordGap = std::max(p.MinGap, block->HorzGapThreshold);
	p.GapRatio = h > 0 ? std::max(p.BaseRatio, rational(p.WordGap, h)) : p.BaseRatio;
	p.WordGap = std::max(p.WordGap, (p.GapRatio * rational(h)).Floor());
	if (NeedsNarrowerGaps(block)) {
		p.WordGap = std::max(p.MinGap, scaledDown(p.WordGap, 7, 8));
		p.GapRatio = std::max(p.GapRatio * rational(7, 8), p.BaseRatio);
	} else if (bh > 16 * h && block->Objects.CountChildren(IOM_VertSeparators) == 0 &&
			   !hasChildWith(block->Words, IOF_Picture) &&
			   !tallerThan(block->Words, IOF_Word | IOF_VertWord, 2 * h + s)) {
		p.WordGap = scaledDown(p.WordGap, 11, 8);
		p.GapRatio = p.GapRatio * rational(3, 2);
	} else if (5 * bh < 6 * h && !hasChildWith(block->Words, PictureOrLarge)) {
		p.WordGap = std::max(p.WordGap, 3 * h);
		p.GapRatio = rational(3, 1);
	} else if (!(bh >= 3 * h + s || bw >= 60 * h || hasChildWith(block->Words, PictureOrLarge))) {
		p.WordGap = scaledDown(p.WordGap, 11, 10);
		p.GapRatio = p.GapRatio * rational(11, 10);
	}
	if (block->IsRegularColumn() || (block->KindFlags & IOF_Inverted) != 0) {
		p.WordGap = scaledDown(p.WordGap, 3, 2);
		p.GapRatio = p.GapRatio * rational(3, 2);
	}
}

void CBuilder::BuildBlockLines(CRXYCBlock* block, CLineBuilderParams& params)
{
	const int resolution = CDAParameters::Current().Resolution;
	CImageObject* c = block->Words.GetFirstChild();
	while (c != nullptr) {
		CImageObject* next = c->GetNextSibling();
		if (std::max(c->Width(), c->Height()) <= resolution / 100) {
			delete c;
		}
		c = next;
	}
	AdaptLineParams(block, params);
	CImageObject whiteSeparators;
	block->Objects.CopyMatchingChildrenTo(&whiteSeparators, IOF_VertWhiteSeparator);
	CLineBuilder(&block->Words, &block->Objects, &whiteSeparators, &params, true).Build();
	block->Words.SortChildrenByPosition();
	// A vertical rule covered by words to more than a quarter of its area was text.
	CImageObject* t = block->Objects.GetFirstChild();
	while (t != nullptr) {
		CImageObject* next = t->GetNextSibling();
		if ((t->KindFlags & IOF_VertSeparator) != 0) {
			long long sum = 0;
			for (const CImageObject* l = block->Words.GetFirstChild(); l != nullptr && l->top <= t->bottom;
				 l = l->GetNextSibling()) {
				if ((l->KindFlags & (IOF_Word | IOF_VertWord)) == 0 || l->bottom <= t->top) {
					continue;
				}
				const long long area = overlapArea(t->Rect(), l->Rect());
				const bool bothLines = (l->KindFlags & IOF_HorzLine) != 0 && (l->KindFlags & IOF_VertLine) != 0;
				sum += bothLines ? area : area >> 1;
			}
			if (4 * sum > static_cast<long long>(t->Width()) * t->Height()) {
				delete t;
			}
		}
		t = next;
	}
	for (CImageObject* child = block->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		BuildBlockLines(childBlock(child), params);
	}
}

void CBuilder::SetAsideSmallObjects(CRXYCBlock* block)
{
	const CDAParameters& parameters = CDAParameters::Current();
	const int resolution = parameters.Resolution;
	const int t1 = resolution / 10;
	const int t2 = parameters.Flag20 ? resolution / 22 : resolution / 18;
	const int k = parameters.Flag20 || lineMode != 0 ? 4 : 3;
	const int h = block->TextHeight;
	CImageObject* x = block->Words.GetFirstChild();
	while (x != nullptr) {
		CImageObject* next = x->GetNextSibling();
		if ((x->KindFlags & IOM_AnySeparator) == 0) {
			const int w = x->Width();
			const int xh = x->Height();
			if ((x->KindFlags & 0x49200) == IOF_LetterClass8000) {
				unskew(block, x);
				x->Detach();
				marks.AddChildLast(x);
			} else if ((w < h / 3 && xh < h / 2) || (w < 3 * h / 2 && xh < h / 4) || (w < t1 && xh < t2)) {
				unskew(block, x);
				x->Detach();
				smallObjects.AddChildLast(x);
			} else if ((x->KindFlags & (IOF_Word | IOF_VertWord)) != 0 &&
					   static_cast<long long>(x->TopEdgePixelCount) > static_cast<long long>(k) * w) {
				x->KindFlags &= ~0x47600u;
			}
		}
		x = next;
	}
}

void CBuilder::AdaptParagraphParams(const CRXYCBlock* block, TParagraphParamValues& v)
{
	const int h = block->TextHeight;
	const int s = block->LineGap;
	const int bh = block->Height();
	const int bw = block->Width();
	v.GapFloor = std::max(v.SeparatorMargin, block->HorzGapThreshold);
	if (h != 0) {
		v.GapRatio = std::max(v.SeparatorRatio, std::min(rational(v.GapFloor, h), rational(6, 2)));
		v.GapFloor = std::max(v.GapFloor, (v.GapRatio * rational(h)).Floor());
	} else {
		v.GapRatio = v.SeparatorRatio;
	}
	if (NeedsNarrowerGaps(block)) {
		v.GapFloor = std::max(v.SeparatorMargin, scaledDown(v.GapFloor, 7, 8));
		v.GapRatio = std::max(v.GapRatio * rational(7, 8), v.SeparatorRatio);
	} else if (bh > 16 * h && block->Objects.CountChildren(IOM_VertSeparators) == 0 &&
			   !hasChildWith(block->Words, IOF_Picture) &&
			   !tallerThan(block->Words, IOF_Word | IOF_VertWord, 2 * h + s)) {
		v.GapFloor = scaledDown(v.GapFloor, 11, 8);
		v.GapRatio = v.GapRatio * rational(11, 8);
	} else if (bh < 3 * h + s && bw < 60 * h && !hasChildWith(block->Words, PictureOrLarge)) {
		v.GapFloor = scaledDown(v.GapFloor, 9, 8);
		v.GapRatio = v.GapRatio * rational(9, 8);
		// The narrowest gap between lines side by side, when it is clearly below the line height.
		long long heights = 0;
		int count = 0;
		int narrowest = 0x7fffffff;
		for (const CImageObject* n = block->Words.GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
			if ((n->KindFlags & (IOF_HorzLine | IOF_VertLine | IOF_SmallText)) == 0 || n->Width() >= 16 * n->Height()) {
				continue;
			}
			heights += n->Height();
			count++;
			const int half = n->Height() / 2;
			for (const CImageObject* c = n->GetNextSibling(); c != nullptr; c = c->GetNextSibling()) {
				if (c->top < n->bottom - half && c->bottom - half > n->top) {
					const int g = std::max(n->left - c->right, c->left - n->right);
					if (g < 2 * heights / count && g < narrowest) {
						narrowest = g;
					}
				}
			}
		}
		if (count >= 5 && narrowest < 2 * heights / count) {
			v.GapFloor = std::max(v.GapFloor, scaledDown(narrowest, 12, 10));
		}
	}
	if (block->IsRegularColumn()) {
		v.GapFloor = scaledDown(v.GapFloor, 3, 2);
		v.GapRatio = v.GapRatio * rational(3, 2);
	}
	v.WideGapFloor = v.BaseWideGapFloor * v.GapFloor / (v.SeparatorMargin > 0 ? v.SeparatorMargin : 1);
	v.WideGapRatio = v.BaseWideGapRatio * v.GapRatio / v.SeparatorRatio;
	if ((block->KindFlags & IOF_Inverted) != 0) {
		v.PitchRatio = rational(2, 1);
		return;
	}
	if (h > 0 && s > 0) {
		const rational limit(3 * (s + h), 2 * h);
		if (limit < v.PitchRatio) {
			v.PitchRatio = limit;
		}
	}
}

void CBuilder::BuildBlockParagraphs(CRXYCBlock* block)
{
	CUnderlineProcessor underlines;
	underlines.SetOwner(&block->Words);
	underlines.Process(&block->Objects, 0x7fffffff);
	if (BuildParagraphsSwitch != 0 && Paragraphs != nullptr) {
		TParagraphParamValues values;
		values.LineHeightRatio = rational(9, 10);
		values.SpacingRatio = rational(1, 2);
		values.OverlapRatio = rational(11, 20);
		values.PitchRatio = rational(18, 4);
		values.SeparatorMargin = ScaleByResolution(1, 12);
		values.BaseWideGapFloor = ScaleByResolution(1, 4);
		values.SeparatorRatio = rational(13, 20);
		values.BaseWideGapRatio = rational(3, 2);
		values.MinPitch = ScaleByResolution(1, 20);
		values.MaxPitch = ScaleByResolution(2, 3);
		values.GutterMargin = ScaleByResolution(3, 4);
		values.WideContainer = ScaleByResolution(2, 1);
		AdaptParagraphParams(block, values);
		block->Objects.CopyMatchingChildrenTo(&block->Words, IOF_HorzSeparator);
		delete block->Words.ExtractChildren(IOF_SeparatorMark);
		Paragraphs->BuildParagraphs(&block->Words, &block->Objects, values);
		delete block->Words.ExtractChildren(IOF_HorzSeparator);
	} else {
		BuildPlainParagraphs(block);
	}
	block->Words.SortChildrenRecursively(CompareImageObjectsByPosition);
}

void CBuilder::BuildPlainParagraphs(CRXYCBlock* block)
{
	CImageParagraph* normal = new CImageParagraph();
	CImageParagraph* inverted = new CImageParagraph();
	inverted->KindFlags |= IOF_Inverted;
	CImageObject* x = block->Words.GetFirstChild();
	while (x != nullptr) {
		CImageObject* next = x->GetNextSibling();
		// A paragraph is never taken into another one.
		if (x != normal && x != inverted && (x->KindFlags & WordOrParagraph) != 0 &&
			(x->KindFlags & IOF_Paragraph) == 0) {
			((x->KindFlags & IOF_Inverted) != 0 ? inverted : normal)->AbsorbLine(x);
		}
		x = next;
	}
	for (CImageParagraph* paragraph : {normal, inverted}) {
		if (paragraph->GetParentObject() == nullptr) {
			delete paragraph;
		}
	}
}

void CBuilder::GatherBlockContents(CRXYCBlock* block)
{
	if (block->Slope.Numerator() != 0) {
		UnskewBlock(block, -block->Slope.Numerator(), block->Slope.Denominator());
	}
	if (block != root) {
		root->Words.MergeSortedChildren(&block->Words);
	}
}

bool CBuilder::IsMostlyCovered(const CImageObject* q) const
{
	const int resolution = CDAParameters::Current().Resolution;
	const long long area = static_cast<long long>(q->Width()) * q->Height();
	const long long black = q->PixelCount;
	if (std::max(q->Width(), q->Height()) < resolution || 2 * black < area || invertedAreas == nullptr) {
		return false;
	}
	long long sum = 0;
	for (const CImageObject* a = invertedAreas->GetFirstChild(); a != nullptr && a->top < q->bottom;
		 a = a->GetNextSibling()) {
		if (a != q && a->bottom > q->top) {
			sum += overlapArea(a->Rect(), q->Rect());
		}
	}
	return (sum > 3 * area / 5 && sum > 3 * black / 4) || sum > 7 * black / 8;
}

void CBuilder::RemoveBorderObjects()
{
	if (Border == nullptr) {
		return;
	}
	CImageObject* q = root->Words.GetFirstChild();
	while (q != nullptr) {
		CImageObject* next = q->GetNextSibling();
		if (Border->IsInBorder(*q) && !IsMostlyCovered(q) && (q->KindFlags & IOF_Persistent) == 0) {
			q->KindFlags = IOF_PictureContent;
			moveToTarget(q, false, nullptr);
		}
		q = next;
	}
	CImageObject* t = root->Objects.GetFirstChild();
	while (t != nullptr) {
		CImageObject* next = t->GetNextSibling();
		if ((t->KindFlags & (IOF_HorzSeparator | IOF_VertSeparator)) != 0 && Border->ReachesPageEdge(*t)) {
			t->KindFlags = IOF_PictureContent | (t->KindFlags & IOF_Persistent);
			moveToTarget(t, false, nullptr);
		}
		t = next;
	}
}

void CBuilder::BuildPictures()
{
	ClassifyPictures();
	RunPictureBuilder();
}

void CBuilder::ClassifyPictures()
{
	const CDAParameters& parameters = CDAParameters::Current();
	const int resolution = parameters.Resolution;
	const int heightThreshold = ScaleByResolution(1, 5);
	const int widthThreshold = ScaleByResolution(1, 5);
	// The line height of the page's text, when enough text says so.
	int lineHeight = 0;
	int lines = 0;
	for (const CImageObject* c = root->Words.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & WordOrParagraph) == 0) {
			continue;
		}
		if ((c->KindFlags & IOF_Paragraph) != 0) {
			const CImageParagraph* paragraph = dynamic_cast<const CImageParagraph*>(c);
			const int height = paragraph != nullptr ? paragraph->AverageLineHeight : c->Height();
			lineHeight = std::max(lineHeight, height);
			lines += c->Height() / (height + 1);
		} else if (c->Width() > 2 * c->Height()) {
			lineHeight = std::max(lineHeight, c->Height());
			lines++;
		}
	}
	const int typical = lines >= 4 ? lineHeight : 0x7fff;
	const int tall = 2 * std::max(typical, resolution / 3);
	for (CImageObject* x = root->Words.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		const uint32_t flags = x->KindFlags;
		if ((flags & IOF_Excluded) != 0) {
			continue;
		}
		const int w = x->Width();
		const int h = x->Height();
		bool picture = false;
		if ((flags & 0x861202) != 0) {
			picture = (flags & (IOF_Word | IOF_VertWord)) != 0 &&
					  (flags & (IOF_HorzLine | IOF_VertLine | IOF_Inverted)) == 0 && h > 4 * heightThreshold &&
					  (h > tall || w < h);
		} else {
			picture = (w > 4 * widthThreshold && h > 4 * heightThreshold) || (h > 2 * heightThreshold && w < h);
		}
		if (picture) {
			x->KindFlags = IOF_Picture | (flags & IOF_Persistent);
		}
	}
	// Inverted text too small to be read is taken off the page.
	const int minWidth = parameters.Flag20 ? resolution / 10 : resolution / 3;
	const long long minArea = 3LL * resolution * resolution / (parameters.Flag20 ? 500 : 100);
	CImageObject* x = root->Words.GetFirstChild();
	while (x != nullptr) {
		CImageObject* next = x->GetNextSibling();
		if ((x->KindFlags & WordOrParagraph) != 0 && (x->KindFlags & IOF_Inverted) != 0 &&
			(x->Width() < minWidth || static_cast<long long>(x->Width()) * x->Height() < minArea)) {
			moveToTarget(x, false, nullptr);
		}
		x = next;
	}
}

void CBuilder::ReturnSetAsideObjects(CImageObject* text, CImageObject* holder)
{
	holder->SortChildren(CompareImageObjectsByPosition);
	CImageObject* x = holder->GetFirstChild();
	while (x != nullptr) {
		CImageObject* next = x->GetNextSibling();
		bool inside = false;
		for (const CImageObject* y = text->GetFirstChild(); y != nullptr && y->top <= x->top && !inside;
			 y = y->GetNextSibling()) {
			inside = (y->KindFlags & WordOrParagraph) != 0 && y->top - 2 <= x->top && y->left - 2 <= x->left &&
					 y->right + 2 >= x->right && y->bottom + 2 >= x->bottom;
		}
		if (!inside) {
			x->Detach();
			text->AddChildLast(x);
		}
		x = next;
	}
	text->SortChildren(CompareImageObjectsByPosition);
}

void CBuilder::RunPictureBuilder()
{
	CUnderlineProcessor underlines;
	underlines.SetOwner(&root->Words);
	underlines.Process(&root->Objects, 0x7fffffff);
	ReturnSetAsideObjects(&root->Words, &smallObjects);
	ReturnSetAsideObjects(&root->Words, &largeObjects);
	CPictureBuilderParams params;
	if (root->TextHeight != 0) {
		params.MeanTextHeight = root->TextHeight;
	}
	if (root->LineGap != 0) {
		params.SecondTextSize = root->LineGap;
	}
	CPictureBuilder builder(&root->Words, &root->Objects, PictureLines, target, params);
	builder.Build();
}

void SetMergeTolerances(int32_t* record)
{
	record[0] = ScaleByResolution(1, 25);
	record[1] = ScaleByResolution(1, 50);
}

void MergeAlignedTextAreas(const int32_t* tolerances, CRXYCBlock* root, CImageObject* list, IWordMergeStep* merger)
{
	DA_STRUCT_CHECK(tolerances != nullptr && root != nullptr && list != nullptr, DocBuildUnit);
	const int reach = tolerances[0];
	const int tolerance = tolerances[1];
	CImageObject* cursor = list->GetFirstChild();
	for (CImageObject* p = root->Words.GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
		if ((p->KindFlags & IOF_Paragraph) == 0) {
			continue;
		}
		CImageObject* q = cursor;
		while (q != nullptr) {
			CImageObject* next = q->GetNextSibling();
			if (q->top > p->bottom) {
				break;
			}
			const bool marked = (q->KindFlags & IOM_VertSeparators) != 0 && (q->KindFlags & IOF_SeparatorMark) != 0;
			if (!marked) {
				q = next;
				continue;
			}
			if (q->bottom < p->top) {
				if (cursor == q) {
					cursor = next;
				}
				q = next;
				continue;
			}
			const bool beside =
				q->right + reach > p->left && p->right + reach > q->left && q->left < (p->left + p->right) / 2;
			if (!beside || q->GetFirstChild() == nullptr || CLeafTree::ChildCount(q) > CLeafTree::ChildCount(p)) {
				q = next;
				continue;
			}
			// The captured lines must sit on the paragraph's line centres.
			const CImageObject* k = p->GetFirstChild();
			int lowest = 0x7fffffff;
			int highest = -1;
			long long sum = 0;
			int count = 0;
			for (const CImageObject* c = q->GetFirstChild(); c != nullptr && k != nullptr; c = c->GetNextSibling()) {
				const int centre = (c->top + c->bottom) / 2;
				int best = std::abs((k->top + k->bottom) / 2 - centre);
				for (const CImageObject* t = k->GetNextSibling(); t != nullptr; t = t->GetNextSibling()) {
					const int d = std::abs((t->top + t->bottom) / 2 - centre);
					if (d > best) {
						break;
					}
					if (std::max(t->left - c->right, c->left - t->right) < t->Height()) {
						best = d;
					}
					k = t;
				}
				lowest = std::min(lowest, best);
				highest = std::max(highest, best);
				sum += best;
				count++;
			}
			const long long average = count == 0 ? 0 : sum / count;
			if (count > 0 && highest - average < tolerance && average - lowest < tolerance) {
				p->Rect() |= q->Rect();
				p->PixelCount += q->PixelCount;
				p->RunCount += q->RunCount;
				p->TopEdgePixelCount += q->TopEdgePixelCount;
				p->HoleCount += q->HoleCount;
				p->MaxRunLength = std::max(p->MaxRunLength, q->MaxRunLength);
				q->SortChildrenByPosition();
				p->MergeSortedChildren(q);
				if (cursor == q) {
					cursor = next;
				}
				delete q;
				if (merger != nullptr) {
					merger->MergeWords(p);
				}
				p->SortChildrenByPosition();
			}
			q = next;
		}
	}
}

namespace {

// Objects that never join text as small objects.
const uint32_t NotSmallText = IOM_AnySeparator | IOF_SeparatorMark | IOF_Picture | IOF_Excluded;
// Text a small object may join.
const uint32_t JoinableText = IOM_AnyWordOrLine | IOF_Paragraph;

// Gap between two rectangles: the larger of the horizontal and the vertical gap, 0 when they touch.
int32_t gapBetween(const CImageObject& a, const CImageObject& b)
{
	const int32_t dx = std::max({a.left - b.right, b.left - a.right, 0});
	const int32_t dy = std::max({a.top - b.bottom, b.top - a.bottom, 0});
	return std::max(dx, dy);
}

// The child of `parent` with any of the kind bits in `mask` nearest to the object, within `limit`.
CImageObject* nearestChild(CImageObject* parent, const CImageObject& object, uint32_t mask, int32_t limit)
{
	CImageObject* best = nullptr;
	int32_t bestGap = limit + 1;
	for (CImageObject* child = parent->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & mask) == 0) {
			continue;
		}
		const int32_t gap = gapBetween(*child, object);
		if (gap < bestGap) {
			best = child;
			bestGap = gap;
		}
	}
	return best;
}

// Adds the object to the text object and grows the text and its ancestors up to `top`.
void joinText(CImageObject* text, CImageObject* object, CImageObject* top)
{
	text->AddChildLast(object);
	text->SortChildrenByPosition();
	for (CImageObject* o = text; o != nullptr; o = o == top ? nullptr : o->GetParentObject()) {
		o->UnionRect(*o, *object);
	}
	text->AddCounters(*object);
}

} // namespace

void SetSmallObjectLimits(CSmallObjectLimits& limits)
{
	limits.MaxSize = ScaleByResolution(1, 25);
	limits.MaxDistance = ScaleByResolution(1, 50);
}

void AssignSmallObjects(const CSmallObjectLimits& limits, CRXYCBlock* root, CImageObject* container, bool copy)
{
	DA_STRUCT_CHECK(root != nullptr && container != nullptr, DocBuildUnit);
	CImageObject* text = &root->Words;
	CImageObject* object = container->GetFirstChild();
	while (object != nullptr) {
		CImageObject* next = object->GetNextSibling();
		const bool small = std::max(object->Width(), object->Height()) <= limits.MaxSize && object->Width() > 0 &&
						   object->Height() > 0;
		if (small && (object->KindFlags & (NotSmallText | IOF_CopiedToBlocks)) == 0) {
			CImageObject* target = nearestChild(text, *object, JoinableText, limits.MaxDistance);
			if (target != nullptr && (target->KindFlags & IOF_Paragraph) != 0) {
				// A paragraph's children are its lines: the object joins the nearest one, or the paragraph.
				if (CImageObject* line = nearestChild(target, *object, JoinableText, limits.MaxDistance)) {
					target = line;
				}
			}
			if (target != nullptr) {
				joinText(target, copy ? object->Clone() : object, text);
			}
		}
		object = next;
	}
}

} // namespace DAEmbed_PAVO4

#include "RXYCBlock.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;
using ZObj::int64;
using ZObj::rational;

namespace {

// Coordinate that marks an unset rectangle edge.
const int32_t UnsetCoordinate = 32767;
// Narrowest vertical white separator when there is none.
const int32_t NoWhiteSeparator = 32767;

bool isValidPart(const CRect& r)
{
	return r.left != UnsetCoordinate && r.top != UnsetCoordinate && r.right != UnsetCoordinate &&
		   r.bottom != UnsetCoordinate && r.right >= r.left && r.bottom >= r.top;
}

int64 areaOf(const CRect& r)
{
	return static_cast<int64>(r.Width()) * r.Height();
}

bool overlapsStrictly(const CRect& a, const CRect& b)
{
	return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool liesInside(const CRect& inner, const CRect& outer)
{
	return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
		   inner.bottom <= outer.bottom;
}

// The object reaches r / 5 into the part along its length.
bool reachesInto(const CImageObject& o, const CRect& x, int32_t r5)
{
	if ((o.KindFlags & IOM_HorzSeparators) != 0) {
		return o.left < x.right - r5 && x.left < o.right - r5 && o.top < x.bottom && x.top < o.bottom;
	}
	return o.left < x.right && x.left < o.right && o.top < x.bottom - r5 && x.top < o.bottom - r5;
}

CRect unionOfWordsInside(const CImageObject& container, const CRect& rect, CRect u)
{
	for (const CImageObject* w = container.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		if ((w->KindFlags & IOM_AnyWord) != 0 && liesInside(*w, rect)) {
			u.UnionRect(u, *w);
		}
	}
	return u;
}

void narrowToWords(CRXYCBlock* part, const CRXYCBlock* parent, int32_t r10)
{
	CRect u = unionOfWordsInside(parent->Words, *part, CRect());
	u = unionOfWordsInside(parent->VertWords, *part, u);
	if (!u.IsEmpty()) {
		part->top = std::max(u.top - r10, part->top);
		part->bottom = std::min(u.bottom + r10, part->bottom);
	}
}

int32_t histogramEnd(int32_t bound)
{
	return std::max<int32_t>(0, bound);
}

} // namespace

CRXYCBlock::CRXYCBlock(const CRect& rect)
	: CImageObject(rect), Final(0), Empty(0), CutPosition(0), CutGap(0), CutDirection(XYCD_None), Slope(0, 1),
	  HorzGapThreshold(0), TextHeight(0), LineGap(0), Limits(rect), ExtendedRight(rect.right), WordCount(0)
{}

CRXYCBlock::CRXYCBlock(const CRXYCBlock* parent) : CRXYCBlock(parent->Rect())
{
	ExtendedRight = parent->ExtendedRight;
}

CRXYCBlock::~CRXYCBlock() {}

// Measurements

int32_t CRXYCBlock::ComputeTextHeight(int32_t defaultHeight)
{
	int64 weights = 0;
	int64 sum = 0;
	for (const CImageObject* w = Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		if ((w->KindFlags & IOM_AnyWord) != 0) {
			weights += w->Width();
			sum += static_cast<int64>(w->Height()) * w->Width();
		}
	}
	for (const CImageObject* w = VertWords.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		if ((w->KindFlags & IOM_AnyWord) != 0) {
			weights += w->Height();
			sum += static_cast<int64>(w->Width()) * w->Height();
		}
	}
	TextHeight = weights > 0 ? static_cast<int32_t>((sum + weights - 1) / weights) : defaultHeight;
	return TextHeight;
}

rational CRXYCBlock::FillVertGapHistogram(CDAHistogram& histogram) const
{
	int32_t visited = 0;
	int32_t gaps = 0;
	for (const CImageObject* w = Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		visited++;
		if ((w->KindFlags & IOM_AnyWord) == 0) {
			continue;
		}
		const int64 h = w->Height();
		const CImageObject* v = w->GetNextSibling();
		for (; v != nullptr; v = v->GetNextSibling()) {
			if (v->top >= w->bottom + 8 * h) {
				break;
			}
			const int64 hv = v->Height();
			if ((v->KindFlags & IOM_AnyWord) != 0 && 2 * h > hv && 2 * hv > h && v->left < w->right &&
				w->left < v->right) {
				break;
			}
		}
		if (v == nullptr || !(v->top >= w->bottom || v->bottom <= w->top)) {
			continue;
		}
		const int32_t g = std::max(w->top - v->bottom, v->top - w->bottom);
		if (g < histogram.Last()) {
			histogram.Counter(std::max(g, histogram.First()))++;
			gaps++;
		}
	}
	return rational(gaps, std::max(visited, 1));
}

rational CRXYCBlock::FillHorzGapHistogram(CDAHistogram& histogram) const
{
	const int32_t limit = std::min(4 * HorzGapThreshold, histogram.Last());
	int32_t visited = 0;
	int32_t gaps = 0;
	auto record = [&](int32_t smallest) {
		if (smallest < limit) {
			histogram.Counter(std::min(std::max(smallest, histogram.First()), histogram.Last()))++;
			gaps++;
		}
	};
	// Horizontal words: the nearest word beside each one, among those that start above its middle.
	const int32_t width = Width();
	auto eligible = [&](const CImageObject* w) { return (w->KindFlags & IOM_AnyWord) != 0 && 2 * w->Width() <= width; };
	for (const CImageObject* w = Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		visited++;
		if (!eligible(w)) {
			continue;
		}
		if (w->GetNextSibling() == nullptr) {
			break;
		}
		const int32_t mid = w->top + w->Height() / 2;
		int32_t smallest = INT32_MAX;
		for (const CImageObject* v = w->GetNextSibling(); v != nullptr && v->top < mid; v = v->GetNextSibling()) {
			if (!eligible(v)) {
				continue;
			}
			const int32_t g = std::max(w->left - v->right, v->left - w->right);
			if (g >= 1 && g < smallest) {
				smallest = g;
				if (smallest < HorzGapThreshold) {
					break;
				}
			}
		}
		record(smallest);
	}
	// Vertical words: the same with the axes exchanged.
	const int32_t height = Height();
	auto eligibleVert = [&](const CImageObject* w) {
		return (w->KindFlags & IOM_AnyWord) != 0 && 2 * w->Height() <= height;
	};
	for (const CImageObject* w = VertWords.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		visited++;
		if (!eligibleVert(w)) {
			continue;
		}
		if (w->GetNextSibling() == nullptr) {
			break;
		}
		const int32_t mid = w->left + w->Width() / 2;
		int32_t smallest = INT32_MAX;
		for (const CImageObject* v = w->GetNextSibling(); v != nullptr && v->left < mid; v = v->GetNextSibling()) {
			if (!eligibleVert(v)) {
				continue;
			}
			const int32_t g = std::max(w->top - v->bottom, v->top - w->bottom);
			if (g >= 1 && g < smallest) {
				smallest = g;
				if (smallest < HorzGapThreshold) {
					break;
				}
			}
		}
		record(smallest);
	}
	return rational(gaps, std::max(visited, 1));
}

void CRXYCBlock::ComputeLineGap(int32_t defaultGap)
{
	CDAHistogram h(0, histogramEnd(std::min(8 * TextHeight, Height() / 2)));
	FillVertGapHistogram(h);
	const int32_t total = h.SumInRange(h.First(), h.Last());
	// Walk the histogram hill by hill until the hills seen hold more than half of the gaps.
	for (int32_t i = 0; i < h.Last();) {
		int32_t j = h.FindRiseEnd(i, h.Last(), 0);
		int32_t peak = h.At(h.FindMaximum(0, j + 1));
		while (h.At(j + 1) > peak / 10 && j + 1 < h.Last()) {
			j++;
			peak = std::max(peak, h.At(j));
		}
		if (h.SumInRange(0, j + 1) > total / 2) {
			LineGap = std::max({h.CenterOfMass(0, j + 1) * 14 / 10, h.FindMaximum(0, j + 1) * 12 / 10, j});
			return;
		}
		i = j + 1;
	}
	LineGap = defaultGap;
}

void CRXYCBlock::ComputeHorzGapThreshold(int32_t defaultThreshold)
{
	const int32_t L = TextHeight;
	const int32_t G = LineGap;
	const int32_t estimate = std::max({(G + L) / 2, 17 * G / 16, 3 * defaultThreshold / 4});
	HorzGapThreshold = estimate;
	CDAHistogram h(0, histogramEnd(std::min(8 * L, Width())));
	const rational counted = FillHorzGapHistogram(h);
	// Fewer than one gap per twenty words says nothing.
	if (counted.Denominator() >= 20 * static_cast<int64>(counted.Numerator())) {
		HorzGapThreshold = std::max(HorzGapThreshold, defaultThreshold);
		return;
	}
	const int32_t s0 = CDAParameters::Current().Resolution / 25;
	const int32_t last = h.Last();
	const int32_t S = h.SumInRange(s0, last);
	int32_t value = 0;
	bool found = false;
	for (int32_t i = s0 + 1; i < last - 1; i++) {
		if (!(h.At(i - 1) <= h.At(i) && h.At(i + 1) <= h.At(i))) {
			continue;
		}
		const int32_t third = h.At(i) / 3;
		int32_t right = last - 1;
		for (int32_t k = i + 1; k < last - 1; k++) {
			if (h.At(k) == 0 || (h.At(k - 1) >= h.At(k) && h.At(k) < h.At(k + 1) && h.At(k) < third)) {
				right = k;
				break;
			}
		}
		int32_t left = s0 - 1;
		for (int32_t k = i; k >= s0; k--) {
			if (h.At(k) == 0 || (h.At(k - 1) > h.At(k) && h.At(k) < h.At(k + 1) && h.At(k) < third)) {
				left = k;
				break;
			}
		}
		if (right != last - 1 && h.SumInRange(left, right) > S / 4 + 1) {
			const int32_t m = std::min(std::max(h.FindMaximum(left, right) * 13 / 10, right), last);
			const int32_t c = std::min(h.CenterOfMass(s0, m) * 17 / 8, m);
			const int32_t p = std::min(h.FindMaximum(s0, c) * 17 / 8, c);
			if (p != 0) {
				value = p;
				found = true;
			}
			break;
		}
	}
	if (!found) {
		const int32_t f = h.FindFirstAbove(s0, last, 0);
		value = std::max(std::min(f * 13 / 10, last), defaultThreshold);
	}
	HorzGapThreshold = std::max(std::min(value, 2 * L), estimate);
}

void CRXYCBlock::ApplyWhiteSeparatorWidth()
{
	int32_t narrowest = NoWhiteSeparator;
	for (const CImageObject* o = Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOF_VertWhiteSeparator) != 0) {
			narrowest = std::min(narrowest, o->Width());
		}
	}
	if (narrowest < 4 * TextHeight) {
		HorzGapThreshold = std::max(HorzGapThreshold, std::min(3 * TextHeight / 2, 3 * narrowest / 4));
	}
}

// Regular columns

bool CRXYCBlock::IsRegularColumn() const
{
	const int32_t L = TextHeight;
	if (Width() < 10 * L) {
		return false;
	}
	auto hasLargeInvertedOrPicture = [](const CImageObject& words, int32_t limit) {
		for (const CImageObject* w = words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
			if ((w->KindFlags & (IOF_Inverted | IOF_Picture)) != 0 && std::max(w->Width(), w->Height()) > limit) {
				return true;
			}
		}
		return false;
	};
	if (hasLargeInvertedOrPicture(Words, 3 * L / 2)) {
		return false;
	}
	for (const CImageObject* o = Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOM_VertSeparators) != 0 && (o->KindFlags & IOF_CrossesText) == 0 &&
			o->left < right - 3 * L / 2 && left < o->right - 3 * L / 2) {
			return false;
		}
	}
	const CRXYCBlock* parent = ParentBlock();
	if (parent != nullptr && hasLargeInvertedOrPicture(parent->Words, 3 * parent->TextHeight / 2)) {
		return false;
	}
	const CRXYCBlock* root = this;
	while (root->ParentBlock() != nullptr) {
		root = root->ParentBlock();
	}
	if (!root->HasChildren()) {
		return false;
	}
	CRXYCBlock* top = const_cast<CRXYCBlock*>(root);
	int64 area = 0;
	int64 heights = 0;
	for (const CRXYCBlock* leaf = FirstLeafOf(top); leaf != nullptr;
		 leaf = NextLeafOf(const_cast<CRXYCBlock*>(leaf), root)) {
		area += areaOf(*leaf);
		heights += leaf->Height();
	}
	if (!(2 * heights > 3 * static_cast<int64>(root->Height()))) {
		return false;
	}
	const int64 meanWidth = area / heights;
	int64 regularHeights = 0;
	int64 regularArea = 0;
	int64 weighted = 0;
	for (const CRXYCBlock* leaf = FirstLeafOf(top); leaf != nullptr;
		 leaf = NextLeafOf(const_cast<CRXYCBlock*>(leaf), root)) {
		if (std::llabs(leaf->Width() - meanWidth) < 4 * static_cast<int64>(root->TextHeight)) {
			regularHeights += leaf->Height();
			regularArea += areaOf(*leaf);
			weighted += areaOf(*leaf) * leaf->TextHeight;
		}
	}
	// An empty regular area would leave the mean text height undefined: such leaves make no columns.
	if (!(2 * regularHeights > 3 * static_cast<int64>(root->Height()) && regularArea >= areaOf(*root) / 4 &&
		  regularArea > 0)) {
		return false;
	}
	const int64 d = weighted / regularArea;
	return std::llabs(Width() - regularArea / regularHeights) < std::max<int64>(Width() / 32, 4 * d) &&
		   4 * std::llabs(TextHeight - d) < d;
}

// Splits

bool CRXYCBlock::SplitAtCut(const TInsideShare& share)
{
	ZOBJ_ASSERT(CutDirection == XYCD_Horizontal || CutDirection == XYCD_Vertical);
	CRXYCBlock* a = new CRXYCBlock(this);
	CRXYCBlock* b = new CRXYCBlock(this);
	for (CRXYCBlock* part : {a, b}) {
		part->Slope = Slope;
		part->KindFlags = KindFlags;
	}
	const int32_t p = CutPosition;
	if (CutDirection == XYCD_Vertical) {
		b->left = p;
		a->right = p;
		b->Limits.left = p;
		a->Limits.right = p;
		a->ExtendedRight = p;
	} else {
		b->top = p;
		a->bottom = p;
		b->Limits.top = p;
		a->Limits.bottom = p;
	}
	if (!isValidPart(*a) || !isValidPart(*b)) {
		delete a;
		delete b;
		ZOBJ_INTERNAL_ERROR_TEXT(L"a cut gave an invalid part", 0);
	}
	const int32_t r10 = CDAParameters::Current().Resolution / 10;
	narrowToWords(a, this, r10);
	narrowToWords(b, this, r10);
	shareOutWords(a, b, false, share);
	shareOutObjects(a, b, false);
	return attachParts(a, b);
}

bool CRXYCBlock::SplitOutBox(const CRect& box, const TInsideShare& share)
{
	CRXYCBlock* a = new CRXYCBlock(box);
	CRXYCBlock* b = new CRXYCBlock(this);
	for (CRXYCBlock* part : {a, b}) {
		part->Slope = Slope;
		part->KindFlags = KindFlags;
	}
	if (!isValidPart(*a) || !isValidPart(*b)) {
		delete a;
		delete b;
		ZOBJ_INTERNAL_ERROR_TEXT(L"a cut gave an invalid part", 0);
	}
	shareOutWords(a, b, true, share);
	shareOutObjects(a, b, true);
	return attachParts(a, b);
}

void CRXYCBlock::shareOutWords(CRXYCBlock* a, CRXYCBlock* b, bool preferFirst, const TInsideShare& share)
{
	auto isIn = [&](const CImageObject& w, const CRXYCBlock* x) {
		ZOBJ_ASSERT(x->ExtendedRight >= x->right);
		CRect r = x->Rect();
		r.right = x->ExtendedRight;
		if (!overlapsStrictly(w, r)) {
			return false;
		}
		if (liesInside(w, r)) {
			return true;
		}
		CRect common;
		common.IntersectRect(w, r);
		const int64 whole = areaOf(w);
		return (whole - areaOf(common)) * share.Denominator <= whole * share.Numerator;
	};
	auto share_out = [&](CImageObject CRXYCBlock::*container) {
		for (CImageObject* w = (this->*container).GetFirstChild(); w != nullptr;) {
			CImageObject* next = w->GetNextSibling();
			const bool inA = isIn(*w, a);
			const bool inB = isIn(*w, b);
			// A word in both parts stays in the leaf, unless the first part is preferred.
			CRXYCBlock* to = (inA && (!inB || preferFirst)) ? a : (inB && !inA ? b : nullptr);
			if (to != nullptr) {
				WordCount--;
				CImageObject& target = to->*container;
				target.AddChildLast(w);
				target.UnionRect(target, *w);
				to->WordCount++;
			}
			w = next;
		}
	};
	share_out(&CRXYCBlock::Words);
	share_out(&CRXYCBlock::VertWords);
	for (CRXYCBlock* part : {a, b}) {
		part->ComputeTextHeight(TextHeight);
		part->ComputeLineGap(LineGap);
		part->ComputeHorzGapThreshold(HorzGapThreshold);
		if (CutDirection == XYCD_Horizontal) {
			part->HorzGapThreshold = std::max(part->HorzGapThreshold, HorzGapThreshold);
		}
	}
}

void CRXYCBlock::shareOutObjects(CRXYCBlock* a, CRXYCBlock* b, bool insideOnly)
{
	const bool keep = ParentBlock() == nullptr || Words.HasChildren();
	const int32_t r5 = CDAParameters::Current().Resolution / 5;
	auto give = [&](CImageObject* o, CRXYCBlock* to) { to->Objects.AddChildLast(keep ? o->Clone() : o); };
	for (CImageObject* o = Objects.GetFirstChild(); o != nullptr;) {
		CImageObject* next = o->GetNextSibling();
		if ((o->KindFlags & (IOF_HorzSeparator | IOF_VertSeparator)) != 0) {
			const bool inA = reachesInto(*o, *a, r5);
			const bool inB = reachesInto(*o, *b, r5);
			if (insideOnly && inA && liesInside(*o, *a)) {
				give(o, a);
			} else if (inA && !inB) {
				give(o, a);
			} else if (inB && !inA) {
				give(o, b);
			} else if (inA && inB) {
				a->Objects.AddChildLast(o->Clone());
				b->Objects.AddChildLast(o->Clone());
			}
		}
		o = next;
	}
}

bool CRXYCBlock::attachParts(CRXYCBlock* a, CRXYCBlock* b)
{
	bool attachedA = false;
	if (!a->holdsWords()) {
		b->Final = 1;
		delete a;
	} else {
		AddChildLast(a);
		attachedA = true;
	}
	if (!b->holdsWords()) {
		delete b;
		if (attachedA) {
			a->Final = 1;
		}
		return attachedA;
	}
	AddChildLast(b);
	return true;
}

// Leaf walk

CRXYCBlock* CRXYCBlock::FirstLeafOf(CRXYCBlock* root)
{
	CRXYCBlock* node = root;
	while (node->HasChildren()) {
		node = node->FirstSubBlock();
	}
	return node;
}

CRXYCBlock* CRXYCBlock::NextLeafOf(CRXYCBlock* leaf, const CRXYCBlock* root)
{
	const CRXYCBlock* node = leaf;
	while (node != root) {
		CRXYCBlock* sibling = node->NextSubBlock();
		if (sibling != nullptr) {
			return FirstLeafOf(sibling);
		}
		node = node->ParentBlock();
	}
	return nullptr;
}

CRect TransposedRect(const CImageObject& object)
{
	return CRect(object.top, object.left, object.bottom, object.right);
}

void OnTreeComplete(CRXYCBlock* /*root*/) {}

} // namespace DAEmbed_PAVO4

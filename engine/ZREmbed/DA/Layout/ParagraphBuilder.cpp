#include "ParagraphBuilder.h"

#include "ParagraphAccess.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Sort.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

typedef int64_t int64;
using ZObj::rational;
typedef CParagraphBuilder::CLineSet CLineSet;

const uint32_t SeedBits = IOF_Word | IOF_VertWord | IOF_Paragraph;
const uint32_t LineLikeBits = IOF_HorzLine | IOF_VertLine | IOF_Paragraph;
const uint32_t VerticalSeparatorBits = IOF_VertSeparator | IOF_VertWhiteSeparator | IOF_VertSeparatorAux;
// Bounds of the line-gap search of a set with no counting fragment.
const int32_t NoTopMiddle = 536870911;
const int32_t NoBottomMiddle = -536870912;

bool isParagraph(const CImageObject& o)
{
	return (o.KindFlags & IOF_Paragraph) != 0;
}

bool isLineLike(const CImageObject& o)
{
	return (o.KindFlags & LineLikeBits) != 0;
}

bool hasSeparatorBit(const CImageObject& o)
{
	return (o.KindFlags & IOM_AnySeparator) != 0;
}

bool sameLargeObject(const CImageObject& a, const CImageObject& b)
{
	return ((a.KindFlags ^ b.KindFlags) & IOF_LargeObject) == 0;
}

bool sameInversion(const CImageObject& a, const CImageObject& b)
{
	return ((a.KindFlags ^ b.KindFlags) & IOF_Inverted) == 0;
}

int32_t lh(const CImageObject& o)
{
	return ObjectLineHeight(o);
}

int32_t topMiddle(const CImageObject& o)
{
	return o.top + lh(o) / 2;
}

int32_t bottomMiddle(const CImageObject& o)
{
	return o.bottom - lh(o) / 2;
}

int32_t middle(const CImageObject& o)
{
	return (o.top + o.bottom) / 2;
}

// Neither object's vertical middle lies strictly inside the other's vertical range.
bool middlesApart(const CImageObject& a, const CImageObject& b)
{
	const int32_t ma = middle(a);
	const int32_t mb = middle(b);
	return !(b.top < ma && ma < b.bottom) && !(a.top < mb && mb < a.bottom);
}

int64 runLength(const CImageObject& o)
{
	return std::min<int64>(o.Height(), o.PixelCount / (static_cast<int64>(o.RunCount) + 1));
}

bool styleSimilar(const CImageObject& x, const CImageObject& y)
{
	const int64 rx = runLength(x);
	const int64 ry = runLength(y);
	const int64 dx = static_cast<int64>(x.RunCount) * std::max(y.Width(), y.Height());
	const int64 dy = static_cast<int64>(y.RunCount) * std::max(x.Width(), x.Height());
	return ry < 2 * rx && rx < 2 * ry && 2 * dy < 3 * dx && 2 * dx < 3 * dy;
}

bool alikeStrokes(const CImageObject& x, const CImageObject& y)
{
	return !hasSeparatorBit(x) && !hasSeparatorBit(y) && styleSimilar(x, y) && sameLargeObject(x, y);
}

int64 ceilTimes(int64 value, const rational& r)
{
	const int64 n = value * r.Numerator();
	const int64 d = r.Denominator();
	return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

int64 floorTimes(int64 value, const rational& r)
{
	const int64 n = value * r.Numerator();
	const int64 d = r.Denominator();
	return n >= 0 ? n / d : -((-n + d - 1) / d);
}

int64 truncTimes(int64 value, const rational& r)
{
	return value * r.Numerator() / r.Denominator();
}

// |lh(a) - lh(b)| <= ((lh(a) + lh(b)) / 2) * ratio, the product truncated.
bool lineHeightsMatch(const CImageObject& a, const CImageObject& b, const rational& ratio)
{
	const int64 ha = lh(a);
	const int64 hb = lh(b);
	return std::llabs(ha - hb) <= truncTimes((ha + hb) / 2, ratio);
}

bool contains(const CLineSet& set, const CImageObject* object)
{
	for (int i = 0; i < set.Size(); i++) {
		if (set[i] == object) {
			return true;
		}
	}
	return false;
}

bool containsParagraph(const CLineSet& set)
{
	for (int i = 0; i < set.Size(); i++) {
		if (isParagraph(*set[i])) {
			return true;
		}
	}
	return false;
}

// Width-weighted mean of a quantity over a set; 0 for a set without width.
template <class TQuantity> int32_t weightedMean(const CLineSet& set, TQuantity quantity)
{
	int64 sum = 0;
	int64 weights = 0;
	for (int i = 0; i < set.Size(); i++) {
		sum += static_cast<int64>(quantity(*set[i])) * set[i]->Width();
		weights += set[i]->Width();
	}
	return weights > 0 ? static_cast<int32_t>(sum / weights) : 0;
}

int32_t meanLineHeight(const CLineSet& set)
{
	return weightedMean(set, [](const CImageObject& o) { return lh(o); });
}

void sortByLeft(CLineSet& set)
{
	ZObj::Sort(set, [](CImageObject* a, CImageObject* b) { return a->left < b->left; });
}

// A fragment counts for the gap between two lines when it is wide or not flat.
bool counts(const CImageObject& o, int32_t h)
{
	return o.Width() > 2 * h || o.Height() > h / 2;
}

void removeAt(CLineSet& set, int index)
{
	set.DeleteAt(index);
}

template <class T> T midOf(const T& lo, const T& hi)
{
	return (lo + hi) / 2;
}

template <class T> TLearnedRange<T> makeRange(const T& lo, const T& hi)
{
	return TLearnedRange<T>{lo, hi, midOf(lo, hi)};
}

TLearnedRange<rational> scaledRange(const rational& value, int32_t loTenths, int32_t hiTenths)
{
	return makeRange(value * rational(loTenths, 10), value * rational(hiTenths, 10));
}

} // namespace

CParagraphBuilderParams::CParagraphBuilderParams()
	: SeparatorMargin(0), BaseWideGapFloor(0), MinimumPitch(0), MaximumPitch(0), GutterMargin(0), WideContainer(0),
	  GapFloor(0), WideGapFloor(0)
{}

CParagraphBuilder::CParagraphBuilder(CImageObject* source_, CImageObject* separators_,
									 const CParagraphBuilderParams* params_)
	: source(source_), separators(separators_), params(params_), fixed(true), wordGap(0), lineGap(0),
	  largestSeedHeight(0)
{
	if (source == nullptr || separators == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"CParagraphBuilder: null container", 0);
	}
	initial.LineHeight = scaledRange(params->LineHeightRatio, 8, 12);
	initial.MinimumPitch = makeRange(8 * params->MinimumPitch / 10, 12 * params->MinimumPitch / 10);
	initial.MaximumPitch = makeRange(9 * params->MaximumPitch / 10, 11 * params->MaximumPitch / 10);
	initial.PitchRatio = scaledRange(params->PitchRatio, 9, 11);
	initial.Overlap = scaledRange(params->OverlapRatio, 8, 12);
	initial.Spacing = scaledRange(params->SpacingRatio, 8, 12);
	working = initial;
	source->SortChildrenByPosition();
}

template <class T> bool CParagraphBuilder::passesSmaller(TLearnedRange<T>& range, const T& value) const
{
	if (value <= range.Lo) {
		return true;
	}
	if (value >= range.Hi) {
		return false;
	}
	if (fixed) {
		return true;
	}
	// The band's border moves towards the value, so later candidates meet a tighter band.
	const bool passes = value < range.Mid;
	(passes ? range.Lo : range.Hi) = value;
	range.Mid = midOf(range.Lo, range.Hi);
	return passes;
}

bool CParagraphBuilder::passesLarger(TLearnedRange<int32_t>& range, int32_t value) const
{
	if (value >= range.Hi) {
		return true;
	}
	if (value <= range.Lo) {
		return false;
	}
	if (fixed) {
		return true;
	}
	const bool passes = value >= range.Mid;
	(passes ? range.Hi : range.Lo) = value;
	range.Mid = midOf(range.Lo, range.Hi);
	return passes;
}

void CParagraphBuilder::Build()
{
	largestSeedHeight = 0;
	CLineSet upper;
	CLineSet lower;
	CImageObject* seed = source->GetFirstChild();
	while (seed != nullptr) {
		if ((seed->KindFlags & SeedBits) == 0) {
			seed = seed->GetNextSibling();
			continue;
		}
		for (;;) {
			largestSeedHeight = std::max(largestSeedHeight, seed->Height());
			working = initial;
			upper.DeleteAll();
			lower.DeleteAll();
			CollectLinePair(upper, lower, seed);
			if (!AcceptLinePair(upper, lower)) {
				break;
			}
			// The paragraph seeds again: it takes in a matching line above it too.
			seed = CreateParagraph(upper, lower);
		}
		seed = seed->GetNextSibling();
	}
}

void CParagraphBuilder::CollectLinePair(CLineSet& upper, CLineSet& lower, CImageObject* seed)
{
	wordGap = 0;
	lineGap = 0;
	CLineSet forLower;
	CLineSet forUpper;
	forLower.Add(seed);
	for (;;) {
		for (int i = 0; i < lower.Size(); i++) {
			AddSameLineNeighbours(forLower, lower[i]);
		}
		bool grown = false;
		for (int i = 0; i < forLower.Size(); i++) {
			CImageObject* x = forLower[i];
			if (contains(lower, x)) {
				continue;
			}
			lower.Add(x);
			grown = true;
			UpdateWordGap(lower, upper);
			AddLinesAbove(forUpper, x);
			UpdateLineGap(forUpper, forLower);
			AddSameLineNeighbours(forLower, x);
			TrimLinePair(forUpper, forLower);
		}
		forLower.DeleteAll();
		if (!grown) {
			break;
		}
		for (int i = 0; i < upper.Size(); i++) {
			AddSameLineNeighbours(forUpper, upper[i]);
		}
		grown = false;
		for (int i = 0; i < forUpper.Size(); i++) {
			CImageObject* x = forUpper[i];
			if (contains(upper, x)) {
				continue;
			}
			upper.Add(x);
			grown = true;
			UpdateWordGap(lower, upper);
			AddLinesBelow(forLower, x);
			UpdateLineGap(forUpper, forLower);
			AddSameLineNeighbours(forUpper, x);
			TrimLinePair(forUpper, forLower);
		}
		forUpper.DeleteAll();
		if (!grown) {
			break;
		}
	}
	TrimLinePair(upper, lower);
	UpdateWordGap(lower, upper);
	UpdateLineGap(upper, lower);
	sortByLeft(upper);
	sortByLeft(lower);
}

void CParagraphBuilder::AddSameLineNeighbours(CLineSet& set, CImageObject* x)
{
	if ((x->KindFlags & IOM_AnyWord) == 0) {
		return;
	}
	for (int pass = 0; pass < 2; pass++) {
		for (CImageObject* n = pass == 0 ? x->GetPreviousSibling() : x->GetNextSibling(); n != nullptr;
			 n = pass == 0 ? n->GetPreviousSibling() : n->GetNextSibling()) {
			if ((n->KindFlags & IOM_AnyWord) == 0) {
				continue;
			}
			if (middlesApart(*x, *n)) {
				break;
			}
			if (!contains(set, n) && sameInversion(*x, *n) && CanJoin(*x, *n) &&
				lineHeightsMatch(*x, *n, params->LineHeightRatio)) {
				set.Add(n);
			}
		}
	}
}

void CParagraphBuilder::addLines(CLineSet& set, CImageObject* x, bool below)
{
	const uint32_t considered = IOF_Word | IOF_VertWord | IOF_Paragraph | IOF_HorzSeparator;
	int32_t limit = 2147483647;
	for (CImageObject* n = below ? x->GetNextSibling() : x->GetPreviousSibling(); n != nullptr;
		 n = below ? n->GetNextSibling() : n->GetPreviousSibling()) {
		if ((n->KindFlags & considered) == 0 || !sameInversion(*x, *n)) {
			continue;
		}
		if (below) {
			if (n->top >= limit || static_cast<int64>(n->top) - x->bottom > params->MaximumPitch) {
				return;
			}
		} else {
			if (static_cast<int64>(x->top) - n->top - largestSeedHeight > params->MaximumPitch) {
				return;
			}
			if (static_cast<int64>(n->top) - x->bottom > params->MaximumPitch) {
				continue;
			}
		}
		if (!middlesApart(*x, *n) || !CanJoin(*x, *n)) {
			continue;
		}
		if ((n->KindFlags & IOF_HorzSeparator) != 0) {
			// A rule made of dots is stepped over; a plain rule ends the search.
			if ((n->KindFlags & IOF_SeparatorMark) != 0) {
				continue;
			}
			return;
		}
		const CImageObject& upperLine = below ? *x : *n;
		const CImageObject& lowerLine = below ? *n : *x;
		fixed = true;
		if (!IsNextLine(upperLine, lowerLine)) {
			continue;
		}
		fixed = false;
		const bool learned = IsNextLine(upperLine, lowerLine);
		fixed = true;
		if (!learned || contains(set, n)) {
			continue;
		}
		set.Add(n);
		if (below && 4 * static_cast<int64>(x->Height()) < n->Width()) {
			limit = std::min(limit, n->bottom);
		}
	}
}

void CParagraphBuilder::AddLinesAbove(CLineSet& set, CImageObject* x)
{
	addLines(set, x, false);
}

void CParagraphBuilder::AddLinesBelow(CLineSet& set, CImageObject* x)
{
	addLines(set, x, true);
}

void CParagraphBuilder::UpdateWordGap(const CLineSet& lower, const CLineSet& upper)
{
	const bool paragraphs = containsParagraph(lower) || containsParagraph(upper);
	int64 smallest = -1;
	int32_t wordShaped = 0;
	const CLineSet* sets[2] = {&lower, containsParagraph(lower) ? nullptr : &upper};
	for (const CLineSet* set : sets) {
		if (set == nullptr) {
			continue;
		}
		for (int i = 0; i < set->Size(); i++) {
			const CImageObject& p = *(*set)[i];
			if (static_cast<int64>(p.Width()) < 16 * static_cast<int64>(p.Height()) &&
				4 * static_cast<int64>(p.Height()) < p.Width()) {
				wordShaped++;
			}
			for (int j = i + 1; j < set->Size(); j++) {
				const CImageObject& q = *(*set)[j];
				const int64 gap = std::max(static_cast<int64>(p.left) - q.right, static_cast<int64>(q.left) - p.right);
				if (gap > 0 && (smallest < 0 || gap < smallest)) {
					smallest = gap;
				}
			}
		}
	}
	if (smallest < 0) {
		return;
	}
	if (wordShaped >= 3 && !paragraphs && wordGap == 0) {
		wordGap = static_cast<int32_t>(smallest);
	} else {
		wordGap = static_cast<int32_t>(std::min<int64>(wordGap, 14 * smallest / 10));
	}
}

void CParagraphBuilder::UpdateLineGap(const CLineSet& upper, const CLineSet& lower)
{
	if (upper.Size() == 0 || lower.Size() == 0) {
		return;
	}
	const int32_t h = std::min(meanLineHeight(upper), meanLineHeight(lower));
	int32_t top = NoTopMiddle;
	int32_t bottom = NoBottomMiddle;
	for (int i = 0; i < lower.Size(); i++) {
		if (counts(*lower[i], h)) {
			top = std::min(top, topMiddle(*lower[i]));
		}
	}
	for (int i = 0; i < upper.Size(); i++) {
		if (counts(*upper[i], h)) {
			bottom = std::max(bottom, bottomMiddle(*upper[i]));
		}
	}
	lineGap = top - bottom;
}

void CParagraphBuilder::TrimLinePair(CLineSet& upper, CLineSet& lower)
{
	if (upper.Size() == 0 || lower.Size() == 0 || (upper.Size() == 1 && lower.Size() == 1)) {
		return;
	}
	const int32_t h = std::min(meanLineHeight(upper), meanLineHeight(lower));
	int32_t c = NoTopMiddle;
	int32_t b = NoBottomMiddle;
	for (int i = 0; i < lower.Size(); i++) {
		if (counts(*lower[i], h)) {
			c = std::min(c, topMiddle(*lower[i]));
		}
	}
	for (int i = 0; i < upper.Size(); i++) {
		if (counts(*upper[i], h)) {
			b = std::max(b, bottomMiddle(*upper[i]));
		}
	}
	const int64 g = static_cast<int64>(c) - b;
	const int64 t = std::min(ceilTimes(h, params->OverlapRatio) + g,
							 ceilTimes(std::max<int64>(g, h), rational(1) + params->SpacingRatio));
	for (int i = upper.Size() - 1; i >= 0; i--) {
		if (bottomMiddle(*upper[i]) < c - t) {
			removeAt(upper, i);
		}
	}
	for (int i = lower.Size() - 1; i >= 0; i--) {
		if (topMiddle(*lower[i]) > b + t) {
			removeAt(lower, i);
		}
	}
}

int32_t CParagraphBuilder::PairLineHeight(const CImageObject& x, const CImageObject& n) const
{
	if (alikeStrokes(x, n)) {
		if (isLineLike(x) && isLineLike(n)) {
			return std::max(lh(x), lh(n));
		}
		if (isLineLike(x)) {
			return lh(x);
		}
		if (isLineLike(n)) {
			return lh(n);
		}
	}
	return std::min(lh(x), lh(n));
}

bool CParagraphBuilder::CanJoin(const CImageObject& x, const CImageObject& n)
{
	const int32_t s = PairLineHeight(x, n);
	const int64 b = std::max<int64>(params->GapFloor, ceilTimes(s, params->GapRatio));
	bool quickFailed = false;
	const bool quickTest = hasSeparatorBit(x) || hasSeparatorBit(n) || (styleSimilar(x, n) && sameLargeObject(x, n));
	if (quickTest) {
		if (IsHorizontallyNear(n, x, static_cast<int32_t>(b))) {
			return true;
		}
		quickFailed = true;
	}
	const int64 bigGap = std::max<int64>(14 * static_cast<int64>(wordGap) / 10, 3 * static_cast<int64>(lineGap) / 5);
	const int64 m = std::max(b, bigGap);
	if (quickFailed && b >= bigGap) {
		return false;
	}
	if (!IsHorizontallyNear(n, x, static_cast<int32_t>(m))) {
		if (!isLineLike(x) && !isLineLike(n)) {
			return false;
		}
		const CRect extent = source->Rect().IsEmpty() ? source->ChildrenBoundingRect(AllKinds) : source->Rect();
		const int64 width = static_cast<int64>(extent.right) - extent.left;
		if (width >= params->WideContainer && 3 * static_cast<int64>(x.Width()) < 2 * width &&
			3 * static_cast<int64>(n.Width()) < 2 * width &&
			std::max(x.left, n.left) >= static_cast<int64>(extent.left) + params->GutterMargin &&
			std::min(x.right, n.right) <= static_cast<int64>(extent.right) - params->GutterMargin) {
			// Both stand apart from the sides of a wide container: a column gutter lies between them.
			return false;
		}
		const int64 wide = std::max<int64>(params->WideGapFloor, ceilTimes(s, params->WideGapRatio));
		if (m >= wide || !IsHorizontallyNear(n, x, static_cast<int32_t>(wide))) {
			return false;
		}
	}
	return NoSeparatorBetween(x, n, true);
}

bool CParagraphBuilder::IsHorizontallyNear(const CImageObject& p, const CImageObject& q, int32_t g) const
{
	if (static_cast<int64>(p.left) >= static_cast<int64>(q.right) + g ||
		static_cast<int64>(q.left) >= static_cast<int64>(p.right) + g) {
		return false;
	}
	auto narrowMultiLine = [](const CImageObject& o) {
		return 8 * static_cast<int64>(lh(o)) < o.Height() && o.Width() < o.Height();
	};
	const int64 h =
		(!narrowMultiLine(p) && !narrowMultiLine(q) && sameLargeObject(p, q)) ? g : (2 * static_cast<int64>(g)) / 3;
	int64 u = 0;
	if (!hasSeparatorBit(p) && !hasSeparatorBit(q)) {
		const int64 rp = runLength(p);
		const int64 rq = runLength(q);
		const int64 s1 = ((std::min(rp, rq) + 1) * 256) / (std::max(rp, rq) + 1);
		const int64 t = static_cast<int64>(p.RunCount) * std::max(q.Width(), q.Height());
		const int64 o = static_cast<int64>(q.RunCount) * std::max(p.Width(), p.Height());
		const int64 s2 = ((std::min(t, o) + 1) * 256) / (std::max(t, o) + 1);
		u = ((((s1 * s2 + 255) / 256) + 256) / 2 * h) / 256;
	}
	return p.left < q.right + u && q.left < p.right + u;
}

bool CParagraphBuilder::NoSeparatorBetween(const CImageObject& x, const CImageObject& y, bool strict) const
{
	if (!separators->HasChildren()) {
		return true;
	}
	const int64 m = std::min(lh(x), lh(y));
	const int64 u = std::max({static_cast<int64>(params->SeparatorMargin), ceilTimes(m, params->SeparatorRatio),
							  (std::max<int64>(params->GapFloor, ceilTimes(m, params->GapRatio)) * 8) / 10});
	const int64 narrowest = alikeStrokes(x, y) ? u : u / 2;
	const int64 r = std::max(lh(x), lh(y)) / 2;
	const int64 bottom = std::min(x.bottom, y.bottom);
	const int64 top = std::max(x.top, y.top);
	auto refLeft = [](const CImageObject& o) { return isParagraph(o) ? (o.left + o.right) / 2 : o.left; };
	auto refRight = [](const CImageObject& o) { return isParagraph(o) ? (o.left + o.right) / 2 : o.right; };
	const int64 left = std::max(refLeft(x), refLeft(y));
	const int64 right = std::min(refRight(x), refRight(y));
	for (const CImageObject* s = separators->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & VerticalSeparatorBits) == 0 || (s->KindFlags & IOF_CrossesText) != 0) {
			continue;
		}
		if (s->top > bottom - r) {
			break;
		}
		const bool white = (s->KindFlags & IOF_VertWhiteSeparator) != 0;
		bool blocks;
		if (!strict) {
			blocks = !white && s->left < left + r && s->top < top + 2 * r && right - r < s->right &&
					 bottom - 2 * r < s->bottom;
		} else if (white) {
			blocks = s->left < left && s->Width() >= narrowest && s->top < top + r && right < s->right &&
					 bottom - r < s->bottom;
		} else {
			blocks = s->left < left + r && s->top < top + 2 * r && right - r < s->right && bottom - 2 * r < s->bottom;
		}
		if (blocks) {
			return false;
		}
	}
	return true;
}

bool CParagraphBuilder::IsNextLine(const CImageObject& u, const CImageObject& l)
{
	const int32_t a = lh(u);
	const int32_t b = lh(l);
	if (a + b <= 1) {
		return false;
	}
	if (!passesSmaller(working.LineHeight, rational(std::abs(a - b), (a + b) / 2))) {
		return false;
	}
	const int32_t h = topMiddle(l) - bottomMiddle(u);
	if (!passesLarger(working.MinimumPitch, h) || !passesSmaller(working.MaximumPitch, h)) {
		return false;
	}
	const int32_t t = std::min(a, b);
	if (t <= 0) {
		return false;
	}
	if (!passesSmaller(working.PitchRatio, rational(h, t)) || !passesSmaller(working.Overlap, rational(b - h, b))) {
		return false;
	}
	if (isParagraph(u) && !SpacingMatches(ObjectLineSpacing(u), b, h)) {
		return false;
	}
	return !isParagraph(l) || SpacingMatches(ObjectLineSpacing(l), b, h);
}

bool CParagraphBuilder::SpacingMatches(int32_t s, int32_t b, int32_t h)
{
	if (b <= 0) {
		return false;
	}
	const int32_t d = std::abs(s - h);
	if (!passesSmaller(working.Overlap, rational(d, b)) || s <= 0) {
		return false;
	}
	return passesSmaller(working.Spacing, rational(d, s));
}

bool CParagraphBuilder::AcceptLinePair(CLineSet& upper, CLineSet& lower)
{
	if (upper.Size() == 0 || lower.Size() == 0 || (upper.Size() == 1 && lower.Size() == 1 && upper[0] == lower[0])) {
		return false;
	}
	const int64 e = lower[0]->left;
	const int64 c = lower[lower.Size() - 1]->right;
	const int64 g = upper[0]->left;
	const int64 b = upper[upper.Size() - 1]->right;
	const int64 q = std::max(meanLineHeight(upper), meanLineHeight(lower)) / 3;
	bool overlapping = false;
	if (b - q >= e && c - q >= g) {
		const int64 wU = b - g;
		const int64 wL = c - e;
		if (wU >= wL / 8 || wU >= 8 * q) {
			if (wL >= wU / 16 && wU >= wL / 16) {
				overlapping = true;
			} else {
				int64 lowerRuns = 0;
				int64 lowerBlack = 0;
				int64 upperRuns = 0;
				int64 upperBlack = 0;
				for (int i = 0; i < lower.Size(); i++) {
					lowerRuns += lower[i]->RunCount;
					lowerBlack += lower[i]->PixelCount;
				}
				for (int i = 0; i < upper.Size(); i++) {
					upperRuns += upper[i]->RunCount;
					upperBlack += upper[i]->PixelCount;
				}
				overlapping = 2 * lowerRuns * upperBlack < 3 * lowerBlack * upperRuns &&
							  2 * lowerBlack * upperRuns < 3 * lowerRuns * upperBlack;
			}
		}
	}
	if (!overlapping && !CDAParameters::Current().SingDetResult) {
		return false;
	}
	auto tallParagraph = [](const CLineSet& set) {
		return set.Size() == 1 && isParagraph(*set[0]) &&
			   4 * static_cast<int64>(ObjectLineSpacing(*set[0])) < set[0]->Height();
	};
	const int64 margin = params->SeparatorMargin;
	bool pieces;
	if (tallParagraph(upper)) {
		pieces = CheckLinePieces(lower, upper, c >= b + margin || g - margin >= e);
	} else if (tallParagraph(lower)) {
		pieces = CheckLinePieces(upper, lower, b >= c + margin || e - margin >= g);
	} else {
		pieces = CheckLinePieces(upper, lower, true) && CheckLinePieces(lower, upper, true);
	}
	return pieces && CheckNextLineSpacing(upper, lower);
}

bool CParagraphBuilder::CheckLinePieces(const CLineSet& x, const CLineSet& y, bool loose)
{
	if (x.Size() < 2) {
		return true;
	}
	const int64 h = meanLineHeight(x);
	const int64 c = std::max({11 * static_cast<int64>(wordGap) / 10, static_cast<int64>(lineGap) / 2,
							  static_cast<int64>(params->GapFloor), truncTimes(h, params->GapRatio)});
	const int64 ys = y[0]->left;
	const int64 ye = y[y.Size() - 1]->right;
	const int64 xs = x[0]->left;
	const int64 xe = x[x.Size() - 1]->right;
	for (int i = 0; i + 1 < x.Size(); i++) {
		const CImageObject& p = *x[i];
		const CImageObject& t = *x[i + 1];
		int64 w = static_cast<int64>(t.left) - p.right;
		if (w > 4 * c) {
			if ((ye - c < t.left && ye + 4 * c < t.right) || (p.right < ys + c && p.left < ys - 4 * c)) {
				return false;
			}
			if (!alikeStrokes(p, t) && !lineHeightsMatch(p, t, params->LineHeightRatio)) {
				return false;
			}
		}
		if (w < 0) {
			w = static_cast<int64>(isParagraph(t) ? (t.left + t.right) / 2 : t.left) -
				(isParagraph(p) ? (p.left + p.right) / 2 : p.right);
		}
		const bool bothParagraphs = isParagraph(p) && isParagraph(t);
		const bool near = (xe - 16 * h < p.right && t.left < ye) || (ys < p.right && t.left < xs + 16 * h) ||
						  (w < c && !isParagraph(p) && !isParagraph(t));
		const bool joined = near && !bothParagraphs;
		bool strict = true;
		if (w <= 2 * c && !hasSeparatorBit(p) && !hasSeparatorBit(t)) {
			strict = !styleSimilar(p, t) || (!joined && loose) || !sameLargeObject(p, t);
		}
		if (isParagraph(p)) {
			auto manyLines = [](const CImageObject& o) { return lh(o) > 0 && o.Height() / lh(o) > 4; };
			if (isParagraph(t) && manyLines(p) && manyLines(t)) {
				return false;
			}
		} else if (!isParagraph(t) && middlesApart(p, t)) {
			return false;
		}
		if (!NoSeparatorBetween(p, t, strict)) {
			return false;
		}
	}
	return true;
}

bool CParagraphBuilder::CheckNextLineSpacing(const CLineSet& upper, const CLineSet& lower)
{
	CLineSet below;
	for (int i = 0; i < lower.Size(); i++) {
		AddLinesBelow(below, lower[i]);
	}
	if (below.Size() == 0) {
		return true;
	}
	CLineSet trimmed;
	for (int i = 0; i < lower.Size(); i++) {
		trimmed.Add(lower[i]);
	}
	TrimLinePair(trimmed, below);
	if (below.Size() == 0) {
		return true;
	}
	sortByLeft(below);
	if (lower[lower.Size() - 1]->right < below[0]->left || below[below.Size() - 1]->right < lower[0]->left) {
		return true;
	}
	auto tops = [](const CImageObject& o) { return topMiddle(o); };
	auto bottoms = [](const CImageObject& o) { return bottomMiddle(o); };
	const int64 p1 = static_cast<int64>(weightedMean(lower, tops)) - weightedMean(upper, bottoms);
	const int64 p2 = static_cast<int64>(weightedMean(below, tops)) - weightedMean(lower, bottoms);
	const int64 h = std::min(meanLineHeight(upper), meanLineHeight(lower));
	if (h < 1 || p2 < 1) {
		return false;
	}
	const int64 d = p1 - p2;
	const rational& overlap = params->OverlapRatio;
	const rational& spacing = params->SpacingRatio;
	return d * overlap.Denominator() <= h * overlap.Numerator() &&
		   d * spacing.Denominator() <= p2 * spacing.Numerator();
}

bool CParagraphBuilder::ContinuesParagraph(const CImageObject& p, const CImageObject& y)
{
	const int64 a = static_cast<int64>(topMiddle(y)) - bottomMiddle(p);
	if (a < params->MinimumPitch || a > params->MaximumPitch) {
		return false;
	}
	const int64 s = PairLineHeight(p, y);
	const int64 r = ceilTimes(s, params->OverlapRatio);
	if (!(s - r < a) || !(a <= floorTimes(s, params->PitchRatio))) {
		return false;
	}
	const rational& k = params->SpacingRatio;
	auto spacingFits = [&](const CImageObject& o) {
		const int64 w = ObjectLineSpacing(o);
		// a > w (1 - k) and a < w (1 + k), cross-multiplied.
		return std::llabs(a - w) < r &&
			   a * k.Denominator() > w * (static_cast<int64>(k.Denominator()) - k.Numerator()) &&
			   a * k.Denominator() < w * (static_cast<int64>(k.Denominator()) + k.Numerator());
	};
	return spacingFits(p) && (!isParagraph(y) || spacingFits(y));
}

CImageObject* CParagraphBuilder::CreateParagraph(CLineSet& upper, CLineSet& lower)
{
	for (int i = 0; i < lower.Size(); i++) {
		CImageObject* y = lower[i];
		CImageObject* p = upper[0];
		if (y == p) {
			continue;
		}
		if (!isParagraph(*p) && !isParagraph(*y)) {
			upper[0] = NewParagraphFromLines(p, y, topMiddle(*y) - bottomMiddle(*p));
		} else if (!isParagraph(*p)) {
			ParagraphAbsorb(y, p);
			upper[0] = y;
		} else if (!isParagraph(*y)) {
			if (ContinuesParagraph(*p, *y) && middlesApart(*p, *y)) {
				ParagraphAddLine(p, y, (y->top - p->bottom) + lh(*p) / 2 + lh(*y) / 2);
			} else {
				ParagraphAbsorb(p, y);
			}
		} else {
			ParagraphMerge(p, y);
		}
	}
	CImageObject* paragraph = upper[0];
	for (int i = 1; i < upper.Size(); i++) {
		CImageObject* x = upper[i];
		if (x == paragraph || contains(lower, x)) {
			continue;
		}
		if (isParagraph(*x)) {
			ParagraphMerge(paragraph, x);
		} else {
			ParagraphAbsorb(paragraph, x);
		}
	}
	return paragraph;
}

} // namespace DAEmbed_PAVO4

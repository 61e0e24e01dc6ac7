#include "RXYCConnect.h"

#include "SkewCorrection.h"
#include "WhiteSpaceSeparators.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Layout/SourceObjects.h>
#include <ZREmbed/DA/PageObjects/LineStackSplitter.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;
using ZObj::int64;
using ZObj::rational;

namespace {

// Position of "no non-zero counter" in the projection search.
const int32_t NoPosition = 32767;
// Kind bits of the separators the root takes from object extraction: black rules and both auxiliary bits.
const uint32_t RootSeparatorKinds = 0x3000000c;
const uint32_t WhiteSeparatorKinds = IOF_HorzWhiteSeparator | IOF_VertWhiteSeparator;

bool overlapsStrictly(const CRect& a, const CRect& b)
{
	return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool liesInside(const CRect& inner, const CRect& outer)
{
	return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
		   inner.bottom <= outer.bottom;
}

bool isWord(const CImageObject* o)
{
	return (o->KindFlags & IOM_AnyWord) != 0;
}

bool isBlockingVertSeparator(const CImageObject* o)
{
	return (o->KindFlags & IOM_VertSeparators) != 0 && (o->KindFlags & IOF_CrossesText) == 0;
}

int32_t floorTimes(int32_t value, int32_t numerator, int32_t denominator)
{
	const rational factor(numerator, denominator);
	const int64 p = static_cast<int64>(value) * factor.Numerator();
	const int64 d = factor.Denominator();
	return static_cast<int32_t>(p >= 0 ? p / d : -((-p + d - 1) / d));
}

int32_t centreX(const CImageObject* o)
{
	return (o->left + o->right) / 2;
}
int32_t centreY(const CImageObject* o)
{
	return (o->top + o->bottom) / 2;
}

// The empty band that starts at the zero counter e of a profile, within [e, t]: its centre and width, or
// (e, 0) when it runs to t.
TXYCut measureBand(const CDAHistogram& profile, int32_t e, int32_t t, int32_t direction)
{
	const int32_t f = profile.FindFirstNotEqual(e, t, 0);
	if (f < t) {
		const int32_t l = std::min(e, profile.FindLastNotEqual(profile.First(), e, 0) + 1);
		return TXYCut{(f + l) / 2, f - l, direction};
	}
	return TXYCut{e, 0, direction};
}

} // namespace

void CRXYCParams::SetDefaultXYCutParams()
{
	const int32_t r = CDAParameters::Current().Resolution;
	HorzCut = CRXYCCutParams{r / 20, 0, r / 4, r / 5, 0, r / 2, 0, 4, 1};
	VertCut = CRXYCCutParams{r / 20, 0, r / 4, r / 2, 0, r / 2, 0, 4, 1};
	BaseMinLeafWidth = r / 2;
	BaseMinLeafHeight = r / 5;
	MinLeafWidth = 0;
	MinLeafHeight = 0;
	TextSizeRatioNumerator = 3;
	TextSizeRatioDenominator = 2;
	InsideShareNumerator = 8;
	InsideShareDenominator = 10;
	RunSkewCorrection = 1;
	RunWhiteSpaceSeparators = 1;
}

CRXYCContext::CRXYCContext()
	: Params(nullptr), Source{nullptr, nullptr, nullptr, nullptr}, IncludeVertWords(false), HasInverted(false),
	  Root(nullptr), YProfile(nullptr), XProfile(nullptr), WhiteSeparatorExtraction(ExtractWhiteSpaceSeparators)
{}

CRXYCContext::~CRXYCContext()
{
	delete YProfile;
	delete XProfile;
}

// Profiles and trimming

void CRXYCContext::BuildProfiles(CRXYCBlock* leaf)
{
	ZOBJ_ASSERT(leaf != nullptr);
	CRect u = leaf->Rect();
	u.UnionRect(u, leaf->Words.Rect());
	XProfile->Fill(u.left - 1, u.right + 1, 0);
	YProfile->Fill(u.top - 1, u.bottom + 1, 0);
	auto clampTo = [](const CDAHistogram& h, int32_t x) { return std::min(std::max(x, h.First()), h.Last()); };
	for (const CImageObject* w = leaf->Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		if (!isWord(w)) {
			continue;
		}
		XProfile->Counter(clampTo(*XProfile, std::max(w->left, u.left))) += w->Height();
		XProfile->Counter(clampTo(*XProfile, std::min(w->right, u.right))) -= w->Height();
		YProfile->Counter(clampTo(*YProfile, std::max(w->top, u.top))) += w->Width();
		YProfile->Counter(clampTo(*YProfile, std::min(w->bottom, u.bottom))) -= w->Width();
	}
	if (IncludeVertWords) {
		// Rows of a page set in vertical columns line up across the columns; a horizontal cut through the
		// columns would split their text, so vertical words cover their rows too.
		for (const CImageObject* w = leaf->VertWords.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
			if (!isWord(w) || w->Height() < 2 * w->Width()) {
				continue;
			}
			YProfile->Counter(clampTo(*YProfile, std::max(w->top, u.top))) += w->Width();
			YProfile->Counter(clampTo(*YProfile, std::min(w->bottom, u.bottom))) -= w->Width();
		}
	}
	XProfile->Accumulate(u.left, u.right);
	YProfile->Accumulate(u.top, u.bottom);
}

void CRXYCContext::TrimToContent(CRXYCBlock* leaf)
{
	const int32_t left = XProfile->FindFirstNotEqual(leaf->left, leaf->right, 0);
	const int32_t lastColumn = XProfile->FindLastNotEqual(leaf->left, leaf->right, 0);
	const int32_t top = YProfile->FindFirstNotEqual(leaf->top, leaf->bottom, 0);
	const int32_t lastRow = YProfile->FindLastNotEqual(leaf->top, leaf->bottom, 0);
	const bool missing = left > leaf->right || lastColumn < leaf->left || top > leaf->bottom || lastRow < leaf->top;
	const int32_t right = std::min(lastColumn + 1, leaf->right);
	const int32_t bottom = std::min(lastRow + 1, leaf->bottom);
	if (missing || right < left || bottom < top || right < 0 || bottom < 0) {
		leaf->Empty = 1;
		return;
	}
	leaf->SetRect(CRect(left, top, right, bottom));
	if (CDAParameters::Current().Flag20) {
		// Words reaching up to one text height past the trimmed right edge still count as inside.
		leaf->ExtendedRight = std::min(std::max(leaf->ExtendedRight, right), right + leaf->TextHeight);
	} else {
		leaf->ExtendedRight = right;
	}
}

// Choosing the cut

bool CRXYCContext::ChooseCut(CRXYCBlock* leaf)
{
	const int32_t L = leaf->TextHeight;
	const int32_t G = leaf->LineGap;
	const TXYCut v = FindBestProjectionCut(leaf, *XProfile, XYCD_Vertical, TransposedRect(*leaf), Params->VertCut);
	const TXYCut h = FindBestProjectionCut(leaf, *YProfile, XYCD_Horizontal, leaf->Rect(), Params->HorzCut);
	TXYCut choice = v;
	if (h.Direction != XYCD_None && v.Direction != XYCD_None) {
		int64 b = 1;
		int64 d = 1;
		if (v.Gap > L + G) {
			b = 1, d = 3;
		} else if (std::min(leaf->bottom - h.Position, h.Position - leaf->top) < 4 * (L + G)) {
			b = 3, d = 2;
		} else if (16 * (L + G) < leaf->Height() && 7 * v.Gap > 6 * std::max(L, G)) {
			const int64 wordArea = leaf->Words.SumChildrenAreas(IOM_AnyWord);
			d = 3 * wordArea > static_cast<int64>(leaf->Width()) * leaf->Height() ? 2 : 1;
		}
		choice = static_cast<int64>(v.Gap) * d >= static_cast<int64>(h.Gap) * b ? v : h;
	} else if (v.Direction == XYCD_None) {
		choice = h;
	}
	leaf->CutDirection = choice.Direction;
	leaf->CutPosition = choice.Position;
	leaf->CutGap = choice.Gap;
	if (choice.Direction != XYCD_None) {
		return true;
	}
	TXYCut cut{0, 0, XYCD_None};
	if (FindVertSeparatorCut(leaf, cut) || FindHorzSeparatorCut(leaf, cut) || FindStyleChangeCut(leaf, cut)) {
		leaf->CutDirection = cut.Direction;
		leaf->CutPosition = cut.Position;
		leaf->CutGap = cut.Gap;
		return true;
	}
	return false;
}

TXYCut CRXYCContext::FindBestProjectionCut(CRXYCBlock* leaf, const CDAHistogram& profile, int32_t direction,
										   const CRect& extent, const CRXYCCutParams& thresholds)
{
	TXYCut best{0, 0, XYCD_None};
	const int32_t s = extent.top;
	const int32_t t = extent.bottom;
	int32_t e = profile.FindFirstNotEqual(s, t, 0);
	if (e > t) {
		e = NoPosition;
	}
	while (e < t) {
		if (profile.At(e) == 0) {
			TXYCut candidate = measureBand(profile, e, t, direction);
			if (ValidateCut(candidate, extent, leaf, thresholds) && (best.Gap == 0 || best.Gap < candidate.Gap)) {
				best = candidate;
			}
			// A band that runs to the end leaves nothing after it.
			if (candidate.Gap == 0) {
				break;
			}
			e += candidate.Gap;
		}
		e = profile.FindFirstBelow(e, t, 1);
	}
	if (!ValidateCut(best, extent, leaf, thresholds)) {
		best.Direction = XYCD_None;
	}
	return best;
}

bool CRXYCContext::ValidateCut(TXYCut& candidate, const CRect& extent, CRXYCBlock* leaf,
							   const CRXYCCutParams& thresholds)
{
	if (candidate.Direction == XYCD_None) {
		return false;
	}
	const int32_t L = leaf->TextHeight;
	const int32_t G = leaf->LineGap;
	const int32_t H = leaf->HorzGapThreshold;
	const int32_t W = extent.right - extent.left;
	const int32_t p = candidate.Position;
	const int32_t gap = candidate.Gap;
	const bool vertical = candidate.Direction == XYCD_Vertical;
	auto reject = [&candidate]() {
		candidate.Direction = XYCD_None;
		return false;
	};
	// Horizontal rules that cross a vertical cut line make a table, not two columns.
	if (vertical && gap != 0) {
		const int32_t m = std::min(leaf->Width() / 6, L);
		int32_t crossing = 0;
		int32_t spanning = 0;
		for (const CImageObject* o = leaf->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			if ((o->KindFlags & IOF_HorzSeparator) != 0 && o->left < p && p < o->right) {
				crossing++;
				spanning += o->right > leaf->right - m && o->left < leaf->left + m ? 1 : 0;
			}
		}
		if (crossing >= 2 && spanning <= 1 && static_cast<int64>(crossing) * (L + G) >= leaf->Height() / 3) {
			return false;
		}
	}
	const bool shortLine = W <= thresholds.LongCut;
	const int32_t factorNumerator = shortLine ? thresholds.ShortCutFactorNumerator : 1;
	const int32_t factorDenominator = shortLine ? thresholds.ShortCutFactorDenominator : 1;
	if (gap > floorTimes(thresholds.WideGap, factorNumerator, factorDenominator)) {
		return true;
	}
	auto denseSides = [&](int64 perColumn) {
		return XProfile->SumInRange(leaf->left, p) > (p - leaf->left) * perColumn &&
			   XProfile->SumInRange(p, leaf->right) > (leaf->right - p) * perColumn;
	};
	if (gap > floorTimes(thresholds.MinGap, factorNumerator, factorDenominator) &&
		p - extent.top >= thresholds.EdgeMargin && extent.bottom - p >= thresholds.EdgeMargin) {
		if (vertical && gap <= 4 * L) {
			return denseSides(4 * static_cast<int64>(L));
		}
		return true;
	}
	if (!vertical) {
		if (leaf->Height() > 16 * L && gap >= thresholds.MinGap && p - leaf->top >= L && leaf->bottom - p >= L) {
			return true;
		}
		return reject();
	}
	const int32_t leftSide = p - leaf->left;
	const int32_t rightSide = leaf->right - p;
	if (gap >= thresholds.MinGap / 3 && leftSide >= 3 * L && rightSide >= 3 * L &&
		(5 * gap >= 3 * thresholds.MinGap || (leftSide > 4 * L && rightSide > 4 * L)) &&
		denseSides(5 * static_cast<int64>(L))) {
		return true;
	}
	if (gap >= std::min(thresholds.MinGap / 3, 9 * H / 8) && leaf->Width() > 16 * L && leaf->Height() > 8 * (G + L)) {
		const bool leftNarrower = p < (leaf->left + leaf->right) / 2;
		const int32_t a = leftNarrower ? leaf->left : p;
		const int32_t b = leftNarrower ? p : leaf->right;
		if (b - a <= std::max(leaf->Width() / 8, 4 * L) && narrowSideAccepts(leaf, a, b)) {
			return true;
		}
	}
	return reject();
}

bool CRXYCContext::narrowSideAccepts(CRXYCBlock* leaf, int32_t a, int32_t b)
{
	const int32_t L = leaf->TextHeight;
	const int32_t tolerance = std::min(std::max(L / 4, leaf->LineGap), L / 2);
	auto inside = [a, b](const CImageObject* w) { return a < centreX(w) && centreX(w) < b; };
	auto partners = [&](const CImageObject* w, const CImageObject* v) {
		return (v->KindFlags & IOM_AnyWordOrParagraph) != 0 && !inside(v) && w->Height() < 2 * v->Height() &&
			   v->Height() < 2 * w->Height() && std::abs(centreY(w) - centreY(v)) < tolerance;
	};
	int64 aligned = 0, alignedHeight = 0, unaligned = 0, unalignedHeight = 0;
	for (const CImageObject* w = leaf->Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		if (!inside(w)) {
			continue;
		}
		bool found = false;
		if ((w->KindFlags & IOM_AnyWordOrParagraph) != 0) {
			for (const CImageObject* v = w->GetNextSibling(); !found && v != nullptr && v->top < w->bottom;
				 v = v->GetNextSibling()) {
				found = partners(w, v);
			}
			for (const CImageObject* v = w->GetPreviousSibling();
				 !found && v != nullptr && v->top < w->bottom + w->Height() && v->bottom + w->Height() > w->top;
				 v = v->GetPreviousSibling()) {
				found = partners(w, v);
			}
		}
		if (found) {
			aligned++;
			alignedHeight += w->Height();
		} else if (!((w->KindFlags & IOF_LetterClass8000) != 0 && 6 * std::max(w->Width(), w->Height()) < L)) {
			unaligned++;
			unalignedHeight += w->Height();
		}
	}
	if (aligned >= 5 && 2 * alignedHeight < aligned * L) {
		return true;
	}
	return alignedHeight > 3 * aligned * L || (unalignedHeight > 4 * L && aligned >= 3 && aligned < 4 * unaligned);
}

bool CRXYCContext::FindVertSeparatorCut(CRXYCBlock* leaf, TXYCut& cut)
{
	const int32_t L = leaf->TextHeight;
	const int32_t h = leaf->Height();
	for (const CImageObject* o = leaf->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOF_VertSeparator) == 0 || (o->KindFlags & IOF_CrossesText) != 0) {
			continue;
		}
		const int32_t w = o->Width();
		if (!(o->left < leaf->right - 4 * w && leaf->left < o->left - 3 * w && o->top < leaf->bottom - 7 * h / 8 &&
			  o->bottom > leaf->top + 7 * h / 8)) {
			continue;
		}
		const TXYCut candidate{centreX(o), w, XYCD_Vertical};
		bool crossesWord = false;
		for (const CImageObject* word = leaf->Words.GetFirstChild(); word != nullptr && !crossesWord;
			 word = word->GetNextSibling()) {
			crossesWord = isWord(word) && word->left < candidate.Position && candidate.Position < word->right;
		}
		if ((o->top < leaf->top + L && o->bottom > leaf->bottom - L) || !crossesWord) {
			cut = candidate;
			return true;
		}
	}
	return false;
}

bool CRXYCContext::FindHorzSeparatorCut(CRXYCBlock* leaf, TXYCut& cut)
{
	const int32_t L = leaf->TextHeight;
	bool hasVertical = false;
	for (const CImageObject* o = Root->Objects.GetFirstChild(); o != nullptr && !hasVertical; o = o->GetNextSibling()) {
		hasVertical = isBlockingVertSeparator(o) &&
					  ((o->KindFlags & IOF_VertSeparator) != 0 ||
					   (o->left < leaf->right - 8 * L && leaf->left < o->right - 8 * L &&
						o->top < leaf->bottom - o->Height() / 2 && leaf->top < o->bottom - o->Height() / 2));
	}
	if (!hasVertical) {
		return false;
	}
	const int32_t W = leaf->Width();
	for (const CImageObject* s = leaf->Objects.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & IOF_HorzSeparator) == 0) {
			continue;
		}
		const int32_t c = centreY(s);
		if (!(s->left < leaf->right - 7 * W / 8 && leaf->left < s->right - 7 * W / 8 && leaf->top < c &&
			  c < leaf->bottom)) {
			continue;
		}
		const TXYCut candidate{c, s->Height(), XYCD_Horizontal};
		if (s->top < leaf->bottom - 3 * L && leaf->top < s->bottom - 3 * L) {
			cut = candidate;
			return true;
		}
		if (!(s->top < leaf->bottom - L && leaf->top < s->bottom - L)) {
			continue;
		}
		// A vertical rule that touches the rule makes it a table line worth cutting at.
		auto touches = [&](const CImageObject* v) {
			return isBlockingVertSeparator(v) && v->left - L / 2 < s->right && s->left < v->right + L / 2 &&
				   v->top - L / 2 < s->bottom && s->top < v->bottom + L / 2;
		};
		bool touched = false;
		for (const CImageObject* v = s->GetPreviousSibling(); v != nullptr && !touched; v = v->GetPreviousSibling()) {
			touched = touches(v);
		}
		for (const CImageObject* v = s->GetNextSibling(); v != nullptr && !touched && v->top < s->bottom;
			 v = v->GetNextSibling()) {
			touched = touches(v);
		}
		if (touched) {
			cut = candidate;
			return true;
		}
	}
	return false;
}

bool CRXYCContext::FindStyleChangeCut(CRXYCBlock* leaf, TXYCut& cut)
{
	const int32_t L = leaf->TextHeight;
	const CImageObject* cursor = leaf->Words.GetFirstChild();
	const int32_t first = YProfile->FindFirstNotEqual(leaf->top, leaf->bottom, 0);
	for (int32_t e = first + L / 2; e < leaf->bottom - L / 2;) {
		if (YProfile->At(e) == 0) {
			const TXYCut band = measureBand(*YProfile, e, leaf->bottom, XYCD_Horizontal);
			if (band.Gap >= Params->HorzCut.MinGap / 4 &&
				(HasTextSizeChange(leaf, band.Position, cursor) || WhiteSeparatorEndsAtCut(leaf, band.Position))) {
				cut = band;
				return true;
			}
			if (band.Gap == 0) {
				break;
			}
			e += band.Gap;
		}
		e = YProfile->FindFirstBelow(e, leaf->bottom, 1);
	}
	return false;
}

bool CRXYCContext::HasTextSizeChange(CRXYCBlock* leaf, int32_t y, const CImageObject*& cursor)
{
	const int32_t M = Params->HorzCut.MinGap;
	const int32_t L = leaf->TextHeight;
	// Weighted mean height of the words from the cursor on with bottom > from, up to and including the
	// first word whose top is below `to`; 0 when there is none.
	auto meanHeight = [](const CImageObject* w, int32_t from, int32_t to) {
		int64 weights = 0;
		int64 sum = 0;
		for (; w != nullptr; w = w->GetNextSibling()) {
			if (w->bottom > from && isWord(w) && w->Height() > 0) {
				const int64 weight = std::max<int64>(16 * static_cast<int64>(w->Width()) / w->Height(), 1);
				weights += weight;
				sum += weight * w->Height();
			}
			if (w->top > to) {
				break;
			}
		}
		return weights == 0 ? int64(0) : (sum + weights - 1) / weights;
	};
	auto advance = [&cursor](int32_t limit) {
		while (cursor != nullptr && cursor->bottom < limit) {
			cursor = cursor->GetNextSibling();
		}
	};
	const int32_t ya = y - M - L;
	advance(ya);
	const int64 above = meanHeight(cursor, ya, y);
	advance(y);
	const int64 below = meanHeight(cursor, y, y + L + M);
	if (above == 0 || below == 0) {
		return false;
	}
	const rational ratio(Params->TextSizeRatioNumerator, Params->TextSizeRatioDenominator);
	return above * ratio.Denominator() > below * ratio.Numerator() ||
		   below * ratio.Denominator() > above * ratio.Numerator();
}

bool CRXYCContext::WhiteSeparatorEndsAtCut(CRXYCBlock* leaf, int32_t y)
{
	const int32_t L = leaf->TextHeight;
	if (leaf->Slope != rational(0) || (leaf->top + 4 * L < y && y < leaf->bottom - 4 * L) || leaf->Height() < 8 * L ||
		leaf->Width() < 16 * L) {
		return false;
	}
	for (const CImageObject* o = Root->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOF_VertWhiteSeparator) == 0) {
			continue;
		}
		if (o->top > y + L / 2) {
			break;
		}
		if (!(leaf->left < o->right - 8 * L && o->left < leaf->right - 8 * L && o->bottom > leaf->bottom - 3 * L / 2 &&
			  o->top < leaf->top + 3 * L / 2 && std::min(std::abs(y - o->top), std::abs(y - o->bottom)) < L / 2)) {
			continue;
		}
		const int32_t top = std::max(o->top, leaf->top);
		const int32_t bottom = std::min(o->bottom, leaf->bottom);
		const rational leftCoverage = ContentCoverage(leaf->Words, CRect(leaf->left, top, o->left, bottom));
		const rational rightCoverage = ContentCoverage(leaf->Words, CRect(o->right, top, leaf->right, bottom));
		const rational larger = std::max(leftCoverage, rightCoverage);
		const rational smaller = std::min(leftCoverage, rightCoverage);
		if (larger < smaller * rational(2)) {
			return true;
		}
	}
	return false;
}

rational ContentCoverage(const CImageObject& container, const CRect& rect)
{
	if (rect.IsEmpty()) {
		return rational(0, 1);
	}
	int64 area = 0;
	for (const CImageObject* c = container.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & IOM_AnyWordOrParagraph) != 0 && liesInside(*c, rect)) {
			area += static_cast<int64>(c->Width()) * c->Height();
		}
	}
	return rational(area, static_cast<int64>(rect.Width()) * rect.Height());
}

bool CRXYCContext::FindFramedBox(CRXYCBlock* leaf, CRect& box)
{
	const int32_t L = leaf->TextHeight;
	if (leaf->Height() < 16 * L || leaf->Width() < 32 * L || leaf->Slope != rational(0)) {
		return false;
	}
	// The vertical side of a box at x between the top rule t and the bottom rule u; false when the scan
	// gives up.
	auto findSide = [&](const CImageObject* t, const CImageObject* u, int32_t x, const CImageObject*& side) {
		const int32_t yT = t->top - L;
		const int32_t yB = u->bottom + L;
		const int32_t ym = yB - (yB - yT) / 2;
		for (const CImageObject* s = leaf->Objects.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
			if ((s->KindFlags & IOF_VertSeparator) == 0 || (s->KindFlags & IOF_CrossesText) != 0) {
				continue;
			}
			if (s->top > yB) {
				return false;
			}
			if (x - L < s->left && s->right < x + L && s->bottom > yT + (yB - yT) / 2 && s->top < ym) {
				if (s->top - t->top <= L && u->bottom - s->bottom <= L) {
					side = s;
					return true;
				}
				return false;
			}
		}
		return false;
	};
	for (const CImageObject* t = leaf->Objects.GetFirstChild(); t != nullptr; t = t->GetNextSibling()) {
		if ((t->KindFlags & IOF_HorzSeparator) == 0 || t->Width() < 16 * L || !liesInside(*t, *leaf) ||
			t->Width() > leaf->Width() - 16 * L) {
			continue;
		}
		const CImageObject* u = t->GetNextSibling();
		while (u != nullptr && !((u->KindFlags & IOF_HorzSeparator) != 0 && std::abs(t->left - u->left) < L &&
								 std::abs(t->right - u->right) < L)) {
			u = u->GetNextSibling();
		}
		if (u == nullptr || u->top - t->bottom < 4 * L) {
			continue;
		}
		CRect candidate(leaf->left, t->top, leaf->right, u->bottom);
		const CImageObject* side = nullptr;
		if (t->left - L > leaf->left) {
			if (!findSide(t, u, t->left, side)) {
				continue;
			}
			candidate.left = side->left;
		}
		if (t->right < leaf->right) {
			if (!findSide(t, u, t->right, side)) {
				continue;
			}
			candidate.right = side->right;
		}
		for (const CImageObject* w = leaf->Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
			if (liesInside(*w, candidate)) {
				box = candidate;
				return true;
			}
		}
	}
	return false;
}

// The driver

bool CRXYCContext::TryCutLeaf(CRXYCBlock* leaf)
{
	if (leaf->Final) {
		return false;
	}
	BuildProfiles(leaf);
	TrimToContent(leaf);
	if (leaf->Final || leaf->Empty) {
		return false;
	}
	const int32_t L = leaf->TextHeight;
	const int32_t G = leaf->LineGap;
	CRXYCParams& p = *Params;
	p.HorzCut.MinGap = std::max(p.HorzCut.BaseMinGap, 5 * G / 4);
	p.VertCut.MinGap = std::max({p.VertCut.BaseMinGap, 4 * G / 6, L / 15});
	p.VertCut.EdgeMargin = p.VertCut.BaseEdgeMargin;
	p.HorzCut.EdgeMargin = std::max(p.HorzCut.BaseEdgeMargin, 3 * L / 2 + G);
	p.VertCut.LongCut = std::max(p.VertCut.BaseLongCut, 3 * L + 2 * G);
	p.HorzCut.LongCut = std::max(p.HorzCut.BaseLongCut, p.VertCut.LongCut);
	p.MinLeafHeight = std::max(p.BaseMinLeafHeight, 2 * L + G / 2);
	p.MinLeafWidth = std::max(p.BaseMinLeafWidth, 4 * L);

	const bool found = ChooseCut(leaf);
	CRect box;
	const bool boxFound = !found && !CDAParameters::Current().SingDetResult && FindFramedBox(leaf, box);
	switch (leaf->CutDirection) {
	case XYCD_Horizontal:
		if (leaf->Height() < p.MinLeafHeight) {
			leaf->Final = 1;
			return false;
		}
		break;
	case XYCD_Vertical:
		if (leaf->Width() < p.MinLeafWidth || leaf->Height() < p.MinLeafHeight) {
			leaf->Final = 1;
			return false;
		}
		break;
	case XYCD_None:
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of leaf->CutDirection", 0);
	}
	if (found || boxFound) {
		const TInsideShare share{p.InsideShareNumerator, p.InsideShareDenominator};
		const bool split = leaf->CutDirection == XYCD_None ? leaf->SplitOutBox(box, share) : leaf->SplitAtCut(share);
		if (split) {
			return true;
		}
	}
	leaf->Final = 1;
	return false;
}

void CRXYCContext::BuildRXYCRoot(CImageObject* target)
{
	ZOBJ_ASSERT(Source.Separators != nullptr && Source.Letters != nullptr);
	Root = new CRXYCBlock(Rect);
	Source.Separators->CopyMatchingChildrenTo(&Root->Objects, RootSeparatorKinds);
	auto takeWords = [&](CImageObject* source, CImageObject& words) {
		for (CImageObject* w = source->GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
			if (!liesInside(*w, Rect)) {
				continue;
			}
			HasInverted = HasInverted || (w->KindFlags & IOF_Inverted) != 0;
			words.AddChildLast(w->Clone());
			w->KindFlags |= IOF_CopiedToBlocks;
			words.UnionRect(words, *w);
			Root->WordCount++;
		}
	};
	takeWords(Source.Letters, Root->Words);
	if (IncludeVertWords && Source.VerticalLetters != nullptr) {
		takeWords(Source.VerticalLetters, Root->VertWords);
	}
	Root->ComputeTextHeight(0);
	Root->ComputeLineGap(0);
	Root->ComputeHorzGapThreshold(0);
	if (Params->RunWhiteSpaceSeparators && WhiteSeparatorExtraction != nullptr) {
		std::unique_ptr<CImageObject> result(WhiteSeparatorExtraction(Root, false, false));
		target->DeleteAllChildren();
		target->MergeSortedChildren(result.get());
		target->CopyMatchingChildrenTo(&Root->Objects, WhiteSeparatorKinds);
		Root->ApplyWhiteSeparatorWidth();
	}
}

void BuildRXYCBlocks(CRXYCContext& context, const TRXYCSource& source, CImageObject* target, CRXYCParams* params,
					 const CRect& rect, bool includeVertWords)
{
	context.Params = params;
	context.Rect = rect;
	context.Source = source;
	context.IncludeVertWords = includeVertWords;
	context.HasInverted = false;
	context.Root = nullptr;
	delete context.YProfile;
	delete context.XProfile;
	context.YProfile = nullptr;
	context.XProfile = nullptr;
	// Ranges that cover any coordinate of the area, transposed or not.
	context.YProfile = new CDAHistogram(rect.left - rect.right, rect.right + rect.bottom);
	context.XProfile = new CDAHistogram(rect.top - rect.bottom, rect.bottom + rect.right);
	context.BuildRXYCRoot(target);
}

void BuildRXYCBlocks(CRXYCContext& context, CImageSourceObjects* source, CImageObject* target, CRXYCParams* params,
					 const CRect& rect, bool includeVertWords)
{
	ZOBJ_ASSERT(source != nullptr);
	const TRXYCSource parts{&source->Separators, &source->Letters, &source->VerticalLetters,
							source->PageImages != nullptr ? &source->PageImages->ReducedImage : nullptr};
	BuildRXYCBlocks(context, parts, target, params, rect, includeVertWords);
}

void CRXYCContext::splitRootByInversion()
{
	CRXYCBlock* parts[2] = {new CRXYCBlock(CRect(0, 0, 0, 0)), new CRXYCBlock(CRect(0, 0, 0, 0))};
	Root->AddChildLast(parts[0]);
	Root->AddChildLast(parts[1]);
	parts[1]->KindFlags |= IOF_Inverted;
	auto moveWords = [&](CImageObject CRXYCBlock::*container) {
		for (CImageObject* w = (Root->*container).GetFirstChild(); w != nullptr;) {
			CImageObject* next = w->GetNextSibling();
			CRXYCBlock* part = parts[(w->KindFlags & IOF_Inverted) != 0 ? 1 : 0];
			Root->WordCount--;
			part->WordCount++;
			(part->*container).AddChildLast(w);
			(part->*container).UnionRect(part->*container, *w);
			part->UnionRect(*part, *w);
			w = next;
		}
	};
	moveWords(&CRXYCBlock::Words);
	moveWords(&CRXYCBlock::VertWords);
	for (CRXYCBlock* part : parts) {
		part->Slope = Root->Slope;
		part->ExtendedRight = part->right;
		for (const CImageObject* o = Root->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			if (overlapsStrictly(*o, *part)) {
				part->Objects.AddChildLast(o->Clone());
			}
		}
		part->ComputeTextHeight(0);
		part->ComputeLineGap(0);
		part->ComputeHorzGapThreshold(0);
	}
}

bool CRXYCContext::runCutPasses()
{
	bool any = false;
	for (;;) {
		bool changed = false;
		if (!Root->HasChildren()) {
			changed = TryCutLeaf(Root);
		} else {
			for (CRXYCBlock* leaf = CRXYCBlock::FirstLeafOf(Root); leaf != nullptr;) {
				const bool split = TryCutLeaf(leaf);
				changed = changed || split;
				// New parts wait for the next pass: the walk goes on after the split leaf's subtree.
				leaf = CRXYCBlock::NextLeafOf(leaf, Root);
			}
		}
		any = any || changed;
		if (!changed) {
			return any;
		}
	}
}

void CRXYCContext::splitTallWords()
{
	if (Source.PageImage == nullptr) {
		return;
	}
	const CLineStackSplitterParams params(Source.PageImage, 1);
	for (CRXYCBlock* leaf = CRXYCBlock::FirstLeafOf(Root); leaf != nullptr; leaf = CRXYCBlock::NextLeafOf(leaf, Root)) {
		const int32_t L = leaf->TextHeight;
		if (L == 0) {
			continue;
		}
		bool split = false;
		for (CImageObject* w = leaf->Words.GetFirstChild(); w != nullptr;) {
			CImageObject* next = w->GetNextSibling();
			// A word as tall as one and a half lines and a gap may hold a stack of lines.
			if (2 * w->Height() >= 3 * L + leaf->LineGap / 2) {
				split = CLineStackSplitter::TrySplit(params, w, &leaf->Objects) || split;
			}
			w = next;
		}
		if (split) {
			leaf->Words.SortChildrenByPosition();
		}
	}
}

void CRXYCContext::correctSkew()
{
	std::unique_ptr<CDAHistogram> histogram(CreateSkewHistogram());
	for (CRXYCBlock* leaf = CRXYCBlock::FirstLeafOf(Root); leaf != nullptr; leaf = CRXYCBlock::NextLeafOf(leaf, Root)) {
		CorrectSkew(*histogram, leaf);
		if (leaf->Slope.Numerator() != 0) {
			leaf->Final = 0;
		}
	}
}

void CRXYCContext::addWhiteSeparatorsToLeaves()
{
	for (CRXYCBlock* leaf = CRXYCBlock::FirstLeafOf(Root); leaf != nullptr;) {
		CRXYCBlock* next = CRXYCBlock::NextLeafOf(leaf, Root);
		if (!overlapsStrictly(Rect, *leaf)) {
			// The root stays, whatever its rectangle: the caller takes it.
			if (leaf != Root) {
				delete leaf;
			}
			leaf = next;
			continue;
		}
		std::unique_ptr<CImageObject> old(leaf->Objects.ExtractChildren(WhiteSeparatorKinds));
		if (4 * leaf->TextHeight < leaf->Height() && !leaf->IsRegularColumn()) {
			std::unique_ptr<CImageObject> result(WhiteSeparatorExtraction(leaf, true, false));
			result->TransferChildrenTo(&leaf->Objects, WhiteSeparatorKinds);
			leaf->ApplyWhiteSeparatorWidth();
		}
		leaf = next;
	}
}

void ProcessRXYCLeaves(CRXYCContext& context)
{
	ZOBJ_ASSERT(context.Root != nullptr);
	if (context.HasInverted) {
		context.splitRootByInversion();
	}
	context.runCutPasses();
	context.splitTallWords();
	if (context.Params->RunSkewCorrection) {
		context.correctSkew();
	}
	context.runCutPasses();
	if (context.Params->RunWhiteSpaceSeparators && context.WhiteSeparatorExtraction != nullptr) {
		context.addWhiteSeparatorsToLeaves();
	}
	OnTreeComplete(context.Root);
}

CRXYCBlock* GetRXYCRoot(CRXYCContext& context)
{
	ZOBJ_ASSERT(context.Root != nullptr);
	return context.Root;
}

} // namespace DAEmbed_PAVO4

#include "LineBuilder.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

typedef int64_t int64;

const uint32_t StrongCandidateBits = IOF_HorzLine | IOF_VertLine | IOF_LetterClass100 | IOF_LetterClass800;
const uint32_t DottedLeaderBits = IOF_HorzSeparator | IOF_SeparatorMark;
const uint32_t BlockingRuleMask = IOF_VertSeparator | IOF_CrossesText;
const uint32_t NotAMarkBits = IOF_Picture | IOF_PictureContent | IOF_Frame | IOF_Paragraph | IOF_Excluded;

int64 floorDiv(int64 numerator, int64 denominator)
{
	const int64 quotient = numerator / denominator;
	return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

int64 ceilDiv(int64 numerator, int64 denominator)
{
	return -floorDiv(-numerator, denominator);
}

int64 area(const CRect& rect)
{
	return rect.IsEmpty() ? 0 : static_cast<int64>(rect.Width()) * rect.Height();
}

bool hasLine(const CImageObject& object)
{
	return (object.KindFlags & IOM_AnyLine) != 0;
}

bool hasWord(const CImageObject& object)
{
	return (object.KindFlags & IOM_AnyWord) != 0;
}

int32_t longSide(const CImageObject& object)
{
	return std::max(object.Width(), object.Height());
}

bool twiceBounded(int64 a, int64 b)
{
	return a <= 2 * b && b <= 2 * a;
}

} // namespace

CLineBuilderParams::CLineBuilderParams(uint8_t lineMode)
	: MinGap(ScaleByResolution(1, 12)), MaxGap(ScaleByResolution(1, 2)), BaseRatio(13, 20), ThickLineRatio(5, 2),
	  LooseAlignment(6, 10), TightAlignment(4, 10), FurtherRatio1(15, 1), FurtherLength(ScaleByResolution(1, 4)),
	  FurtherRatio2(3, 5), FurtherRatio3(3, 2), FurtherRatio4(1, 2), OverlapRatio(1, 2), UseMarkRules(1),
	  ThickLineHeight(ScaleByResolution(1, 6)),
	  MarkGapFactor(CDAParameters::Current().Flag20 ? ZObj::rational(4, 1) : ZObj::rational(2, 1)),
	  SeedElongation(0, 1), WordGap(MinGap), GapRatio(BaseRatio), LineMode(lineMode)
{}

// An object in the builder's orientation: along the text (a0, a1), across it (c0, c1), and its runs along
// and across the text.
struct CLineBuilder::TOriented {
	int32_t a0;
	int32_t a1;
	int32_t c0;
	int32_t c1;
	int32_t Pixels;
	int32_t RowRuns;
	int32_t ColumnRuns;
	int32_t Holes;

	int32_t Len() const { return a1 - a0; }
	int32_t Th() const { return c1 - c0; }
};

CLineBuilder::TOriented CLineBuilder::orient(const CImageObject& o) const
{
	TOriented r;
	if (horizontal) {
		r.a0 = o.left;
		r.a1 = o.right;
		r.c0 = o.top;
		r.c1 = o.bottom;
		r.RowRuns = o.RunCount;
		r.ColumnRuns = o.TopEdgePixelCount;
	} else {
		r.a0 = o.top;
		r.a1 = o.bottom;
		r.c0 = o.left;
		r.c1 = o.right;
		r.RowRuns = o.TopEdgePixelCount;
		r.ColumnRuns = o.RunCount;
	}
	r.Pixels = o.PixelCount;
	r.Holes = o.HoleCount;
	return r;
}

namespace {

// The gap along the text between two oriented objects ([G0, G1) when Separated), and their across overlap
// O and union U.
template <class TOriented> struct TPairGeometry {
	TPairGeometry(const TOriented& c, const TOriented& x)
	{
		Separated = true;
		if (c.a1 < x.a0) {
			G0 = c.a1;
			G1 = x.a0;
		} else if (x.a1 < c.a0) {
			G0 = x.a1;
			G1 = c.a0;
		} else {
			Separated = false;
			G0 = G1 = 0;
		}
		O0 = std::max(c.c0, x.c0);
		O1 = std::min(c.c1, x.c1);
		U0 = std::min(c.c0, x.c0);
		U1 = std::max(c.c1, x.c1);
		AlongGap = std::max(c.a0 - x.a1, x.a0 - c.a1);
	}

	bool Separated;
	int32_t G0;
	int32_t G1;
	int32_t O0;
	int32_t O1;
	int32_t U0;
	int32_t U1;
	int32_t AlongGap;
};

} // namespace

CLineBuilder::CLineBuilder(CImageObject* source, CImageObject* separators_, CImageObject* whiteSeparators_,
						   const CLineBuilderParams* params_, bool horizontal_)
	: CAbstractLineBuilder(source), params(params_), separators(separators_), whiteSeparators(whiteSeparators_),
	  horizontal(horizontal_), overlapRatio(0, 1)
{}

void CLineBuilder::Build()
{
	Source()->SortChildren(horizontal ? CompareImageObjectsByPosition : CompareImageObjectsByLeft);
	overlapRatio = params->OverlapRatio;
	CAbstractLineBuilder::Build();
}

bool CLineBuilder::IsSeed(CImageObject* child)
{
	if ((child->KindFlags & IOM_AnyWordOrLine) == 0) {
		return false;
	}
	const TOriented o = orient(*child);
	const ZObj::rational& elongation = params->SeedElongation;
	return static_cast<int64>(o.Len()) * elongation.Denominator() >=
		   static_cast<int64>(o.Th()) * elongation.Numerator();
}

bool CLineBuilder::IsNextInRange(CImageObject* current, CImageObject* next)
{
	return orient(*next).c0 < orient(*current).c1;
}

bool CLineBuilder::IsPreviousInRange(CImageObject* current, CImageObject* previous)
{
	return orient(*previous).c0 < orient(*current).c1;
}

bool CLineBuilder::TryAttach(CImageObject** currentPointer, CImageObject* x)
{
	CImageObject* c = *currentPointer;
	if (((c->KindFlags ^ x->KindFlags) & IOF_Inverted) != 0) {
		return false;
	}
	bool join = false;
	if ((x->KindFlags & StrongCandidateBits) != 0) {
		CRect common;
		common.IntersectRect(*c, *x);
		if (10 * area(common) > 9 * area(*x)) {
			join = true;
		} else if ((x->KindFlags & IOM_AnyWordOrLine) == 0 && (area(*x) >= 10 * area(*c) || !SimilarStrokes(*c, *x))) {
			join = false;
		} else if (JoinWords(*c, *x) || LeaderJoin(*c, *x)) {
			const bool similar = SimilarStrokes(*c, *x);
			const ZObj::rational& tight = similar ? params->TightAlignment : params->LooseAlignment;
			const int32_t cTh = orient(*c).Th();
			const int32_t xTh = orient(*x).Th();
			ZObj::rational ratio = params->LooseAlignment;
			if (hasLine(*c) && hasLine(*x)) {
				ratio = tight;
			} else if (hasLine(*c)) {
				ratio = cTh > xTh ? tight : params->LooseAlignment;
			} else if (hasLine(*x)) {
				ratio = xTh > cTh ? tight : params->LooseAlignment;
			}
			join = AlignedAcross(*c, *x, ratio);
		}
	}
	if (!join && !(params->UseMarkRules != 0 && AttachMark(*c, *x))) {
		return false;
	}

	c->Absorb(x);
	c->KindFlags &= ~static_cast<uint32_t>(IOF_LetterClass8000);
	const TOriented o = orient(*c);
	if (o.Len() > 3 * o.Th()) {
		c->KindFlags &= ~static_cast<uint32_t>(IOF_SmallText | IOF_LetterClass8000);
		const int64 len = o.Len();
		if (o.ColumnRuns < 3 * len && o.RowRuns < 3 * len && o.RowRuns > len) {
			// The line bit follows the word bit, not the builder's direction.
			if ((c->KindFlags & IOF_VertWord) != 0) {
				c->KindFlags |= IOF_VertLine;
			} else if ((c->KindFlags & IOF_Word) != 0) {
				c->KindFlags |= IOF_HorzLine;
			}
		}
	}
	return true;
}

bool CLineBuilder::SimilarStrokes(const CImageObject& a, const CImageObject& b) const
{
	const TOriented oa = orient(a);
	const TOriented ob = orient(b);
	const int64 ta = std::min<int64>(oa.Pixels / (static_cast<int64>(oa.RowRuns) + 1), oa.Th());
	const int64 tb = std::min<int64>(ob.Pixels / (static_cast<int64>(ob.RowRuns) + 1), ob.Th());
	const int64 sideA = longSide(a);
	const int64 sideB = longSide(b);
	return tb < 2 * ta && ta < 2 * tb && 2 * sideA * ob.RowRuns < 3 * sideB * oa.RowRuns &&
		   2 * sideB * oa.RowRuns < 3 * sideA * ob.RowRuns && ((a.KindFlags ^ b.KindFlags) & IOF_LargeObject) == 0;
}

int32_t CLineBuilder::AdjustGap(const CImageObject& a, const CImageObject& b, int32_t base) const
{
	if (((a.KindFlags | b.KindFlags) & IOF_LetterClass8000) != 0 ||
		((a.KindFlags ^ b.KindFlags) & IOF_LargeObject) != 0) {
		return (2 * base) / 3;
	}
	const TOriented oa = orient(a);
	const TOriented ob = orient(b);
	const int64 u = static_cast<int64>(oa.Pixels) * (static_cast<int64>(ob.RowRuns) + ob.ColumnRuns);
	const int64 v = static_cast<int64>(ob.Pixels) * (static_cast<int64>(oa.RowRuns) + oa.ColumnRuns);
	const int64 d1 = 64 * (std::min(u, v) + 1) / (std::max(u, v) + 1);
	const int64 w1 = static_cast<int64>(longSide(b)) * (oa.Th() / 2 + static_cast<int64>(oa.RowRuns));
	const int64 w2 = static_cast<int64>(longSide(a)) * (ob.Th() / 2 + static_cast<int64>(ob.RowRuns));
	const int64 d2 = 64 * (std::min(w1, w2) + 1) / (std::max(w1, w2) + 1);
	return static_cast<int32_t>(((d1 + d2 + 131) / 4) * base / 64);
}

bool CLineBuilder::AlignedAcross(const CImageObject& c, const CImageObject& x, const ZObj::rational& r) const
{
	const TOriented oc = orient(c);
	const TOriented ox = orient(x);
	const int64 s = static_cast<int64>(oc.Th()) + ox.Th();
	const int64 overlap = static_cast<int64>(std::min(oc.c1, ox.c1)) - std::max(oc.c0, ox.c0);
	const int64 e =
		std::max(std::llabs(static_cast<int64>(oc.c0) - ox.c0), std::llabs(static_cast<int64>(oc.c1) - ox.c1));
	const int64 p = r.Numerator();
	const int64 q = r.Denominator();
	// 2o > r S and e < 5/8 (1 - r) S, cross-multiplied.
	return 2 * overlap * q > p * s && e * 8 * q < 5 * (q - p) * s;
}

int32_t CLineBuilder::referenceThickness(const CImageObject& c, const CImageObject& x) const
{
	const int32_t cTh = orient(c).Th();
	const int32_t xTh = orient(x).Th();
	if (!SimilarStrokes(c, x)) {
		return std::min(cTh, xTh);
	}
	if (hasLine(c) && hasLine(x)) {
		return std::max(cTh, xTh);
	}
	if (hasLine(c)) {
		return cTh;
	}
	if (hasLine(x)) {
		return xTh;
	}
	return std::min(cTh, xTh);
}

bool CLineBuilder::JoinWords(const CImageObject& c, const CImageObject& x) const
{
	const TOriented oc = orient(c);
	const TOriented ox = orient(x);
	if (static_cast<int64>(ox.a0) >= static_cast<int64>(oc.a1) + params->MaxGap ||
		static_cast<int64>(oc.a0) >= static_cast<int64>(ox.a1) + params->MaxGap) {
		return false;
	}
	const int64 g1 = AdjustGap(c, x, params->WordGap);
	if (ox.a0 < oc.a1 + g1 && oc.a0 < ox.a1 + g1) {
		if (hasWord(c) && hasWord(x)) {
			return NoVerticalBarrier(c, x);
		}
		return NoWhiteBarrier(c, x) && NoVerticalBarrier(c, x);
	}
	const bool similar = SimilarStrokes(c, x);
	const ZObj::rational& k =
		((hasLine(c) || hasLine(x)) && similar && std::min(oc.Th(), ox.Th()) >= params->ThickLineHeight)
			? params->ThickLineRatio
			: params->GapRatio;
	const int64 h = referenceThickness(c, x);
	const int64 base = ceilDiv(k.Numerator() * h, k.Denominator());
	const int64 g2 = AdjustGap(c, x, static_cast<int32_t>(std::min<int64>(base, 0x7FFFFFFF)));
	if (ox.a0 >= oc.a1 + g2 || oc.a0 >= ox.a1 + g2) {
		return false;
	}
	return NoWhiteBarrier(c, x) && NoVerticalBarrier(c, x);
}

bool CLineBuilder::LeaderJoin(const CImageObject& c, const CImageObject& x) const
{
	if (separators == nullptr || !separators->HasChildren()) {
		return false;
	}
	const TOriented oc = orient(c);
	const TOriented ox = orient(x);
	if (!(ox.c0 < oc.c1 && oc.c0 < ox.c1)) {
		return false;
	}
	if (hasLine(c) ? (x.KindFlags & IOM_AnyWordOrLine) == 0 : ((c.KindFlags & IOM_AnyWordOrLine) == 0 || !hasLine(x))) {
		return false;
	}
	const TPairGeometry<TOriented> pair(oc, ox);
	if (!SimilarStrokes(c, x) || !pair.Separated) {
		return false;
	}
	const int64 h2 = 2 * (static_cast<int64>(pair.U1) - pair.U0);
	const int32_t mid = (pair.U0 + pair.U1) / 2;
	for (const CImageObject* s = separators->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & DottedLeaderBits) != DottedLeaderBits) {
			continue;
		}
		const TOriented os = orient(*s);
		if (os.c0 < mid) {
			continue;
		}
		if (os.c0 > pair.U1) {
			return false;
		}
		if (os.a1 > pair.G0 && os.a0 < pair.G1 && os.a0 < pair.G0 + h2 && os.a1 > pair.G1 - h2) {
			return NoVerticalBarrier(c, x);
		}
	}
	return false;
}

bool CLineBuilder::NoVerticalBarrier(const CImageObject& c, const CImageObject& x) const
{
	const TPairGeometry<TOriented> pair(orient(c), orient(x));
	if (separators == nullptr || !separators->HasChildren() || !pair.Separated) {
		return true;
	}
	const int64 t = 2 * (static_cast<int64>(pair.O1) - pair.O0);
	for (const CImageObject* s = separators->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & BlockingRuleMask) != IOF_VertSeparator) {
			continue;
		}
		const TOriented os = orient(*s);
		if (os.c1 < pair.O0) {
			continue;
		}
		if (os.c0 > pair.O1) {
			return true;
		}
		if (os.a1 > pair.G0 && os.a0 < pair.G1 && os.c1 - os.c0 >= t) {
			return false;
		}
	}
	return true;
}

bool CLineBuilder::NoWhiteBarrier(const CImageObject& c, const CImageObject& x) const
{
	const TPairGeometry<TOriented> pair(orient(c), orient(x));
	if (whiteSeparators == nullptr || !whiteSeparators->HasChildren() || !pair.Separated) {
		return true;
	}
	const int64 h2 = 2 * static_cast<int64>(referenceThickness(c, x));
	for (const CImageObject* p = whiteSeparators->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
		if ((p->KindFlags & IOF_VertWhiteSeparator) == 0) {
			continue;
		}
		if (horizontal) {
			if (p->bottom < pair.O0) {
				continue;
			}
			if (p->top > pair.O1) {
				return true;
			}
			if (p->right > pair.G0 && p->left < pair.G1 && p->bottom > pair.O0 + h2 && p->top < pair.O1 - h2) {
				return false;
			}
		} else {
			// The vertical form keeps the margin along the gap, not across it.
			if (p->right < pair.O0) {
				continue;
			}
			if (p->left > pair.O1) {
				return true;
			}
			if (p->right > pair.O0 && p->left < pair.O1 && p->bottom > pair.G0 + h2 && p->top < pair.G1 - h2) {
				return false;
			}
		}
	}
	return true;
}

bool CLineBuilder::AttachMark(const CImageObject& c, const CImageObject& x) const
{
	if ((x.KindFlags & NotAMarkBits) != 0) {
		return false;
	}
	const bool flag20 = CDAParameters::Current().Flag20;
	if (!(flag20 ? MarkRulesWithDots(c, x) : MarkRules(c, x))) {
		return false;
	}
	return flag20 ? NoVerticalBarrier(c, x) : (NoWhiteBarrier(c, x) && NoVerticalBarrier(c, x));
}

bool CLineBuilder::MarkRules(const CImageObject& c, const CImageObject& x) const
{
	return RoundMarkRule(c, x) || SideMarkRule(c, x) || DashRule(c, x);
}

bool CLineBuilder::MarkRulesWithDots(const CImageObject& c, const CImageObject& x) const
{
	return MarkRules(c, x) || DotRule(c, x);
}

namespace {

// floor(value * a * b / divisor) of exact rationals.
int64 floorProduct(int64 value, const ZObj::rational& a, const ZObj::rational& b, int64 divisor)
{
	return floorDiv(value * a.Numerator() * b.Numerator(),
					static_cast<int64>(a.Denominator()) * b.Denominator() * divisor);
}

} // namespace

// The quantities that every mark rule reads.
struct CLineBuilder::TMark {
	int64 Len;
	int64 Th;
	int64 P;
	int64 R;
	int64 Q;
	int64 K;
	int64 CTh;
	int64 CP;
	int64 CR;
	int64 CQ;
	int64 Gap;
	int64 Overlap;
	int64 Resolution;
	bool Flag20;
	// The across extents of the word and the mark.
	int32_t CC0;
	int32_t CC1;
	int32_t XC0;
	int32_t XC1;

	// (X.R + X.Q) * C.P and (C.R + C.Q) * X.P, each at most twice the other.
	bool DensityMatches() const { return twiceBounded((R + Q) * CP, (CR + CQ) * P); }
	// 2 C.th >= factor * max(len, th) and C.th < 32 min(len, th).
	bool WordFits(int64 factor) const { return 2 * CTh >= factor * std::max(Len, Th) && CTh < 32 * std::min(Len, Th); }
};

CLineBuilder::TMark CLineBuilder::markOf(const CImageObject& c, const CImageObject& x) const
{
	const TOriented oc = orient(c);
	const TOriented ox = orient(x);
	const TPairGeometry<TOriented> pair(oc, ox);
	const CDAParameters& parameters = CDAParameters::Current();
	return TMark{ox.Len(),
				 ox.Th(),
				 ox.Pixels,
				 ox.RowRuns,
				 ox.ColumnRuns,
				 ox.Holes,
				 oc.Th(),
				 oc.Pixels,
				 oc.RowRuns,
				 oc.ColumnRuns,
				 pair.AlongGap,
				 static_cast<int64>(pair.O1) - pair.O0,
				 parameters.Resolution,
				 parameters.Flag20,
				 oc.c0,
				 oc.c1,
				 ox.c0,
				 ox.c1};
}

bool CLineBuilder::RoundMarkRule(const CImageObject& c, const CImageObject& x) const
{
	const TMark m = markOf(c, x);
	const ZObj::rational& o = overlapRatio;
	return 2 * m.Th <= 3 * m.Len && 3 * m.Len <= 4 * m.Th && 5 * m.P >= 2 * m.Len * m.Th && 5 * m.Th <= 3 * m.R &&
		   3 * m.R <= 7 * m.Th && 4 * m.Q <= 7 * m.Len && 5 * m.Th <= 2 * m.Resolution &&
		   5 * m.Len <= 2 * m.Resolution && m.K < 5 && m.DensityMatches() && m.WordFits(3) &&
		   m.Gap <= std::min(floorProduct(m.CTh, params->GapRatio, params->MarkGapFactor, 4), 5 * m.Len + 5) &&
		   m.Overlap * o.Denominator() > o.Numerator() * std::min(m.CTh, m.Th);
}

bool CLineBuilder::SideMarkRule(const CImageObject& c, const CImageObject& x) const
{
	const TMark m = markOf(c, x);
	const ZObj::rational& o = overlapRatio;
	const int64 k1 = m.Flag20 ? 7 : 6;
	const int64 k2 = m.Flag20 ? 8 : 7;
	const int64 a = m.CR + m.CQ;
	const int64 b = m.R + m.Q;
	const int32_t middle = (m.CC0 + m.CC1) / 2;
	return m.Th <= 3 * m.Len && 3 * m.Len <= 4 * m.Th && 10 * m.P >= 3 * m.Len * m.Th && 4 * m.Th <= 5 * m.R &&
		   5 * m.R <= k1 * m.Th && 4 * m.Q <= k2 * m.Len && 5 * m.Th <= 2 * m.Resolution && 3 * m.Len <= m.Resolution &&
		   m.K < 4 && 19 * a * (b + m.P) >= 10 * b * (a + m.CP) && 19 * b * (a + m.CP) >= 10 * a * (b + m.P) &&
		   m.WordFits(3) &&
		   m.Gap <= std::min(floorProduct(m.CTh, params->GapRatio, params->MarkGapFactor, 4), 10 * m.Len + 10) &&
		   3 * m.Overlap * o.Denominator() > 2 * o.Numerator() * std::min(m.CTh, m.Th) &&
		   (m.XC1 < middle || m.XC0 > middle);
}

bool CLineBuilder::DashRule(const CImageObject& c, const CImageObject& x) const
{
	const TMark m = markOf(c, x);
	const int64 f = m.Flag20 ? 1 : 0;
	return 2 * m.Len >= 3 * m.Th && 10 * m.P >= 5 * m.Len * m.Th && m.R < (2 * f + 2) * m.Th && 9 * m.Len <= 10 * m.Q &&
		   10 * m.Q <= 11 * m.Len && 6 * m.Th <= m.Resolution && 2 * m.Len <= m.Resolution && m.K <= 3 &&
		   m.DensityMatches() && m.WordFits(1) &&
		   m.Gap <= std::min(floorProduct(m.CTh, params->GapRatio, params->MarkGapFactor, 1), 3 * m.Len + 3) &&
		   m.CC0 < m.XC0 && (m.CC0 + m.CC1) / 2 <= m.XC1 + m.Th;
}

bool CLineBuilder::DotRule(const CImageObject& c, const CImageObject& x) const
{
	const TMark m = markOf(c, x);
	if (m.Th <= 0 || m.Len <= 0) {
		return false;
	}
	const int64 middleGap = std::llabs(static_cast<int64>((m.XC0 + m.XC1) / 2) - (m.CC0 + m.CC1) / 2);
	return m.Len >= m.Th && 3 * m.Th >= 2 * m.Len && m.K == 0 && (m.R + m.Th / 2) / m.Th == 1 &&
		   (m.Q + m.Len / 2) / m.Len == 1 && m.DensityMatches() && 3 * m.Th <= 2 * m.CTh && m.CTh <= 2 * m.Th &&
		   middleGap <= m.CTh / 3 &&
		   m.Gap <= std::min(floorProduct(m.CTh, params->GapRatio, params->MarkGapFactor, 1), 3 * m.Len + 3);
}

} // namespace DAEmbed_PAVO4

#include "WordBuilder.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

namespace {

const rational Half(1, 2);

bool differInInversion(const CImageObject* a, const CImageObject* b)
{
	return ((a->KindFlags ^ b->KindFlags) & IOF_Inverted) != 0;
}

} // namespace

rational FallingMembership(int32_t lo, int32_t hi, int32_t v)
{
	if (v <= lo) {
		return rational(1);
	}
	if (v >= hi) {
		return rational(0);
	}
	return rational(static_cast<int64>(hi) - v, static_cast<int64>(hi) - lo);
}

rational RisingMembership(const rational& x0, const rational& x1, const rational& v)
{
	if (v <= x0) {
		return rational(0);
	}
	if (v >= x1) {
		return rational(1);
	}
	return (v - x0) / (x1 - x0);
}

CWordBuilderParams::CWordBuilderParams(uint8_t flag)
	: AlignedGap(ScaleByResolution(1, 35)), MaxGap(ScaleByResolution(1, 15)), GapToCrossRatio(1, 4),
	  CrossOverlapRatio(1, 2), MinCrossSize(ScaleByResolution(4, 75)), SmallLength(ScaleByResolution(1, 100)),
	  Flag(flag)
{}

CWordBuilder::CWordBuilder(CImageObject* source, const CWordBuilderParams* params, bool horizontal)
	: CAbstractLineBuilder(source), Params(params), Horizontal(horizontal)
{}

void CWordBuilder::sortStable()
{
	if (Horizontal) {
		Source()->SortChildrenByPosition();
	} else {
		Source()->SortChildrenByLeft();
	}
}

void CWordBuilder::Build()
{
	Source()->SortChildren(Horizontal ? CompareImageObjectsByPosition : CompareImageObjectsByLeft);
	MarkLetterLike();
	JoinNeighbourPairs();
	sortStable();
	CAbstractLineBuilder::Build();
	sortStable();
}

bool CWordBuilder::IsSeed(CImageObject* child)
{
	return (child->KindFlags & IOF_WordCandidate) != 0;
}

bool CWordBuilder::IsNextInRange(CImageObject* current, CImageObject* next)
{
	return 2 * crossStart(next) < crossStart(current) + crossEnd(current);
}

bool CWordBuilder::IsPreviousInRange(CImageObject* current, CImageObject* previous)
{
	return 2 * crossStart(previous) < crossStart(current) + crossEnd(current);
}

void CWordBuilder::MarkLetterLike()
{
	for (CImageObject* o = Source()->GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		const int64 R = directionRuns(o), C = otherRuns(o), B = o->PixelCount;
		const int64 M = std::max(o->Width(), o->Height());
		const int64 cross = crossSize(o);
		const int64 longest = Horizontal ? o->MaxRunLength : std::min(o->MaxRunLength, o->Height());
		if (cross >= Params->MinCrossSize && 5 * cross * R < 128 * B && 128 * B < 115 * cross * R && M < 2 * R &&
			R < 4 * M && C < 3 * static_cast<int64>(alongSize(o)) &&
			R + C - 2 * static_cast<int64>(o->HoleCount) < 6 * M && longest * R < 8 * B) {
			o->KindFlags |= IOF_WordCandidate;
		}
	}
}

void CWordBuilder::JoinNeighbourPairs()
{
	CImageObject* p = Source()->GetFirstChild();
	while (p != nullptr) {
		CImageObject* n = p->GetNextSibling();
		if (n == nullptr) {
			return;
		}
		if (!IsSeed(p)) {
			p = n;
			continue;
		}
		const int32_t gap = alongStart(n) - alongEnd(p);
		if (gap > Params->MaxGap || gap > crossSize(p) || !IsSeed(n) || differInInversion(p, n)) {
			p = n;
			continue;
		}
		const bool join =
			crossEnd(p) == crossEnd(n) ? (std::abs(gap) <= Params->AlignedGap || IsSameWord(p, n)) : IsSameWord(p, n);
		if (join) {
			p->Absorb(n);
		} else {
			p = n;
		}
	}
}

bool CWordBuilder::TryAttach(CImageObject** current, CImageObject* candidate)
{
	CImageObject* c = *current;
	if (!IsSeed(candidate)) {
		return false;
	}
	for (const int32_t reach : {Params->MaxGap, crossSize(c)}) {
		if (alongStart(candidate) >= alongEnd(c) + reach || alongStart(c) >= alongEnd(candidate) + reach) {
			return false;
		}
	}
	if (differInInversion(c, candidate)) {
		return false;
	}
	if ((crossEnd(c) == crossEnd(candidate) && std::abs(alongStart(candidate) - alongEnd(c)) <= Params->AlignedGap) ||
		IsSameWord(c, candidate)) {
		c->Absorb(candidate);
		return true;
	}
	return false;
}

bool CWordBuilder::IsSameWord(const CImageObject* a, const CImageObject* b) const
{
	const int64 smallerCross = std::min(crossSize(a), crossSize(b));
	const int32_t T =
		std::max<int32_t>(Params->AlignedGap, static_cast<int32_t>(smallerCross * Params->GapToCrossRatio.Numerator() /
																   Params->GapToCrossRatio.Denominator()));
	const int32_t gap = std::max(alongStart(b) - alongEnd(a), alongStart(a) - alongEnd(b));
	rational mu = FallingMembership(T, 2 * T, gap);
	if (mu <= Half) {
		return false;
	}
	mu *= CrossAgreement(a, b);
	if (mu <= Half) {
		return false;
	}
	mu *= StrokeAgreement(a, b);
	return mu > Half;
}

rational CWordBuilder::CrossAgreement(const CImageObject* a, const CImageObject* b) const
{
	// A common cross extent and similar cross sizes.
	const int64 smallerCross = std::min(crossSize(a), crossSize(b));
	const int64 largerCross = std::max(crossSize(a), crossSize(b));
	const int64 overlap = std::min(crossEnd(a), crossEnd(b)) - std::max(crossStart(a), crossStart(b));
	const int64 crossUnion = std::max(crossEnd(a), crossEnd(b)) - std::min(crossStart(a), crossStart(b));
	const rational overlapRatio = Params->CrossOverlapRatio;
	return RisingMembership(overlapRatio / rational(2), overlapRatio, rational(overlap, crossUnion)) *
		   RisingMembership(rational(2, 5), rational(3, 4), rational(smallerCross, largerCross));
}

rational CWordBuilder::StrokeAgreement(const CImageObject* a, const CImageObject* b) const
{
	// Stroke thickness in sixteenths of a pixel and runs per unit of size.
	auto thickness = [&](const CImageObject* o) {
		return 16 * static_cast<int64>(o->PixelCount) / (directionRuns(o) + 1) + 8;
	};
	auto density = [&](const CImageObject* o) {
		return rational(16 * static_cast<int64>(directionRuns(o)), std::max(o->Width(), o->Height())).Floor();
	};
	const int64 ta = thickness(a), tb = thickness(b);
	const int64 na = density(a), nb = density(b);
	return RisingMembership(rational(0), rational(3, 4), rational(ta, tb)) *
		   RisingMembership(rational(0), rational(3, 4), rational(tb, ta)) *
		   RisingMembership(rational(1, 5), rational(1, 3), rational(na + 1, nb + 1)) *
		   RisingMembership(rational(1, 5), rational(1, 3), rational(nb + 1, na + 1));
}

} // namespace DAEmbed_PAVO4

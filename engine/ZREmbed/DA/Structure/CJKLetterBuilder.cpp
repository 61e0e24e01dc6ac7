#include "CJKLetterBuilder.h"

#include "Fuzzy.h"

#include <ZREmbed/DA/Segmentation/ComponentFeatures.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

using ZObj::rational;

// Bounds of the features that the table leaves open: every value passes.
const int Open = 1000000000;

// A box placed by its bounds on aspect ratio (feature 0), width (23) and height
// (24), open elsewhere.
TFeatureBox placedBox(TFeatureBound aspect, TFeatureBound width, TFeatureBound height)
{
	TFeatureBox box;
	for (int id = 0; id < ComponentFeatureCount; id++) {
		box.Bounds[id] = TFeatureBound{id, -Open, 1, Open, 1};
	}
	box.Bounds[0] = aspect;
	box.Bounds[23] = width;
	box.Bounds[24] = height;
	return box;
}

const TFeatureBox BoxLetterShape = placedBox({0, 1, 12, 35, 2}, {23, 3, 2, 250, 1}, {24, 3, 2, 271, 1});
const TFeatureBox BoxFlatMark = placedBox({0, 11, 8, 11, 4}, {23, 2100, 199, 4350, 130}, {24, 600, 150, 1950, 130});
const TFeatureBox BoxSmallMark = placedBox({0, 15, 17, 12, 4}, {23, 1200, 150, 3300, 130}, {24, 600, 150, 2550, 130});

// numerator / denominator rounded to the nearest integer, halves away from
// zero.
int roundedDivision(long long numerator, long long denominator)
{
	const long long half = denominator / 2;
	return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator : (numerator - half) / denominator);
}

void measurementsOf(const CImageObject* o, int* words)
{
	words[MW_Black] = o->PixelCount;
	words[MW_HorzRuns] = o->RunCount;
	words[MW_VertRuns] = o->TopEdgePixelCount;
	words[MW_LongestRun] = o->MaxRunLength;
	words[MW_Loops] = o->HoleCount;
}

bool inBox(const CImageObject* o, const rational& scale, const TFeatureBox& box)
{
	int words[MW_Count];
	measurementsOf(o, words);
	rational features[ComponentFeatureCount];
	ComputeComponentFeatures(o->Rect(), words, scale, features);
	return FeaturesInBox(features, box);
}

// 1 at v <= lo, 0 at v >= hi, linear between.
rational falling(int lo, int hi, int v)
{
	return FallingMembershipRational(rational(lo), rational(hi), rational(v));
}

int verticalGap(const CImageObject* a, const CImageObject* b)
{
	return std::max(a->top - b->bottom, b->top - a->bottom);
}

} // namespace

CCJKLetterBuilder::CCJKLetterBuilder(int resolution, CImageObject* source)
	: CAbstractLineBuilder(source), minLetterSize(resolution / 60), letterReach(resolution / 10), resolution(resolution)
{}

bool CCJKLetterBuilder::IsSeed(CImageObject* child)
{
	return (child->KindFlags & IOF_WordCandidate) != 0;
}

bool CCJKLetterBuilder::IsNextInRange(CImageObject* current, CImageObject* next)
{
	return next->top <= current->bottom + letterReach;
}

bool CCJKLetterBuilder::IsPreviousInRange(CImageObject*, CImageObject*)
{
	return false;
}

void CCJKLetterBuilder::Build()
{
	MarkLetterCandidates();
	CAbstractLineBuilder::Build();
	for (CImageObject* child = source->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		child->KindFlags &= ~static_cast<uint32_t>(IOF_CjkMark);
	}
}

bool CCJKLetterBuilder::TryAttach(CImageObject** current, CImageObject* candidate)
{
	CImageObject* letter = *current;
	if ((candidate->KindFlags & IOF_WordCandidate) == 0 || (candidate->KindFlags & letter->KindFlags) == 0) {
		return false;
	}
	const bool mark = ((letter->KindFlags | candidate->KindFlags) & IOF_CjkMark) != 0;
	if (!IsSameLetter(letter, candidate, mark) && !IsSameLetterSideBySide(letter, candidate, mark)) {
		return false;
	}
	letter->Absorb(candidate);
	letter->KindFlags &= ~static_cast<uint32_t>(IOF_CjkMark);
	return true;
}

void CCJKLetterBuilder::MarkLetterCandidates()
{
	const rational scale = ComponentScale(resolution);
	const int res = resolution;
	for (CImageObject* r = source->GetFirstChild(); r != nullptr; r = r->GetNextSibling()) {
		const long long w = r->Width();
		const long long h = r->Height();
		const long long big = std::max(w, h);
		const long long small = std::min(w, h);
		const long long black = r->PixelCount;
		const long long horzRuns = r->RunCount;
		const long long vertRuns = r->TopEdgePixelCount;
		const long long longest = r->MaxRunLength;
		const long long loops = r->HoleCount;
		if (big < roundedDivision(res, 60) || big > roundedDivision(11LL * res, 6) ||
			(big > roundedDivision(res, 4) && 2 * loops > w) || 90 * black >= 89 * w * h) {
			continue;
		}
		const bool simpleStroke = big < res && 3 * big > 4 * small && loops <= 1 &&
								  (w - longest < 2 || std::abs(big - std::max(horzRuns, vertRuns)) < 2);
		if (!simpleStroke) {
			int words[MW_Count];
			measurementsOf(r, words);
			const rational runsPerRow = ComputeComponentFeature(6, r->Rect(), words, scale);
			if (runsPerRow >= rational(1012, 1000)) {
				if (small < 2) {
					continue;
				}
				if (6 * small > res && longest == w && loops == 0 && 7 * black < w * h && 15 * horzRuns <= 16 * h &&
					15 * black < 2 * w * horzRuns && 15 * black < 2 * h * vertRuns) {
					continue;
				}
				if (5 * black < w * h && 5 * h > res && 20 * vertRuns < 21 * w && w > res && 2 * horzRuns < w) {
					continue;
				}
				if (!inBox(r, scale, BoxLetterShape)) {
					continue;
				}
			}
		}
		r->KindFlags |= IOF_WordCandidate;
		if (inBox(r, scale, BoxFlatMark) || inBox(r, scale, BoxSmallMark)) {
			r->KindFlags |= IOF_CjkMark;
		}
	}
}

bool CCJKLetterBuilder::IsSameLetter(const CImageObject* a, const CImageObject* b, bool mark) const
{
	// Shape ratios divide by the widths: pieces without area are never one letter.
	if (a->Rect().IsEmpty() || b->Rect().IsEmpty()) {
		return false;
	}
	const rational half(1, 2);
	const rational gap = GapMembership(a, b, mark);
	if (!(gap > half)) {
		return false;
	}
	rational mu = gap * OverlapMembership(a, b, mark);
	if (!(mu > half)) {
		return false;
	}
	// Wide pairs are letters as soon as gap and overlap agree.
	if (a->Width() + b->Width() >= roundedDivision(17LL * resolution, 30) ||
		std::min(a->Width(), b->Width()) >= roundedDivision(7LL * resolution, 30)) {
		return true;
	}
	mu *= ShapeMembership(a, b, mark);
	return mu > half;
}

bool CCJKLetterBuilder::IsSameLetterSideBySide(const CImageObject* a, const CImageObject* b, bool mark) const
{
	auto transposed = [](const CImageObject* o, CImageObject& copy) {
		copy.SetRect(CRect(o->top, o->left, o->bottom, o->right));
		copy.PixelCount = o->PixelCount;
		copy.RunCount = o->TopEdgePixelCount;
		copy.TopEdgePixelCount = o->RunCount;
		copy.MaxRunLength = o->MaxRunLength;
		copy.HoleCount = o->HoleCount;
		copy.KindFlags = o->KindFlags;
	};
	CImageObject first;
	CImageObject second;
	transposed(a, first);
	transposed(b, second);
	return IsSameLetter(&first, &second, mark);
}

rational CCJKLetterBuilder::GapMembership(const CImageObject* a, const CImageObject* b, bool mark) const
{
	const int maxHeight = std::max(a->Height(), b->Height());
	const int unit = std::max(minLetterSize, std::min(std::min(a->Width(), b->Width()), maxHeight) * 9 / 40);
	const int gap = verticalGap(a, b);
	rational mu = mark ? falling(8 * unit, 14 * unit, 4 * gap) : falling(4 * unit, 6 * unit, 4 * gap);
	if (mark || 9 * std::abs(a->Height() - b->Height()) > a->Height() + b->Height()) {
		return mu;
	}
	return mu * falling(9 * maxHeight, 11 * maxHeight, 30 * gap);
}

rational CCJKLetterBuilder::OverlapMembership(const CImageObject* a, const CImageObject* b, bool mark) const
{
	int span = std::max(a->right, b->right) - std::min(a->left, b->left);
	const int overlap = std::min(a->right, b->right) - std::max(a->left, b->left);
	const int maxWidth = std::max(a->Width(), b->Width());
	const int minWidth = std::min(a->Width(), b->Width());
	if (mark && b->top < a->bottom && a->top < b->bottom) {
		span /= 2;
	}
	return RisingMembershipInt(0, span, 2 * overlap) * RisingMembershipInt(0, span, 5 * overlap) *
		   RisingMembershipInt(2 * maxWidth, 3 * maxWidth, 8 * minWidth);
}

rational CCJKLetterBuilder::ShapeMembership(const CImageObject* a, const CImageObject* b, bool mark) const
{
	const CRect united = a->Rect() | b->Rect();
	const int wa = a->Width();
	const int wb = b->Width();
	const rational r1(united.Height(), std::max(wa, wb));
	rational mu = FallingMembershipRational(rational(5, 4), mark ? rational(17, 8) : rational(3, 2), r1);
	const rational r2(std::abs(wa - wb), wa + wb);
	const int ha = a->Height();
	const int hb = b->Height();
	if (!mark && ha + hb >= 9 * std::abs(ha - hb)) {
		mu *= FallingMembershipRational(rational(1, 4), rational(1, 2), r2);
	} else {
		mu *= FallingMembershipRational(rational(5, 14), rational(1, 2), r2);
	}
	const int gap = verticalGap(a, b);
	if (r1 > rational(5, 4)) {
		mu *= FallingMembershipRational(rational(1, 6), rational(1, 4), rational(gap, united.Width()));
	}
	if (gap < 1 || !mark) {
		return mu;
	}
	const bool aMarked = (a->KindFlags & IOF_CjkMark) != 0;
	const bool bMarked = (b->KindFlags & IOF_CjkMark) != 0;
	if (!aMarked && !bMarked) {
		return mu;
	}
	const int u = aMarked && bMarked ? std::max(wa, wb) : (aMarked ? wa : wb);
	return mu * RisingMembershipInt(8 * united.Width(), 16 * united.Width(), 24 * u);
}

} // namespace DAEmbed_PAVO4

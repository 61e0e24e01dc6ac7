#include "Square2DBarcodeExtractor.h"

#include <ZREmbed/DA/PageObjects/PointsToPixels.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

// Fragments closer than this (pixels) are in range of the grouping walk.
const int32_t GroupingGap = 6;
// Candidates with width plus height below this are small: verified before they grow, not after.
const int32_t SmallCandidateSpan = 128;

bool IsTextWord(const CImageObject& object)
{
	return (object.KindFlags & 0x2400) != 0;
}

// a / b > c / d for positive sides.
bool AspectAbove(const TRect16& a, const TRect16& b)
{
	const int64_t aMin = std::min(a.Width(), a.Height()), aMax = std::max(a.Width(), a.Height());
	const int64_t bMin = std::min(b.Width(), b.Height()), bMax = std::max(b.Width(), b.Height());
	if (aMin <= 0 || bMin <= 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: aMin <= 0 || bMin <= 0", 0);
	}
	return aMax * bMin > bMax * aMin;
}

bool Contains(const TRect16& outer, const TRect16& inner)
{
	return inner.IsInside(outer);
}

void AddCounters(TBarcodeHypothesis& record, const CRectangularArea& area)
{
	record.BlackPixels += area.BlackPixels;
	record.RunCount += area.RunCount;
	record.TopEdgeCount += area.TopEdgeCount;
	record.LongestRun = std::max(record.LongestRun, area.LongestRun);
	record.HoleCount += area.HoleCount;
}

} // namespace

// ---- Grouping

class CSquare2DBarcodeExtractor::CSquare2DBarcodeBuilder : public CAbstractObjectBuilder<CBarcodeFragment> {
public:
	explicit CSquare2DBarcodeBuilder(const CSquare2DBarcodeExtractor& owner) : owner(owner) {}

protected:
	void Prepare(CFragmentList& list) override { SortFragments(list, true); }
	bool CanGrow(CBarcodeFragment*) override { return true; }
	bool IsInForwardRange(const CBarcodeFragment* current, const CBarcodeFragment* next) override
	{
		return next->Rect.top <= current->Rect.bottom + 2 * GroupingGap;
	}
	bool IsInBackwardRange(const CBarcodeFragment* current, const CBarcodeFragment* previous) override
	{
		return previous->Rect.bottom + 2 * GroupingGap >= current->Rect.top;
	}
	bool TryMerge(CBarcodeFragment*& current, CBarcodeFragment* other) override
	{
		CBarcodeFragment& x = *current;
		CBarcodeFragment& y = *other;
		const bool covered =
			y.Rect.IsInside(x.Rect) && (x.Region.ContainsRect(y.Rect.ToRect()) || x.Region.ContainsRegion(y.Region));
		if (!owner.AreNeighbours(x, y, true) && !owner.AreNeighbours(x, y, false) && !covered) {
			return false;
		}
		const bool xFirst = x.Rect.top < y.Rect.top || (x.Rect.top == y.Rect.top && x.Rect.left < y.Rect.left);
		if (xFirst) {
			x.Absorb(y);
			delete other;
		} else {
			y.Absorb(x);
			delete current;
			current = other;
		}
		return true;
	}

private:
	const CSquare2DBarcodeExtractor& owner;
};

// ---- CSquare2DBarcodeExtractor

CSquare2DBarcodeExtractor::CSquare2DBarcodeExtractor(const CBarcodePage& page, const TRect16& searchArea,
													 const CBarcodeRecognitionParams& request, int32_t minLength,
													 int32_t minBarLength)
	: CBarcode2DExtractor(page, searchArea, request, false), minLength(minLength), minBarLength(minBarLength)
{}

CSquare2DBarcodeExtractor::~CSquare2DBarcodeExtractor() {}

bool CSquare2DBarcodeExtractor::IsRequested() const
{
	return (request.TypeMask & Square2DBarcodeBits) != 0;
}

void CSquare2DBarcodeExtractor::RestrictRequest(CBarcodeRecognitionParams& copy, const CBarcodeFragment&, bool) const
{
	copy.TypeMask = request.TypeMask & Square2DBarcodeBits;
	copy.OrientationMask = request.OrientationMask;
}

bool CSquare2DBarcodeExtractor::IsFirstRootFragment(const CImageObject& object) const
{
	return object.bottom - object.top > minFragmentSide || object.right - object.left > minFragmentSide;
}

void CSquare2DBarcodeExtractor::SaveFragments(const CFragmentList& list)
{
	if (!savedFragments.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !savedFragments.IsEmpty()", 0);
	}
	for (const CBarcodeFragment* f : list) {
		savedFragments.AddLast(new CBarcodeFragment(*f));
	}
}

bool CSquare2DBarcodeExtractor::IsCandidateFragment(const CBarcodeFragment& fragment) const
{
	const int64_t w = fragment.Width(), h = fragment.Height();
	if (w < minFragmentSide || h < minFragmentSide) {
		return false;
	}
	const int64_t m = std::min(w, h), big = std::max(w, h);
	const bool dataMatrix = (request.TypeMask & BarcodeDataMatrixBit) != 0;
	if (dataMatrix ? 41 * m < 10 * big : 5 * m < 4 * big) {
		return false;
	}
	// Density fraction k = kNum / kDen of the region that must be black and white each.
	const bool elongated = dataMatrix && 13 * m < 4 * big;
	int64_t kNum = 1, kDen = elongated ? 4 : 6;
	const int64_t runsWanted = 5 * h / 2, edgesWanted = 5 * w / 2;
	if (fragment.RunCount < 9 * runsWanted / 10 || fragment.TopEdgeCount < 9 * edgesWanted / 10) {
		return false;
	}
	if (fragment.RunCount < runsWanted) {
		kNum *= 3;
		kDen *= 2;
	}
	if (fragment.TopEdgeCount < edgesWanted) {
		kNum *= 3;
		kDen *= 2;
	}
	const int64_t area = fragment.RegionArea();
	const int64_t black = fragment.BlackPixels;
	return black * kDen >= kNum * area && (area - black) * kDen >= kNum * area;
}

bool CSquare2DBarcodeExtractor::hasSupportingNeighbour(const CImageObject& object) const
{
	const int32_t h = object.bottom - object.top;
	const int32_t m = std::min(object.right - object.left, h);
	const CImageObject& words = page.Root(CBarcodePage::WordRoot);
	for (const CImageObject* n = words.GetFirstChild(); n != nullptr; n = n->GetNextSibling()) {
		if (n == &object) {
			continue;
		}
		const bool protrudes = n->top < object.top - h / 8 || n->bottom > object.bottom + h / 8;
		if (protrudes && n->left < object.right - m / 16 && n->top < object.bottom - m / 16 &&
			n->right > object.left + m / 16 && n->bottom > object.top + m / 16) {
			return true;
		}
	}
	return false;
}

bool CSquare2DBarcodeExtractor::HasFinderPattern(const CImageObject& object) const
{
	const CImageObject& components = page.Root(CBarcodePage::ComponentRoot);
	const int32_t minCentre = PointsToPixels(3, page.Resolution);
	auto isSquare = [](const CImageObject& o) {
		const int32_t w = o.right - o.left, h = o.bottom - o.top;
		return 5 * std::min(w, h) >= 4 * std::max(w, h);
	};
	auto inside = [](const CImageObject& inner, const CImageObject& outer) {
		return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
			   inner.bottom <= outer.bottom;
	};
	for (const CImageObject* ring = components.GetFirstChild(); ring != nullptr; ring = ring->GetNextSibling()) {
		if (!inside(*ring, object) || !isSquare(*ring) || ring->HoleCount != 1) {
			continue;
		}
		const int32_t cx = (ring->left + ring->right) / 2, cy = (ring->top + ring->bottom) / 2;
		for (const CImageObject* c = components.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			if (c == ring || !inside(*c, *ring) ||
				!(c->left <= cx && cx < c->right && c->top <= cy && cy < c->bottom)) {
				continue;
			}
			const int64_t w = c->right - c->left, h = c->bottom - c->top;
			if (5 * static_cast<int64_t>(c->PixelCount) >= 4 * w * h && std::max(w, h) >= minCentre && isSquare(*c)) {
				return true;
			}
		}
	}
	return false;
}

bool CSquare2DBarcodeExtractor::IsSecondRootFragment(const CImageObject& object) const
{
	if (IsTextWord(object) && !hasSupportingNeighbour(object) && !HasFinderPattern(object)) {
		return false;
	}
	const int64_t area = static_cast<int64_t>(object.right - object.left) * (object.bottom - object.top);
	if (area <= 150 * static_cast<int64_t>(page.Resolution)) {
		return true;
	}
	const int64_t black = object.PixelCount;
	return 10 * black >= area && 10 * (area - black) >= area;
}

void CSquare2DBarcodeExtractor::GroupFragments(CFragmentList& list)
{
	CSquare2DBarcodeBuilder builder(*this);
	builder.Build(list);
	builder.Build(list);
}

bool CSquare2DBarcodeExtractor::AreNeighbours(const CBarcodeFragment& x, const CBarcodeFragment& y,
											  bool sideBySide) const
{
	const TRect16& a = x.Rect;
	const TRect16& b = y.Rect;
	const int32_t resolution = page.Resolution;
	// Gap along the direction.
	const int32_t gap =
		sideBySide ? std::max(a.left - b.right, b.left - a.right) : std::max(a.top - b.bottom, b.top - a.bottom);
	if (gap > PointsToPixels(14, resolution)) {
		return false;
	}
	auto alongWithin = [sideBySide](const TRect16& p, const TRect16& q) {
		return sideBySide ? p.left >= q.left && p.right <= q.right : p.top >= q.top && p.bottom <= q.bottom;
	};
	if ((!a.IsInside(b) && alongWithin(a, b)) || (!b.IsInside(a) && alongWithin(b, a))) {
		return false;
	}
	const int32_t sizeA = sideBySide ? a.Height() : a.Width();
	const int32_t sizeB = sideBySide ? b.Height() : b.Width();
	const int32_t mn = std::min(sizeA, sizeB), mx = std::max(sizeA, sizeB);
	if (mn < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: mn < 1", 0);
	}
	if (mx > 17 * mn) {
		return false;
	}
	const int32_t overlap = std::max(0, sideBySide ? std::min(a.bottom, b.bottom) - std::max(a.top, b.top)
												   : std::min(a.right, b.right) - std::max(a.left, b.left));
	if (5 * overlap < mn) {
		return false;
	}
	const int64_t box = UniteRects16(a, b).Area();
	const int64_t areaA = a.IsEmpty() ? 0 : a.Area(), areaB = b.IsEmpty() ? 0 : b.Area();
	if (box - areaA - areaB > 5 * std::min(areaA, areaB) / 2) {
		return false;
	}
	const int32_t reach = std::min((mn + 8) / 16, resolution / 5);
	return CBarcodeFragment::IsNear(x, y, sideBySide ? reach : 0, sideBySide ? 0 : reach);
}

// ---- Verification

bool CSquare2DBarcodeExtractor::HasManyModules(const TBarcodeHypothesis& record)
{
	const int64_t w = record.Rect.Width(), h = record.Rect.Height();
	const int64_t k = std::max<int64_t>(std::min<int64_t>(8, std::min(w, h) / 24), 3);
	return record.BlackPixels >= w * h / 8 && record.RunCount > k * h && record.TopEdgeCount > k * w;
}

bool CSquare2DBarcodeExtractor::IsRejectedCandidate(const TBarcodeHypothesis& record, bool modulesHint)
{
	const TRect16& rect = record.Rect;
	const int32_t minHeight = minBarLength == -1 ? 5 : minBarLength;
	if (rect.Height() < minHeight) {
		rejectedRects.push_back(rect);
		return true;
	}
	if (std::find(rejectedRects.begin(), rejectedRects.end(), rect) != rejectedRects.end()) {
		return true;
	}
	if (std::find(acceptedRects.begin(), acceptedRects.end(), rect) != acceptedRects.end()) {
		return false;
	}
	TRunHistogram black, white;
	SquareModules::BuildRunHistograms(page, rect, black, white);
	bool accepted = SquareModules::VerifyModuleStructure(black, white, modulesHint);
	// On a reduced page, modules of two pixels leave too few runs to show the grid: the full-size image
	// still has them.
	if (!accepted && page.Factor > 1 && SquareModules::BuildFullSizeRunHistograms(page, rect, black, white)) {
		accepted = SquareModules::VerifyModuleStructure(black, white, modulesHint);
	}
	(accepted ? acceptedRects : rejectedRects).push_back(rect);
	return !accepted;
}

void CSquare2DBarcodeExtractor::FilterCandidates(ZObj::CArray<TBarcodeHypothesis>& records, bool fromExtension)
{
	for (int i = records.Size() - 1; i >= 0; i--) {
		const TBarcodeHypothesis& r = records[i];
		if (!fromExtension && r.Rect.Width() + r.Rect.Height() < SmallCandidateSpan) {
			continue;
		}
		if (IsRejectedCandidate(r, HasManyModules(r))) {
			records.DeleteAt(i);
		}
	}
}

void CSquare2DBarcodeExtractor::RemoveImplausibleCandidates(ZObj::CArray<TBarcodeHypothesis>& records)
{
	for (int i = records.Size() - 1; i >= 0; i--) {
		const TBarcodeHypothesis& r = records[i];
		const int64_t w = r.Rect.Width(), h = r.Rect.Height();
		bool implausible;
		if (w + h >= SmallCandidateSpan) {
			implausible = r.RunCount < 2 * h || r.TopEdgeCount < 2 * w || r.RunCount + r.TopEdgeCount < 3 * (w + h);
		} else {
			implausible = r.RunCount < 3 * h || r.TopEdgeCount < 3 * w || r.BlackPixels < w * h / 4 ||
						  r.BlackPixels > 3 * w * h / 4;
		}
		if (implausible) {
			records.DeleteAt(i);
		}
	}
}

// ---- Extension

void CSquare2DBarcodeExtractor::ExtendCandidate(const TBarcodeHypothesis& record, ZObj::CArray<TBarcodeHypothesis>& out)
{
	const TRect16 start = record.Rect;
	if (start.Width() + start.Height() < SmallCandidateSpan && IsRejectedCandidate(record, HasManyModules(record))) {
		return;
	}
	TBarcodeHypothesis grown = record;
	TRect16& r = grown.Rect;
	for (;;) {
		// Grow over the fragments around until nothing changes.
		for (;;) {
			const TRect16 before = r;
			const int64_t area = before.Area();
			for (const CBarcodeFragment* f : savedFragments) {
				if (f->Rect.Overlaps(before) && !Contains(f->Rect, before) && f->Rect.Area() <= 2 * area) {
					r = UniteRects16(r, f->Rect);
					AddCounters(grown, *f);
				}
			}
			if (r == before) {
				break;
			}
		}
		if (r.Area() > 4 * start.Area()) {
			return;
		}
		if (r != start) {
			const TRect16& p = out.IsEmpty() ? start : out.Last().Rect;
			if (3 * std::min(p.Width(), p.Height()) < std::max(p.Width(), p.Height()) && AspectAbove(r, p)) {
				return;
			}
			out.Add(grown);
		}
		// Widen: the first fragment just outside that makes the rectangle squarer.
		const int32_t dx = r.Width() / 10, dy = r.Height() / 10;
		const int32_t boxLeft = r.left - dx, boxTop = r.top - dy;
		const TRect16 box(boxLeft, boxTop, std::max(r.right + dx, boxLeft), std::max(r.bottom + dy, boxTop));
		const CBarcodeFragment* taken = nullptr;
		for (const CBarcodeFragment* f : savedFragments) {
			const TRect16& fr = f->Rect;
			const bool outside = fr.bottom > r.bottom || fr.left < r.left || fr.right > r.right || fr.top < r.top;
			if (fr.Overlaps(box) && !Contains(fr, r) && fr.Area() <= 2 * r.Area() && outside &&
				AspectAbove(r, UniteRects16(r, fr))) {
				taken = f;
				break;
			}
		}
		if (taken == nullptr) {
			return;
		}
		const TRect16 before = r;
		r = UniteRects16(r, taken->Rect);
		AddCounters(grown, *taken);
		if (r == before) {
			return;
		}
	}
}

// ---- Module sizes

namespace SquareModules {

namespace {

// The nearest integer of p / q (q > 0), halves upwards.
int32_t RoundUp(int64_t p, int64_t q)
{
	const int64_t v = p + q / 2;
	return static_cast<int32_t>(v >= 0 ? v / q : -((-v + q - 1) / q));
}

int32_t At(const TRunHistogram& h, int32_t i)
{
	return i >= 0 && i < static_cast<int32_t>(h.size()) ? h[i] : 0;
}

const TRleRun* FirstRunAfter(const TRleRun* row, int32_t left)
{
	while (!PAVO4::IsRleTerminator(*row) && row->Start <= left) {
		row++;
	}
	return row;
}

// A forward-only cursor over one neighbouring row.
struct TRowCursor {
	const TRleRun* run;

	// The same white gap (pe, s) of width g within a pixel.
	bool HasGap(int32_t pe, int32_t s, int32_t g)
	{
		while (!PAVO4::IsRleTerminator(*run) && run->End < pe - 1) {
			run++;
		}
		if (PAVO4::IsRleTerminator(*run) || PAVO4::IsRleTerminator(run[1])) {
			return false;
		}
		return run[1].Start - run->End == g && std::abs(run->End - pe) <= 1 && std::abs(run[1].Start - s) <= 1;
	}
	// The same black run (s, e) within a pixel.
	bool HasRun(int32_t s, int32_t e)
	{
		while (!PAVO4::IsRleTerminator(*run) && run->Start < s - 1) {
			run++;
		}
		if (PAVO4::IsRleTerminator(*run)) {
			return false;
		}
		return run->End - run->Start == e - s && std::abs(run->Start - s) <= 1 && std::abs(run->End - e) <= 1;
	}
};

const TRleRun EmptyRow[1] = {{PAVO4::RleTerminatorStart, PAVO4::RleTerminatorEnd}};

template <class TRowOf>
void buildRunHistograms(const TRowOf& rowOf, const ZObj::CRect& rect, TRunHistogram& black, TRunHistogram& white)
{
	const int32_t w = std::max(rect.right - rect.left, 0);
	black.assign(w + 1, 0);
	white.assign(w + 1, 0);
	for (int32_t y = rect.top; y < rect.bottom; y++) {
		const TRleRun* run = FirstRunAfter(rowOf(y), rect.left);
		const TRleRun* aboveRow = y == rect.top ? EmptyRow : FirstRunAfter(rowOf(y - 1), rect.left);
		const TRleRun* belowRow = y + 1 < rect.bottom ? FirstRunAfter(rowOf(y + 1), rect.left) : EmptyRow;
		TRowCursor gapAbove{aboveRow}, gapBelow{belowRow}, runAbove{aboveRow}, runBelow{belowRow};
		const TRleRun* previous = nullptr;
		for (; !PAVO4::IsRleTerminator(*run) && run->End <= rect.right; run++) {
			const int32_t s = run->Start, e = run->End;
			int32_t gapBefore = 0;
			if (previous != nullptr) {
				const int32_t pe = previous->End;
				gapBefore = s - pe;
				if (gapBefore > 2 && pe - previous->Start > 2 && e - s > 2 &&
					(gapAbove.HasGap(pe, s, gapBefore) || gapBelow.HasGap(pe, s, gapBefore))) {
					white[gapBefore]++;
				}
			}
			const TRleRun& next = run[1];
			const bool isolated = PAVO4::IsRleTerminator(next) || next.End > rect.right || next.Start - e > 2;
			if (e - s > 2 && (previous == nullptr || gapBefore > 2) && isolated &&
				(runAbove.HasRun(s, e) || runBelow.HasRun(s, e))) {
				black[e - s]++;
			}
			previous = run;
		}
	}
	black[0] = 0;
	white[0] = 0;
}

} // namespace

void BuildRunHistograms(const CBarcodePage& page, const TRect16& rect, TRunHistogram& black, TRunHistogram& white)
{
	buildRunHistograms([&page](int32_t y) { return page.Row(y); }, rect.ToRect(), black, white);
}

bool BuildFullSizeRunHistograms(const CBarcodePage& page, const TRect16& rect, TRunHistogram& black,
								TRunHistogram& white)
{
	black.clear();
	white.clear();
	const int64_t f = page.Factor;
	if (page.FullImage == nullptr || f < 1 || rect.IsEmpty() || rect.left < 0 || rect.top < 0 ||
		rect.right * f > PAVO4::RleMaxCoordinate || rect.bottom * f > INT32_MAX) {
		return false;
	}
	const ZObj::CRect full(static_cast<int32_t>(rect.left * f), static_cast<int32_t>(rect.top * f),
						   static_cast<int32_t>(rect.right * f), static_cast<int32_t>(rect.bottom * f));
	buildRunHistograms([&page](int32_t y) { return page.FullRow(y); }, full, black, white);
	return true;
}

void FindPeaks(const TRunHistogram& histogram, TPeakList& out)
{
	if (!out.empty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !out.empty()", 0);
	}
	const int32_t last = static_cast<int32_t>(histogram.size()) - 1;
	if (last < 1) {
		return;
	}
	int32_t g = -1, h = 0;
	for (int32_t i = 0; i <= last; i++) {
		if (histogram[i] > g) {
			g = histogram[i];
			h = i;
		}
	}
	// A peak at half the strongest length.
	if (h >= 2 && h <= 7) {
		int32_t j = h / 2;
		if (At(histogram, j) < At(histogram, j + 1)) {
			j++;
		}
		const int32_t level = 3 * g / 4 + 3;
		if (At(histogram, j) > level) {
			for (int32_t i = j + 1; i < h; i++) {
				if (histogram[i] < level / 2) {
					out.push_back(j);
					break;
				}
			}
		}
	}
	if (h == last) {
		return;
	}
	bool rising = true;
	int32_t riseEnd = RoundUp(g, 8);
	int32_t valley = 0, level = 0;
	for (int32_t i = h + 1; i <= last; i++) {
		const int32_t c = histogram[i];
		if (rising) {
			if (c > g) {
				g = c;
				h = i;
				riseEnd = RoundUp(g, 8);
			} else if (c < riseEnd) {
				out.push_back(h);
				rising = false;
				valley = c;
				level = 16 * static_cast<int64_t>(valley) <= g ? 2 * valley : RoundUp(g, 8);
			}
		} else if (c < valley) {
			valley = c;
			level = 16 * static_cast<int64_t>(valley) <= g ? 2 * valley : RoundUp(g, 8);
		} else if (c > level) {
			rising = true;
			g = c;
			h = i;
			riseEnd = RoundUp(g, 8);
		}
	}
}

void RemoveWeakPeaks(TPeakList& peaks, const TRunHistogram& histogram)
{
	for (int32_t j = static_cast<int32_t>(peaks.size()) - 2; j >= 1; j--) {
		const int64_t weak = 3 * static_cast<int64_t>(histogram[peaks[j]]);
		if (weak < histogram[peaks[j - 1]] && weak < histogram[peaks[j + 1]]) {
			peaks.erase(peaks.begin() + j);
		}
	}
}

bool HasFourPixelModules(const TRunHistogram& b, const TRunHistogram& w)
{
	if (!(At(b, 4) > At(b, 5) && At(w, 4) > At(w, 5))) {
		return false;
	}
	auto evenShort = [](const TRunHistogram& x) {
		return At(x, 4) + At(x, 6) + At(x, 8) + At(x, 10) < 5 * (At(x, 5) + At(x, 7) + At(x, 9) + At(x, 11));
	};
	if (evenShort(b) && evenShort(w)) {
		return false;
	}
	auto startsWell = [](const TRunHistogram& x) { return At(x, 5) < At(x, 6) && At(x, 7) < At(x, 6); };
	auto alternates = [&](const TRunHistogram& x) {
		return startsWell(x) && At(x, 7) < At(x, 8) && At(x, 9) < At(x, 8) && At(x, 9) < At(x, 10) &&
			   At(x, 11) < At(x, 10);
	};
	return (alternates(b) && startsWell(w)) || (alternates(w) && startsWell(b));
}

void DominantPeakChain(const TPeakList& peaks, const TRunHistogram& histogram, TPeakList& out)
{
	if (!out.empty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !out.empty()", 0);
	}
	size_t from = 0;
	while (from < peaks.size()) {
		size_t best = from;
		for (size_t i = from + 1; i < peaks.size(); i++) {
			if (histogram[peaks[i]] >= histogram[peaks[best]]) {
				best = i;
			}
		}
		out.push_back(peaks[best]);
		from = best + 1;
	}
}

bool IsRegularSequence(const int32_t (&values)[5])
{
	int32_t v[5];
	std::copy(values, values + 5, v);
	std::sort(v, v + 5);
	const int32_t med = v[2];
	int64_t spread = 0;
	for (int32_t x : v) {
		spread += std::abs(x - med);
	}
	int32_t f;
	if (med < 5) {
		f = 3;
	} else if (med < 8) {
		f = 4;
	} else {
		f = med / 3 < 4 ? 4 : med / 3 + 1;
	}
	return 6 * spread <= 5 * static_cast<int64_t>(med) && v[4] - v[0] <= f;
}

bool MatchGridSequences(const TPeakList& a, const TPeakList& b)
{
	auto differences = [](const TPeakList& x) {
		TPeakList d;
		if (x.empty()) {
			return d;
		}
		d.push_back(x[0]);
		const size_t end = std::min<size_t>(x.size() - 1, 5);
		for (size_t i = 1; i <= end; i++) {
			d.push_back(x[i] - x[i - 1]);
		}
		return d;
	};
	const TPeakList da = differences(a), db = differences(b);
	const bool choices[4][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
	for (int s = 0; s <= 5; s++) {
		for (const auto& choice : choices) {
			const size_t startA = choice[0] ? 0 : 1, startB = choice[1] ? 0 : 1;
			if (startA + s > da.size() || startB + (5 - s) > db.size()) {
				continue;
			}
			int32_t sequence[5];
			for (int i = 0; i < s; i++) {
				sequence[i] = da[startA + i];
			}
			for (int i = s; i < 5; i++) {
				sequence[i] = db[startB + i - s];
			}
			if (IsRegularSequence(sequence)) {
				return true;
			}
		}
	}
	return false;
}

bool HaveCommonModuleGrid(const TPeakList& a, const TPeakList& b)
{
	if (a.empty() || b.empty()) {
		return false;
	}
	const int32_t tolerance = (a[0] + b[0]) / 10;
	auto mergeClose = [tolerance](TPeakList x) {
		for (size_t i = x.size(); i-- > 1;) {
			const int32_t difference = x[i] - x[i - 1];
			if (difference <= tolerance) {
				x[i - 1] += difference / 2;
				x.erase(x.begin() + i);
			}
		}
		return x;
	};
	return MatchGridSequences(mergeClose(a), mergeClose(b));
}

void SnapToGrid(TPeakList& list, int32_t step)
{
	if (!std::is_sorted(list.begin(), list.end())) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !std::is_sorted(list.begin(), list.end())", 0);
	}
	if (list.empty() || step <= 0) {
		return;
	}
	TPeakList kept;
	for (int64_t v = step; v < list.back(); v += step) {
		const auto above = std::upper_bound(list.begin(), list.end(), v);
		int32_t nearest;
		if (above == list.begin()) {
			nearest = list.front();
		} else if (above == list.end()) {
			nearest = list.back();
		} else {
			const int32_t before = *(above - 1);
			nearest = v - before < *above - v ? before : *above;
		}
		if (std::abs(nearest - v) < step && (kept.empty() || nearest > kept.back())) {
			kept.push_back(nearest);
		}
	}
	list.swap(kept);
}

bool PeaksHoldMass(const TPeakList& peaks, const TRunHistogram& histogram, int32_t t)
{
	int64_t inside = 0, outside = 0;
	size_t current = 0;
	for (int32_t length = 0; length < static_cast<int32_t>(histogram.size()); length++) {
		const int64_t c = histogram[length];
		if (length == 0) {
			(!peaks.empty() && peaks[0] - t < 0 ? inside : outside) += c;
			continue;
		}
		if (current >= peaks.size()) {
			outside += c;
			continue;
		}
		const int32_t p = peaks[current];
		if (length <= p - t) {
			outside += c;
		} else if (length < p + t) {
			inside += c;
		} else {
			outside += c;
			current++;
		}
	}
	return 3 * outside < 2 * inside;
}

bool VerifyModuleStructure(const TRunHistogram& black, const TRunHistogram& white, bool modulesHint)
{
	TPeakList pb, pw;
	FindPeaks(black, pb);
	RemoveWeakPeaks(pb, black);
	FindPeaks(white, pw);
	RemoveWeakPeaks(pw, white);
	if (pb.empty() || pw.empty()) {
		return false;
	}
	const int32_t b0 = pb[0], w0 = pw[0];
	if (b0 < 4 || w0 < 4) {
		if (!modulesHint || 2 * b0 < w0 || 2 * w0 < b0) {
			return false;
		}
	}
	if (b0 == 4 && w0 == 4 && HasFourPixelModules(black, white)) {
		return true;
	}
	TPeakList cb, cw;
	DominantPeakChain(pb, black, cb);
	DominantPeakChain(pw, white, cw);
	if (HaveCommonModuleGrid(cb, cw)) {
		return true;
	}
	const int32_t c0 = cb[0], d0 = cw[0];
	if (10 * std::abs(c0 - d0) < std::min(c0, d0) && c0 + d0 >= 16) {
		TPeakList sb = cb, sw = cw;
		SnapToGrid(sb, (c0 + d0) / 2);
		SnapToGrid(sw, (c0 + d0) / 2);
		if (HaveCommonModuleGrid(sb, sw)) {
			return true;
		}
	}
	if (b0 + w0 >= 18) {
		const int32_t t = (b0 + w0) / 16 + 1;
		if (!PeaksHoldMass(pb, black, t) || !PeaksHoldMass(pw, white, t)) {
			return false;
		}
	}
	if (HaveCommonModuleGrid(pb, pw)) {
		return true;
	}
	// Multiples of one module size.
	if (!(10 * std::abs(b0 - w0) < std::min(b0, w0) && b0 + w0 >= 16)) {
		return false;
	}
	const int32_t v = (b0 + w0) / 2, e = std::max(1, (b0 + w0) / 20);
	auto hasPeakIn = [](const TPeakList& peaks, int32_t low, int32_t high) {
		if (low > high) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: low > high", 0);
		}
		return std::any_of(peaks.begin(), peaks.end(), [&](int32_t p) { return p >= low && p <= high; });
	};
	return hasPeakIn(pb, 2 * (v - e), 2 * (v + e)) && hasPeakIn(pw, 2 * (v - e), 2 * (v + e)) &&
		   hasPeakIn(pb, 3 * (v - e), 3 * (v + e)) && hasPeakIn(pw, 3 * (v - e), 3 * (v + e));
}

} // namespace SquareModules

} // namespace DAEmbed_PAVO4

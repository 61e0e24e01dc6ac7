#include "DottedLineFinder.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>
#include <utility>

namespace DAEmbed_PAVO4 {

namespace {

// A range must hold at least this many stacked candidates to be searched for a
// line.
const int MinDotsInRange = 6;

bool overlapsHorizontally(const CImageObject* a, const CImageObject* b)
{
	return b->left < a->right && a->left < b->right;
}

bool overlapsVertically(const CImageObject* a, const CImageObject* b)
{
	return b->top < a->bottom && a->top < b->bottom;
}

// value >= ratio, exactly.
bool atLeast(long long numerator, long long denominator, const ZObj::rational& ratio)
{
	return numerator * ratio.Denominator() >= denominator * ratio.Numerator();
}

bool atMost(long long numerator, long long denominator, const ZObj::rational& ratio)
{
	return numerator * ratio.Denominator() <= denominator * ratio.Numerator();
}

int clampInto(const CDAHistogram& histogram, int x)
{
	return std::min(std::max(x, histogram.First()), histogram.Last());
}

void addClamped(CDAHistogram& histogram, int x, int v)
{
	histogram.Counter(clampInto(histogram, x)) += v;
}

// Sum of the counts in [a, b].
int countIn(const CDAHistogram& histogram, int a, int b)
{
	return histogram.SumInRange(a, b);
}

// The gap between two dashes of one line.
int dashGap(const CImageObject* dash, const CImageObject* next)
{
	return std::max(next->top - dash->bottom, dash->top - next->bottom);
}

// A histogram wide enough for values 0..maxValue.
CDAHistogram histogramUpTo(int maxValue)
{
	return CDAHistogram(0, std::max(maxValue, 0));
}

bool isDashedLine(const CImageObject* line)
{
	if ((line->KindFlags & IOF_SeparatorMark) == 0 || (line->KindFlags & IOF_VertSeparator) == 0) {
		return false;
	}
	for (const CImageObject* dash = line->GetFirstChild(); dash != nullptr; dash = dash->GetNextSibling()) {
		if (3 * dash->Width() > dash->Height()) {
			return false;
		}
	}
	return true;
}

} // namespace

CDottedLineFinderParams::CDottedLineFinderParams()
	: MinDensitySmall(1, 3), MinChainLength(ScaleByResolution(1, 4)), MaxDotWidth(ScaleByResolution(1, 6)),
	  MinShapeSmall(3, 4), MaxShapeSmall(16, 10), MaxTextHeight(ScaleByResolution(1, 4)),
	  FlatHeight(ScaleByResolution(1, 20)), MinDensity(3, 5), MinShape(5, 6), MaxShape(13, 10), TextHeight(0),
	  MaxSpread(8, 2), MaxTextOverlap(1, 6), MinHeightClassGap(ScaleByResolution(3, 150))
{}

struct CDottedLineFinder::TBand {
	ZObj::CFastArray<CImageObject*, 8> Lines;
	int Top;
	int Bottom;
	int DashLength = -1;
	int Gap = -1;
};

int HistogramMedian(const CDAHistogram& histogram, int count)
{
	int seen = 0;
	for (int v = histogram.First(); v <= histogram.Last(); v++) {
		seen += histogram.At(v);
		if (seen > count / 2) {
			return v;
		}
	}
	return histogram.Last();
}

bool FindTopCluster(const CDAHistogram& histogram, const ZObj::rational& share, int maxVariance, int& lo, int& hi)
{
	const int total = histogram.SumInRange(histogram.First(), histogram.Last());
	if (total <= 0) {
		return false;
	}
	int x = histogram.FindLastAbove(histogram.First(), histogram.Last(), 0);
	while (x >= histogram.First()) {
		const int runTop = x;
		const int below = histogram.FindLastBelow(histogram.First(), runTop, 1);
		const int runBottom = std::max(below, histogram.First());
		if (atLeast(histogram.SumInRange(runBottom, runTop), total, share) &&
			histogram.Variance(runBottom, runTop) <= maxVariance) {
			lo = runBottom;
			hi = runTop;
			return true;
		}
		x = histogram.FindLastAbove(histogram.First(), below, 0);
	}
	return false;
}

bool FindBottomCluster(const CDAHistogram& histogram, const ZObj::rational& share, int maxVariance, int& lo, int& hi)
{
	const int total = histogram.SumInRange(histogram.First(), histogram.Last());
	if (total <= 0) {
		return false;
	}
	int x = histogram.FindFirstAbove(histogram.First(), histogram.Last(), 0);
	while (x <= histogram.Last()) {
		const int runStart = x;
		const int above = histogram.FindFirstBelow(runStart, histogram.Last(), 1);
		const int runEnd = std::min(above, histogram.Last());
		if (atLeast(histogram.SumInRange(runStart, runEnd), total, share) &&
			histogram.Variance(runStart, runEnd) <= maxVariance) {
			lo = runStart;
			hi = runEnd;
			return true;
		}
		x = histogram.FindFirstAbove(above, histogram.Last(), 0);
	}
	return false;
}

CDottedLineFinder::CDottedLineFinder(CImageObject* letters, const CRect& page, CDottedLineFinderParams* params)
	: params(params), transposed(false), letters(letters),
	  histogram(0, std::max(std::max(page.Width(), page.Height()), 0))
{}

void CDottedLineFinder::Run(CImageObject* separators, CImageObject* swallowedLetters)
{
	const int textHeight = params->TextHeight;
	params->TextHeight = params->MaxTextHeight;
	CImageObject* child = letters->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (IsDotCandidate(child)) {
			child->Detach();
			candidates.AddChildLast(child);
		}
		child = next;
	}

	// Rows of dots: the column search on transposed geometry.
	transposed = true;
	Transpose(&candidates);
	Transpose(&lines);
	Transpose(swallowedLetters);
	FindDenseRanges();
	BuildLines();
	Transpose(&candidates);
	Transpose(&lines);
	Transpose(swallowedLetters);

	params->TextHeight = textHeight;
	transposed = false;
	FindDenseRanges();
	BuildLines();
	lines.SortChildrenByPosition();
	if (CDAParameters::Current().Flag20) {
		CheckDashedBands();
	}
	ValidateLines();

	for (const CImageObject* line = lines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		CImageObject* copies = line->CloneChildren(AllKinds);
		copies->SortChildrenByPosition();
		swallowedLetters->MergeSortedChildren(copies);
		delete copies;
	}
	candidates.SortChildrenByPosition();
	letters->MergeSortedChildren(&candidates);
	separators->MergeSortedChildren(&lines);
}

bool CDottedLineFinder::IsDotCandidate(const CImageObject* blob) const
{
	const long long w = blob->Width();
	const long long h = blob->Height();
	if (w <= 0 || h <= 0 || blob->HoleCount > 1 || w > params->MaxDotWidth) {
		return false;
	}
	const long long area = w * h;
	// Runs across the longer side: about one per column of a flat blob, one per
	// row of a tall one.
	const long long runs = h < w ? blob->TopEdgePixelCount : blob->RunCount;
	const long long side = h < w ? w : h;
	if (h > params->FlatHeight) {
		return atLeast(blob->PixelCount, area, params->MinDensity) && atLeast(runs, side, params->MinShape) &&
			   atMost(runs, side, params->MaxShape) &&
			   (static_cast<long long>(blob->RunCount) + blob->TopEdgePixelCount) * 10 < 13 * (w + h);
	}
	return atLeast(blob->PixelCount, area, params->MinDensitySmall) && atLeast(runs, side, params->MinShapeSmall) &&
		   atMost(runs, side, params->MaxShapeSmall);
}

void CDottedLineFinder::Transpose(CImageObject* object)
{
	std::swap(object->left, object->top);
	std::swap(object->right, object->bottom);
	std::swap(object->RunCount, object->TopEdgePixelCount);
	for (CImageObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		Transpose(child);
	}
}

void CDottedLineFinder::FindDenseRanges()
{
	histogram.Clear();
	for (const CImageObject* c = candidates.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (c->Width() <= 2 * c->Height() && c->RunCount * 10 <= 16 * c->Height()) {
			addClamped(histogram, c->left, 1);
			addClamped(histogram, c->right, -1);
		}
	}
	histogram.Accumulate(histogram.First(), histogram.Last());
	ranges.DeleteAll();
	int x = histogram.First();
	while (x < histogram.Last()) {
		if (histogram.At(x) < MinDotsInRange) {
			x++;
			continue;
		}
		const int end = histogram.FindFirstBelow(x + 1, histogram.Last(), MinDotsInRange);
		if (end - x < 2 * params->MaxDotWidth) {
			ranges.Add(TRange{x, end});
		}
		x = end + 1;
	}
}

void CDottedLineFinder::BuildLines()
{
	CImageObject work;
	for (int i = 0; i < ranges.Size(); i++) {
		CImageObject* group = new CImageObject();
		CImageObject* c = candidates.GetFirstChild();
		while (c != nullptr) {
			CImageObject* next = c->GetNextSibling();
			if (c->Width() < 2 * c->Height() && c->right >= ranges[i].Start && c->left <= ranges[i].End) {
				c->Detach();
				group->AddChildLast(c);
			}
			c = next;
		}
		group->SortChildrenByPosition();
		work.AddChildLast(group);
	}
	SplitAtGaps(work);
	SplitByHeight(work);
	for (CImageObject* group = work.GetFirstChild(); group != nullptr; group = group->GetNextSibling()) {
		if (group->CountChildren(AllKinds) < 2) {
			continue;
		}
		const int gap = FilterGroup(group);
		if (gap < params->TextHeight) {
			MakeLines(group, gap);
		}
	}
	while (CImageObject* group = work.GetFirstChild()) {
		while (CImageObject* dot = group->GetFirstChild()) {
			returnToCandidates(dot);
		}
		delete group;
	}
}

void CDottedLineFinder::SplitAtGaps(CImageObject& work)
{
	const int maxGap = CDAParameters::Current().Resolution / 3;
	for (CImageObject* group = work.GetFirstChild(); group != nullptr; group = group->GetNextSibling()) {
		const CImageObject* previous = group->GetFirstChild();
		CImageObject* c = previous != nullptr ? previous->GetNextSibling() : nullptr;
		while (c != nullptr && c->top <= previous->bottom + maxGap) {
			previous = c;
			c = c->GetNextSibling();
		}
		if (c == nullptr) {
			continue;
		}
		// The rest forms a new group right after this one, which the walk splits in
		// turn.
		CImageObject* rest = new CImageObject();
		while (c != nullptr) {
			CImageObject* next = c->GetNextSibling();
			c->Detach();
			rest->AddChildLast(c);
			c = next;
		}
		work.InsertChildAfter(group, rest);
	}
}

void CDottedLineFinder::SplitByHeight(CImageObject& work)
{
	CImageObject* group = work.GetFirstChild();
	while (group != nullptr) {
		CImageObject* next = group->GetNextSibling();
		histogram.Clear();
		for (const CImageObject* c = group->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			addClamped(histogram, c->Height(), 1);
		}
		ZObj::CFastArray<int, 8> bounds;
		FindHeightClasses(bounds);
		for (int i = 0; i < bounds.Size(); i++) {
			CImageObject* lower = new CImageObject();
			CImageObject* c = group->GetFirstChild();
			while (c != nullptr) {
				CImageObject* following = c->GetNextSibling();
				if (c->Height() < bounds[i]) {
					c->Detach();
					lower->AddChildLast(c);
				}
				c = following;
			}
			work.InsertChildAfter(group, lower);
		}
		group = next;
	}
}

void CDottedLineFinder::FindHeightClasses(ZObj::CFastArray<int, 8>& bounds) const
{
	int x = histogram.FindFirstAbove(histogram.First(), histogram.Last(), 0);
	while (x <= histogram.Last()) {
		const int empty = histogram.FindFirstBelow(x, histogram.Last(), 1);
		const int classStart = histogram.FindFirstAbove(empty, histogram.Last(), 0);
		if (empty > histogram.Last() || classStart > histogram.Last()) {
			break;
		}
		if (classStart - empty > params->MinHeightClassGap) {
			bounds.Add(classStart);
		}
		x = classStart;
	}
}

int CDottedLineFinder::median(const CImageObject* group, bool widths)
{
	histogram.Clear();
	int count = 0;
	for (const CImageObject* c = group->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		addClamped(histogram, widths ? c->Width() : c->Height(), 1);
		count++;
	}
	return count == 0 ? 0 : HistogramMedian(histogram, count);
}

int CDottedLineFinder::FilterGroup(CImageObject* group)
{
	// Two rounds of size filtering, the second with the tighter interval around
	// the new medians.
	for (int round = 0; round < 2; round++) {
		const int mw = median(group, true);
		const int mh = median(group, false);
		auto inside = [round](int value, int m) {
			const int lo = round == 0 ? std::min(m - 2, m / 2) : std::min(m - 2, 3 * m / 4);
			const int hi = round == 0 ? std::max(m + 2, 3 * m / 2) : std::max(m + 2, 5 * m / 4);
			return lo <= value && value <= hi;
		};
		CImageObject* c = group->GetFirstChild();
		while (c != nullptr) {
			CImageObject* next = c->GetNextSibling();
			if (!inside(c->Width(), mw) || !inside(c->Height(), mh)) {
				returnToCandidates(c);
			}
			c = next;
		}
	}
	const int e = MedianGap(group);
	KeepRegularlySpaced(group, std::min(e - 2, e / 2), std::max(e + 2, 3 * e / 2));
	const int r = MedianGap(group);
	KeepRegularlySpaced(group, std::min(r - 2, 3 * r / 4), std::max(r + 2, 5 * r / 4));
	return r;
}

int CDottedLineFinder::MedianGap(const CImageObject* group)
{
	histogram.Clear();
	int count = 0;
	for (const CImageObject* a = group->GetFirstChild(); a != nullptr; a = a->GetNextSibling()) {
		const CImageObject* b = a->GetNextSibling();
		if (b == nullptr || !overlapsHorizontally(a, b) || overlapsVertically(a, b)) {
			continue;
		}
		const int gap = b->top - a->bottom;
		if (gap < params->TextHeight) {
			addClamped(histogram, gap, 1);
			count++;
		}
	}
	return count == 0 ? histogram.Last() - 1 : HistogramMedian(histogram, count);
}

void CDottedLineFinder::KeepRegularlySpaced(CImageObject* group, int lo, int hi)
{
	auto spaced = [lo, hi](const CImageObject* upper, const CImageObject* lower) {
		const int gap = lower->top - upper->bottom;
		return overlapsHorizontally(upper, lower) && lo <= gap && gap <= hi;
	};
	CImageObject* c = group->GetFirstChild();
	while (c != nullptr) {
		CImageObject* next = c->GetNextSibling();
		const CImageObject* predecessor = c->GetPreviousSibling();
		const bool keep = (predecessor != nullptr && spaced(predecessor, c)) || (next != nullptr && spaced(c, next));
		if (!keep) {
			returnToCandidates(c);
		}
		c = next;
	}
}

void CDottedLineFinder::MakeLines(CImageObject* group, int gap)
{
	const int dot = group->SumChildrenHeights(AllKinds) / std::max(group->CountChildren(AllKinds), 1);
	// Chains of dots that overlap horizontally.
	CImageObject* current = group->GetFirstChild();
	CImageObject* chain = nullptr;
	while (current != nullptr) {
		CImageObject* next = (chain != nullptr ? chain : current)->GetNextSibling();
		if (next == nullptr) {
			break;
		}
		if (!overlapsHorizontally(current, next)) {
			current = next;
			chain = nullptr;
			continue;
		}
		if (chain == nullptr) {
			chain = new CImageObject(current->Rect());
			group->InsertChildBefore(current, chain);
			chain->AddCounters(*current);
			current->Detach();
			chain->AddChildLast(current);
		}
		next->Detach();
		chain->AddChildLast(next);
		chain->Rect() |= next->Rect();
		chain->AddCounters(*next);
	}

	CImageObject* q = group->GetFirstChild();
	while (q != nullptr) {
		CImageObject* following = q->GetNextSibling();
		const int n = q->CountChildren(AllKinds);
		if (n == 0) {
			q = following;
			continue;
		}
		const int h = q->Height();
		const int w = q->Width();
		const int dotsHeight = q->SumChildrenHeights(AllKinds);
		const bool regular = h >= params->MinChainLength && n > 4 && 8 * w < h &&
							 n > (3 * h / std::max(gap + dot, 1)) / 4 && IsRegularChain(q);
		const bool fewGaps = static_cast<long long>(h) < static_cast<long long>(n) * params->TextHeight + dotsHeight;
		if ((regular || n > 10) && fewGaps) {
			q->Detach();
			q->KindFlags = IOF_SeparatorMark | (transposed ? IOF_HorzSeparator : IOF_VertSeparator) |
						   (q->KindFlags & IOF_Persistent);
			lines.AddChildLast(q);
		} else {
			while (CImageObject* dotObject = q->GetFirstChild()) {
				dotObject->Detach();
				group->InsertChildBefore(q, dotObject);
			}
			delete q;
		}
		q = following;
	}
}

bool CDottedLineFinder::IsRegularChain(const CImageObject* chain) const
{
	long long n = 0;
	long long s1 = 0;
	long long s2 = 0;
	for (const CImageObject* dot = chain->GetFirstChild(); dot != nullptr; dot = dot->GetNextSibling()) {
		const long long d = static_cast<long long>(dot->RunCount) + dot->TopEdgePixelCount;
		n++;
		s1 += d;
		s2 += d * d;
	}
	const long long m = n * s2 - s1 * s1;
	const long long w = chain->Width();
	const long long h = chain->Height();
	// The variance of the dot complexity is at most MaxSpread and at most a
	// twentieth of its squared mean.
	return s1 * s1 >= 20 * m && m * params->MaxSpread.Denominator() <= params->MaxSpread.Numerator() * n * n &&
		   7 * n * std::min(w, h) >= std::max(w, h);
}

void CDottedLineFinder::CheckDashedBands()
{
	CLineList pending;
	for (CImageObject* line = lines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		if ((line->KindFlags & IOF_VertSeparator) != 0) {
			pending.Add(line);
		}
	}
	ZObj::CArray<TBand*> bands;
	while (pending.Size() > 0) {
		TBand* band = new TBand();
		band->Lines.Add(pending[0]);
		band->Top = pending[0]->top;
		band->Bottom = pending[0]->bottom;
		pending.DeleteAt(0);
		for (int i = 0; i < pending.Size();) {
			const CImageObject* line = pending[i];
			if (line->top >= band->Bottom) {
				break;
			}
			const int overlap = std::min(line->bottom, band->Bottom) - std::max(line->top, band->Top);
			if (3 * overlap >= 2 * std::min(line->Height(), band->Bottom - band->Top)) {
				band->Lines.Add(pending[i]);
				band->Top = std::min(band->Top, line->top);
				band->Bottom = std::max(band->Bottom, line->bottom);
				pending.DeleteAt(i);
			} else {
				i++;
			}
		}
		bands.Add(band);
	}

	CLineList removed;
	for (int b = bands.Size() - 1; b >= 0; b--) {
		TBand* band = bands[b];
		bool allDashed = true;
		for (int i = 0; i < band->Lines.Size(); i++) {
			allDashed = allDashed && isDashedLine(band->Lines[i]);
		}
		if (allDashed) {
			continue;
		}
		for (int i = 0; i < band->Lines.Size(); i++) {
			if (isDashedLine(band->Lines[i])) {
				removed.Add(band->Lines[i]);
			}
		}
		delete band;
		bands.DeleteAt(b);
	}
	for (int b = 0; b < bands.Size(); b++) {
		MeasureBand(*bands[b]);
		MarkOddLines(*bands[b], removed);
		delete bands[b];
	}
	for (int i = 0; i < removed.Size(); i++) {
		dissolveLine(removed[i]);
	}
}

void CDottedLineFinder::MeasureBand(TBand& band) const
{
	int maxHeight = 0;
	int maxGap = 0;
	for (int i = 0; i < band.Lines.Size(); i++) {
		for (const CImageObject* dash = band.Lines[i]->GetFirstChild(); dash != nullptr;
			 dash = dash->GetNextSibling()) {
			maxHeight = std::max(maxHeight, dash->Height());
			if (const CImageObject* next = dash->GetNextSibling()) {
				maxGap = std::max(maxGap, dashGap(dash, next));
			}
		}
	}
	CDAHistogram lengths = histogramUpTo(maxHeight + 1);
	CDAHistogram gaps = histogramUpTo(maxGap + 1);
	for (int i = 0; i < band.Lines.Size(); i++) {
		for (const CImageObject* dash = band.Lines[i]->GetFirstChild(); dash != nullptr;
			 dash = dash->GetNextSibling()) {
			addClamped(lengths, dash->Height(), 1);
			if (const CImageObject* next = dash->GetNextSibling()) {
				addClamped(gaps, dashGap(dash, next), 1);
			}
		}
	}
	int lo = 0;
	int hi = 0;
	const ZObj::rational share(12, 16);
	if (FindTopCluster(lengths, share, 1, lo, hi)) {
		const int total = countIn(lengths, lengths.First(), lengths.Last());
		const int outside = total - countIn(lengths, lo, hi);
		// The dashes outside the cluster are mostly shorter ones.
		if (16 * countIn(lengths, lengths.First(), lo - 1) >= 15 * outside) {
			band.DashLength = lengths.CenterOfMass(lo, hi);
		}
	}
	if (FindBottomCluster(gaps, share, 1, lo, hi)) {
		const int total = countIn(gaps, gaps.First(), gaps.Last());
		const int outside = total - countIn(gaps, lo, hi);
		if (16 * countIn(gaps, hi + 1, gaps.Last()) >= 15 * outside) {
			band.Gap = gaps.CenterOfMass(lo, hi);
		}
	}
}

void CDottedLineFinder::MarkOddLines(const TBand& band, CLineList& removed) const
{
	const int lengthBound = band.DashLength == -1 ? 0 : 4 * band.DashLength / 5;
	const int gapBound = band.Gap == -1 ? -1 : 5 * band.Gap / 4;
	const ZObj::rational share(3, 4);
	for (int i = 0; i < band.Lines.Size(); i++) {
		const CImageObject* line = band.Lines[i];
		int maxHeight = 0;
		int maxGap = 0;
		for (const CImageObject* dash = line->GetFirstChild(); dash != nullptr; dash = dash->GetNextSibling()) {
			maxHeight = std::max(maxHeight, dash->Height());
			if (const CImageObject* next = dash->GetNextSibling()) {
				maxGap = std::max(maxGap, dashGap(dash, next));
			}
		}
		CDAHistogram heights = histogramUpTo(maxHeight + 1);
		CDAHistogram gaps = histogramUpTo(maxGap + 1);
		for (const CImageObject* dash = line->GetFirstChild(); dash != nullptr; dash = dash->GetNextSibling()) {
			addClamped(heights, dash->Height(), 1);
			if (const CImageObject* next = dash->GetNextSibling()) {
				addClamped(gaps, dashGap(dash, next), 1);
			}
		}
		int hLo = 0;
		int hHi = 0;
		int gLo = 0;
		int gHi = 0;
		if (FindTopCluster(heights, share, 2, hLo, hHi) && FindBottomCluster(gaps, share, 2, gLo, gHi) &&
			heights.CenterOfMass(hLo, hHi) <= lengthBound && gaps.CenterOfMass(gLo, gHi) >= gapBound) {
			removed.Add(band.Lines[i]);
		}
	}
}

void CDottedLineFinder::ValidateLines()
{
	CImageObject* s = lines.GetFirstChild();
	while (s != nullptr) {
		CImageObject* next = s->GetNextSibling();
		// Text cover: words lying across the line, shrunk to their core.
		long long cover = 0;
		for (const CImageObject* letter = letters->GetFirstChild(); letter != nullptr && letter->top <= s->bottom;
			 letter = letter->GetNextSibling()) {
			if (letter->bottom < s->top || (letter->KindFlags & (IOF_Word | IOF_VertWord | IOF_Paragraph)) == 0) {
				continue;
			}
			const int h = letter->Height();
			CRect core(letter->left - h / 2, letter->top + h / 4, letter->right + h / 2, letter->bottom - h / 4);
			core.right = std::max(core.right, core.left);
			core.bottom = std::max(core.bottom, core.top);
			CRect common;
			if (common.IntersectRect(core, s->Rect())) {
				cover += std::max(common.Width(), common.Height());
			}
		}
		const long long length = std::max(s->Width(), s->Height());
		bool reject = cover * params->MaxTextOverlap.Denominator() > length * params->MaxTextOverlap.Numerator();
		// Dot quality.
		long long n = 0;
		long long heights = 0;
		long long widths = 0;
		long long holes = 0;
		for (const CImageObject* dot = s->GetFirstChild(); dot != nullptr; dot = dot->GetNextSibling()) {
			n++;
			heights += dot->Height();
			widths += dot->Width();
			holes += dot->HoleCount;
		}
		const long long runs = s->RunCount;
		const long long topEdges = s->TopEdgePixelCount;
		reject = reject || 2 * n < holes || 7 * heights < 4 * runs || 7 * widths < 4 * topEdges ||
				 (13 * heights < 10 * runs && 10 * topEdges >= 13 * widths);
		if (reject) {
			dissolveLine(s);
		}
		s = next;
	}
}

void CDottedLineFinder::dissolveLine(CImageObject* line)
{
	while (CImageObject* dot = line->GetFirstChild()) {
		returnToCandidates(dot);
	}
	delete line;
}

void CDottedLineFinder::returnToCandidates(CImageObject* child)
{
	child->Detach();
	candidates.AddChildLast(child);
}

} // namespace DAEmbed_PAVO4

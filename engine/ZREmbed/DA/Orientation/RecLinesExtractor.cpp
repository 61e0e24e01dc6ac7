#include "RecLinesExtractor.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;

namespace {

// Object flags read by the rules.
const uint32_t MarkOrSeparatorFlags = 0x2400;
const uint32_t TextKindFlags = 0x1200;
const uint32_t PunctuationFlags = 0x8080;
const uint32_t WholeInLineFlag = 0x8000;
const uint32_t WholeInLineException = 0x80;

// A profile minimum over an empty range.
const int NoRunMinimum = 0x7FFF;
const int NoPixelMinimum = 0x7FFFFFFF;

// x / y rounded half away from zero (y > 0).
long long RoundedQuotient(long long x, long long y)
{
	return x > 0 ? (x + y / 2) / y : (x - y / 2) / y;
}

// x * percent / 100, rounded half away from zero.
int Percent(int x, int percent)
{
	return static_cast<int>(RoundedQuotient(static_cast<long long>(x) * percent, 100));
}

int OverlapRows(const CRect& rect, int from, int to)
{
	return std::max(0, std::min<int>(to, rect.bottom) - std::max<int>(from, rect.top));
}

} // namespace

CRecLinesExtractor::CRecLinesExtractor(const CRleRowsView& page, int resolution, int scale, bool oneLine,
									   const PAVO4::CRectRegion& blockRegion, const CRecLinesSettings& settings)
	: page(page), oneLine(oneLine), resolution(resolution), settings(settings), region(blockRegion),
	  minLineHeight(resolution / 30), pageHeight(page.Height())
{
	ZOBJ_ASSERT(scale >= 1);
	if (scale > 1) {
		region.ScaleDown(scale);
	}
	box = region.IsEmpty() ? CRect() : region.GetBoundingRect();
	grownRegion = region;
	grownRegion.Inflate(1, 1);
	grownBox = grownRegion.IsEmpty() ? CRect() : grownRegion.GetBoundingRect();
	runProfile.SetSize(pageHeight);
	pixelProfile.SetSize(pageHeight);
	for (int r = 0; r < pageHeight; r++) {
		runProfile[r] = 0;
		pixelProfile[r] = 0;
	}
}

void CRecLinesExtractor::OfferLetter(const CRecLineObject& object)
{
	const CRect& rect = object.Rect;
	if ((object.Flags & RecLineTextPartFlags) != 0) {
		// Text is judged by its middle rows, so that accents and descenders reaching into a neighbouring
		// block do not pull the letter in.
		const int d = (rect.top - rect.bottom + 1) / 2;
		const CRect middle(rect.left, rect.top - d, std::max(rect.right, rect.left),
						   std::max(rect.bottom + d, rect.top - d));
		CRect common;
		if (common.IntersectRect(middle, box) && region.IntersectsRect(middle)) {
			collected.Add(object);
		}
		return;
	}
	if (!grownBox.Contains(rect) || rect.IsEmpty() || !(grownRegion.GetBoundingRectWithin(rect) == rect)) {
		return;
	}
	const int w = rect.right - rect.left - 1;
	const int h = rect.bottom - rect.top - 1;
	CRect shrunk(rect.left + w / 8, rect.top + h / 8, 0, 0);
	shrunk.right = std::max(rect.right - w / 8, shrunk.left);
	shrunk.bottom = std::max(rect.bottom - h / 8, shrunk.top);
	if (grownRegion.ContainsRect(shrunk)) {
		collected.Add(object);
	}
}

void CRecLinesExtractor::AddNonTextObject(const CRecLineObject& object, bool afterCollected)
{
	ZOBJ_ASSERT((object.Flags & RecLineRunsOutsideLine) == 0);
	(afterCollected ? nonTextAfter : nonText).Add(object);
}

void CRecLinesExtractor::Extract()
{
	if (region.IsEmpty() || box.right - box.left <= 1 || region.LastBottom() - region.FirstTop() <= 1) {
		return;
	}
	buildProfiles();
	cutCandidates();
	attachObjects();
	mergeAndFilter();
	limitSegments();
	removeThinLines();
	mergeIntoOne();
	if (!settings.ThirdFlag) {
		makeMarks();
	}
	removeWeakLines();
	computeRects();
}

void CRecLinesExtractor::buildProfiles()
{
	// Runs and pixels of every row inside the block's rectangle of that row.
	const int first = std::max(region.FirstTop(), 0);
	const int last = std::min(region.LastBottom(), pageHeight);
	int current = 0;
	for (int r = region.FirstTop(); r < region.LastBottom(); r++) {
		if (r >= region[current].bottom && current + 1 < region.Size()) {
			current++;
		}
		const CRect& rect = region[current];
		if (r < first || r >= last || rect.left >= rect.right) {
			continue;
		}
		int runs = 0;
		int pixels = 0;
		PAVO4::RleLinesCountInColumns(page.Row(r), 1, rect.left, rect.right, runs, pixels);
		runProfile[r] = runs;
		pixelProfile[r] = pixels;
	}

	// Take off the share of objects that are not line text.
	ZObj::CArray<const CRecLineObject*> gathered;
	for (const CRecLineObject& object : nonText) {
		gathered.Add(&object);
	}
	for (const CRecLineObject& object : collected) {
		if ((object.Flags & RecLineTextPartFlags) == 0) {
			ZOBJ_ASSERT((object.Flags & RecLineRunsOutsideLine) == 0);
			gathered.Add(&object);
		}
	}
	for (const CRecLineObject& object : nonTextAfter) {
		gathered.Add(&object);
	}
	for (int k = 0; k < region.Size(); k++) {
		for (const CRecLineObject* object : gathered) {
			CRect common;
			if (!common.IntersectRect(region[k], object->Rect)) {
				continue;
			}
			const long long area = static_cast<long long>(object->Rect.right - object->Rect.left) *
								   (object->Rect.bottom - object->Rect.top);
			const long long width = common.right - common.left;
			const int runs = static_cast<int>(RoundedQuotient(object->Runs * width, area));
			const int pixels = static_cast<int>(RoundedQuotient(object->Pixels * width, area));
			for (int r = std::max<int>(common.top, 0); r < std::min<int>(common.bottom, pageHeight); r++) {
				runProfile[r] = std::max(0, runProfile[r] - runs);
				pixelProfile[r] = std::max(0, pixelProfile[r] - pixels);
			}
		}
	}

	// Running median of three, in place.
	if (pageHeight >= 2) {
		int previous = std::min(runProfile[0], runProfile[1]);
		runProfile[0] = previous;
		for (int r = 1; r < pageHeight - 1; r++) {
			const int a = previous, b = runProfile[r], c = runProfile[r + 1];
			previous = std::max(std::min(a, b), std::min(std::max(a, b), c));
			runProfile[r] = previous;
		}
		runProfile[pageHeight - 1] = std::min(runProfile[pageHeight - 1], runProfile[pageHeight - 2]);
	}

	// Rows outside the block's rectangles have no runs.
	int from = 0;
	for (int k = 0; k <= region.Size(); k++) {
		const int to = k < region.Size() ? region[k].top : pageHeight;
		for (int r = std::max(from, 0); r < std::min(to, pageHeight); r++) {
			runProfile[r] = 0;
		}
		if (k < region.Size()) {
			from = std::max(from, region[k].bottom);
		}
	}
}

void CRecLinesExtractor::bounds(int peakRow, int peak, int lo, int hi, int& start, int& end) const
{
	const int lower = std::max(1, std::min(peak / 4, (peak - 3) / 2));
	const int trim = peak * 40 / 100;
	const int upper = std::max(0, std::min((peak - 3) / 2, trim));
	const auto p = [this](int row) { return row >= 0 && row < pageHeight ? runProfile[row] : 0; };
	end = peakRow + 1;
	while (end < hi && p(end) >= lower) {
		end++;
	}
	while (end > lo + 1 && p(end - 1) < trim) {
		end--;
	}
	start = peakRow;
	while (start > lo && p(start - 1) > upper) {
		start--;
	}
}

void CRecLinesExtractor::cutCandidates()
{
	for (int s = 0; s < pageHeight;) {
		int peak = 0;
		int peakRow = s;
		int cut = 0;
		int end = pageHeight;
		for (int r = s; r < pageHeight; r++) {
			const int value = runProfile[r];
			if (value > peak) {
				peak = value;
				peakRow = r;
				cut = value * 80 / 100;
			} else if (peak != 0 && value <= cut && (r == pageHeight - 1 || value < runProfile[r + 1])) {
				end = r;
				break;
			}
		}
		if (peak != 0) {
			CRecLineDescription* line = new CRecLineDescription();
			line->SegmentStart = s;
			line->SegmentEnd = end;
			line->Peak = peak;
			line->PeakRow = peakRow;
			bounds(peakRow, peak, s, end, line->Start, line->End);
			for (int r = line->Start; r < line->End; r++) {
				line->RunTotal += runProfile[r];
			}
			lines.AddLast(line);
		}
		s = end;
	}
}

void CRecLinesExtractor::attachObjects()
{
	for (CRecLineDescription* line : lines) {
		line->Objects.DeleteAll();
	}
	for (const CRecLineObject& object : collected) {
		CRecLineDescription* line = lines.First();
		while (line != nullptr && line->End < object.Rect.top) {
			line = line->Next();
		}
		for (; line != nullptr && line->Start <= object.Rect.bottom; line = line->Next()) {
			line->Objects.Add(&object);
		}
	}
	for (CRecLineDescription* line : lines) {
		std::stable_sort(line->Objects.begin(), line->Objects.end(),
						 [](const CRecLineObject* a, const CRecLineObject* b) { return a->Rect.left < b->Rect.left; });
	}
}

void CRecLinesExtractor::merge(CRecLineDescription* p, CRecLineDescription* n, bool flag)
{
	p->Start = std::min(p->Start, n->Start);
	p->End = std::max(p->End, n->End);
	p->SegmentStart = std::min(p->SegmentStart, n->SegmentStart);
	p->SegmentEnd = std::max(p->SegmentEnd, n->SegmentEnd);
	if (n->Peak > p->Peak) {
		p->Peak = n->Peak;
		p->PeakRow = n->PeakRow;
	}
	p->RunTotal += n->RunTotal;
	if (flag || p->Frozen) {
		p->Frozen = true;
	} else {
		p->Frozen = n->Frozen;
		if (!p->Frozen) {
			int start = 0;
			int end = 0;
			bounds(p->PeakRow, p->Peak, p->Start, p->End, start, end);
			if (p->Peak >= 10 && 5 * (end - start) < p->End - p->Start) {
				// The profile's core is a small part of the merged rows: keep what the merge gave.
				p->Frozen = true;
			} else {
				p->Start = start;
				p->End = end;
			}
		}
	}
	p->Objects.DeleteAll();
	delete n;
}

int CRecLinesExtractor::minRun(int from, int to) const
{
	int value = NoRunMinimum;
	for (int r = std::max(from, 0); r < std::min(to, pageHeight); r++) {
		value = std::min(value, runProfile[r]);
	}
	return value;
}

int CRecLinesExtractor::maxPixels(int from, int to) const
{
	int value = 0;
	for (int r = std::max(from, 0); r < std::min(to, pageHeight); r++) {
		value = std::max(value, pixelProfile[r]);
	}
	return value;
}

int CRecLinesExtractor::minPixels(int from, int to) const
{
	int value = NoPixelMinimum;
	for (int r = std::max(from, 0); r < std::min(to, pageHeight); r++) {
		value = std::min(value, pixelProfile[r]);
	}
	return value;
}

bool CRecLinesExtractor::profileAllows(const CRecLineDescription& p, const CRecLineDescription& n) const
{
	const long long smaller = std::min(p.Peak, n.Peak);
	if (80 * smaller / 100 <= minRun(p.PeakRow, n.PeakRow)) {
		return true;
	}
	const long long bp = maxPixels(p.Start, p.End);
	const long long bn = maxPixels(n.Start, n.End);
	const long long gap = p.End > n.Start ? NoPixelMinimum : minPixels(p.End, n.Start + 1);
	return !(gap <= 3 * std::min(bp, bn) / 4);
}

bool CRecLinesExtractor::isSatellite(const CRecLineDescription& p, const CRecLineDescription& n) const
{
	const int hn = n.End - n.Start;
	const int gap = n.Start - p.End;
	if (gap > hn / 2 || n.Start - p.Start > hn || 2LL * p.Peak >= n.Peak || 5LL * p.RunTotal >= n.RunTotal) {
		return false;
	}
	const int k = gap > hn / 10 ? 5 : 9;
	for (const CRecLineObject* object : p.Objects) {
		const CRect& rect = object->Rect;
		const int middle = (rect.top + rect.bottom) / 2;
		const int height = rect.bottom - rect.top;
		if (middle < p.Start || middle > p.End || 2 * height < p.End - p.Start) {
			continue;
		}
		if ((object->Flags & MarkOrSeparatorFlags) != 0) {
			return false;
		}
		if ((object->Flags & TextKindFlags) != 0 && 2LL * object->Runs > static_cast<long long>(k) * height) {
			return false;
		}
	}
	return true;
}

int CRecLinesExtractor::sharedObjectsScore(const CRecLineDescription& p, const CRecLineDescription& n) const
{
	const int tallest = std::max(p.Height(), n.Height());
	const uint32_t mask = 10LL * tallest <= resolution ? TextKindFlags : RecLineTextPartFlags;
	const auto share = [](const CRecLineObject& object, int from, int to) -> long long {
		const CRect& rect = object.Rect;
		if ((object.Flags & WholeInLineFlag) != 0 && (object.Flags & WholeInLineException) == 0 && rect.top >= from &&
			rect.bottom <= to) {
			return 0;
		}
		const int rows = OverlapRows(rect, from, to);
		if (rows == 0) {
			return 0;
		}
		return RoundedQuotient(static_cast<long long>(rows) * object.Runs, std::max(1, rect.bottom - rect.top));
	};
	long long inP = 0;
	long long shared = 0;
	for (const CRecLineObject* object : p.Objects) {
		const long long own = share(*object, p.Start, p.End);
		inP += own;
		if ((object->Flags & mask) != 0 && object->Rect.bottom > n.Start) {
			shared += std::min(own, share(*object, n.Start, n.End));
		}
	}
	long long inN = 0;
	for (const CRecLineObject* object : n.Objects) {
		inN += share(*object, n.Start, n.End);
	}
	return static_cast<int>(shared * 100 / std::max(1LL, std::min(inP, inN)));
}

bool CRecLinesExtractor::touchingPass()
{
	bool merged = false;
	CRecLineDescription* p = lines.First();
	while (p != nullptr && p->Next() != nullptr) {
		CRecLineDescription* n = p->Next();
		if (p->End >= n->Start && profileAllows(*p, *n)) {
			merge(p, n, false);
			merged = true;
		} else {
			p = n;
		}
	}
	if (merged) {
		attachObjects();
	}
	return merged;
}

bool CRecLinesExtractor::closePass()
{
	bool merged = false;
	CRecLineDescription* p = lines.First();
	while (p != nullptr && p->Next() != nullptr) {
		CRecLineDescription* n = p->Next();
		const int gap = n->Start - p->End;
		if ((gap <= std::max(p->Height(), n->Height()) / 10 && profileAllows(*p, *n)) || isSatellite(*p, *n)) {
			merge(p, n, false);
			merged = true;
			p = p->Next();
		} else {
			p = n;
		}
	}
	if (merged) {
		attachObjects();
	}
	return merged;
}

bool CRecLinesExtractor::sharedObjectsPass()
{
	bool merged = false;
	CRecLineDescription* p = lines.First();
	while (p != nullptr && p->Next() != nullptr) {
		CRecLineDescription* n = p->Next();
		if (sharedObjectsScore(*p, *n) > 50) {
			const long long smaller = std::min(p->Peak, n->Peak);
			if (!settings.FirstFlag && minRun(p->PeakRow, n->PeakRow) < smaller * 40 / 100) {
				p = n;
				continue;
			}
			merge(p, n, settings.FirstFlag);
			merged = true;
			p = p->Next();
		} else {
			p = n;
		}
	}
	if (merged) {
		attachObjects();
	}
	return merged;
}

bool CRecLinesExtractor::isWeak(const CRecLineDescription& line) const
{
	if (line.Objects.IsEmpty()) {
		return false;
	}
	const int h = line.Height();
	long long all = 0, textPart = 0, textKind = 0, punctuation = 0;
	bool longRun = false;
	for (const CRecLineObject* object : line.Objects) {
		const CRect& rect = object->Rect;
		bool marked = false;
		for (const CMark& mark : marks) {
			marked = marked || mark.Rect == rect;
		}
		if (marked) {
			continue;
		}
		const int height = rect.bottom - rect.top;
		const long long averageRun = object->Runs == 0 ? 0 : RoundedQuotient(object->Pixels, object->Runs);
		if (h < 2 * height && averageRun > 2LL * h) {
			longRun = true;
			continue;
		}
		const int rows = OverlapRows(rect, line.Start, line.End);
		if (rows == 0 || height <= 0) {
			continue;
		}
		const long long c = static_cast<long long>(rows) * object->Pixels / height;
		all += c;
		textPart += (object->Flags & RecLineTextPartFlags) != 0 ? c : 0;
		textKind += (object->Flags & TextKindFlags) != 0 ? c : 0;
		punctuation += (object->Flags & PunctuationFlags) != 0 ? c : 0;
	}
	if (all == 0) {
		return longRun || line.Peak < 2;
	}
	const CRecLineDescription* previous = line.Previous();
	const CRecLineDescription* next = line.Next();
	const bool similar = (previous != nullptr && std::abs(previous->Height() - h) < h / 5) ||
						 (next != nullptr && std::abs(next->Height() - h) < h / 5);
	if (textPart >= 2 * all / 5) {
		return false;
	}
	if (textKind < all / 5) {
		return !similar || punctuation <= 4 * all / 5;
	}
	return similar && punctuation <= 4 * all / 5;
}

void CRecLinesExtractor::removeWeakLines()
{
	int index = 0;
	CRecLineDescription* line = lines.First();
	while (line != nullptr) {
		CRecLineDescription* next = line->Next();
		if (isWeak(*line)) {
			for (int k = marks.Size() - 1; k >= 0; k--) {
				if (marks[k].Line == index) {
					marks.DeleteAt(k);
				} else if (marks[k].Line > index) {
					marks[k].Line--;
				}
			}
			delete line;
		} else {
			index++;
		}
		line = next;
	}
}

void CRecLinesExtractor::removeThinLines()
{
	const int shortest = resolution / 40;
	CRecLineDescription* line = lines.First();
	while (line != nullptr) {
		CRecLineDescription* next = line->Next();
		if (line->Height() < minLineHeight && !(line->Peak >= 10 && line->Height() >= shortest)) {
			delete line;
		}
		line = next;
	}
}

bool CRecLinesExtractor::matchesReference(const CRecLineDescription& p, const CRecLineDescription& n,
										  const CRecLineDescription* reference) const
{
	if (reference == nullptr) {
		return false;
	}
	const long long hq = reference->Height();
	const int top = std::min(p.Start, n.Start);
	const int bottom = std::max(p.End, n.End);
	if (2 * hq < 3 * std::llabs(static_cast<long long>(bottom) - top - hq)) {
		return false;
	}
	const bool nPeak = n.Peak > p.Peak;
	int a = 0;
	int b = 0;
	bounds(nPeak ? n.PeakRow : p.PeakRow, nPeak ? n.Peak : p.Peak, top, bottom, a, b);
	return n.Start < b && a < p.End && 6 * std::llabs(static_cast<long long>(b) - a - hq) < hq;
}

void CRecLinesExtractor::referenceHeightPass()
{
	bool merged = false;
	bool lastPairMerged = false;
	CRecLineDescription* p = lines.First();
	while (p != nullptr && p->Next() != nullptr) {
		CRecLineDescription* n = p->Next();
		const long long smaller = std::min(p->Peak, n->Peak);
		if (n->Start - p->End > std::max(p->Height(), n->Height()) / 10 ||
			minRun(p->PeakRow, n->PeakRow) < smaller * 40 / 100) {
			p = n;
			continue;
		}
		bool match = false;
		if (n->Next() != nullptr) {
			match = matchesReference(*p, *n, n->Next()) || (!lastPairMerged && matchesReference(*p, *n, p->Previous()));
		} else {
			match = matchesReference(*p, *n, p->Previous());
		}
		lastPairMerged = match;
		if (match) {
			merge(p, n, false);
			merged = true;
			p = p->Next();
		} else {
			p = n;
		}
	}
	if (merged) {
		attachObjects();
	}
}

void CRecLinesExtractor::gapPass()
{
	long long sum = 0;
	long long count = 0;
	for (const CRecLineDescription* p = lines.First(); p != nullptr && p->Next() != nullptr; p = p->Next()) {
		const int gap = p->Next()->Start - p->End;
		if (gap > 0) {
			sum += gap;
			count++;
		}
	}
	if (count == 0 || sum / count == 0) {
		return;
	}
	const long long average = sum / count;
	bool merged = false;
	CRecLineDescription* p = lines.First();
	while (p != nullptr && p->Next() != nullptr) {
		CRecLineDescription* n = p->Next();
		const int gap = n->Start - p->End;
		const int low = std::min(p->Height(), n->Height());
		const int high = std::max(p->Height(), n->Height());
		if (gap > 0 && 2LL * gap < average && 3LL * low < 2LL * high) {
			merge(p, n, false);
			merged = true;
			p = p->Next();
		} else {
			p = n;
		}
	}
	if (merged) {
		attachObjects();
	}
}

void CRecLinesExtractor::mergeAndFilter()
{
	for (;;) {
		const bool touching = touchingPass();
		const bool close = closePass();
		const bool shared = sharedObjectsPass();
		if (!touching && !close && !shared) {
			break;
		}
	}
	removeWeakLines();
	removeThinLines();
	referenceHeightPass();
	gapPass();
}

void CRecLinesExtractor::limitSegments()
{
	for (CRecLineDescription* line = lines.First(); line != nullptr; line = line->Next()) {
		const int previousEnd = line->Previous() != nullptr ? line->Previous()->End : box.top;
		const int nextStart = line->Next() != nullptr ? line->Next()->Start : box.bottom;
		int lo = INT32_MAX;
		int hi = INT32_MIN;
		for (const CRecLineObject* object : line->Objects) {
			lo = std::min<int>(lo, object->Rect.top);
			hi = std::max<int>(hi, object->Rect.bottom);
		}
		if (line->Objects.IsEmpty() || lo >= line->SegmentEnd || hi <= line->SegmentStart) {
			lo = line->Start;
			hi = line->End;
		}
		int a = std::max(lo, previousEnd);
		int b = std::min(hi, nextStart);
		if (a >= b) {
			a = previousEnd;
			b = nextStart;
		}
		const int windowStart = std::max(line->SegmentStart, a);
		const int windowEnd = std::min(line->SegmentEnd, b);
		ZOBJ_ASSERT(windowStart < windowEnd);
		line->PeakRow = std::max(windowStart, std::min(line->PeakRow, windowEnd - 1));
		if (line->Frozen) {
			line->Start = std::max(windowStart, std::min(line->Start, windowEnd));
			line->End = std::max(windowStart, std::min(line->End, windowEnd));
		} else {
			bounds(line->PeakRow, line->Peak, windowStart, windowEnd, line->Start, line->End);
		}
		const int h = line->Height();
		line->SegmentStart =
			std::min(std::max(previousEnd, std::max(std::min(line->Start - Percent(h, 90), lo - 1), line->Start - h)),
					 std::max(line->Start - Percent(h, 40), box.top));
		line->SegmentEnd = std::max(
			std::min(nextStart, std::min(std::max(line->End + Percent(h, 75), hi + 1), line->End + Percent(h, 85))),
			std::min(line->End + Percent(h, 30), box.bottom));
	}
}

void CRecLinesExtractor::mergeIntoOne()
{
	CRecLineDescription* first = lines.First();
	if (!oneLine || first == nullptr || first->Next() == nullptr) {
		return;
	}
	while (first->Next() != nullptr) {
		merge(first, first->Next(), false);
	}
	attachObjects();
}

void CRecLinesExtractor::makeMarks()
{
	int index = 0;
	for (CRecLineDescription* line = lines.First(); line != nullptr; line = line->Next(), index++) {
		if (line->Objects.IsEmpty()) {
			continue;
		}
		const long long h = line->Height();
		// The leftmost large object whose part inside the block is wide enough and reaches the line's rows.
		const CRecLineObject* pick = nullptr;
		CRect pickBox;
		for (const CRecLineObject* object : line->Objects) {
			if (object->Pixels < h * h / 10 || (pick != nullptr && object->Rect.left >= pickBox.left)) {
				continue;
			}
			const CRect clipped = region.GetBoundingRectWithin(object->Rect);
			if (clipped.IsEmpty() || OverlapRows(clipped, line->Start, line->End) == 0 ||
				clipped.right - clipped.left <= h / 4) {
				continue;
			}
			if (pick == nullptr || clipped.left < pickBox.left) {
				pick = object;
				pickBox = clipped;
			}
		}
		if (pick == nullptr) {
			continue;
		}
		// A drop cap: from one to a hundred squares of the line's height, not flat, with text to its right
		// and reaching into the next line.
		const CRecLineDescription* next = line->Next();
		const CRecLineDescription* previous = line->Previous();
		const long long x0 = pickBox.left, y0 = pickBox.top, x1 = pickBox.right, y1 = pickBox.bottom;
		bool textToRight = false;
		for (const CRecLineObject* object : line->Objects) {
			textToRight = textToRight || object->Rect.right >= 2 * x1 - x0;
		}
		if (pick->Pixels < h * h || pick->Pixels > 100 * h * h || 2 * (y1 - y0) < x1 - x0 || !textToRight ||
			next == nullptr) {
			continue;
		}
		const long long f = next->SegmentEnd >= y1 ? line->End - h / 2 : line->End;
		if (!(y0 < f) || !(next->Start + (next->End - next->Start) / 2 < y1) ||
			(previous != nullptr && previous->End > y0)) {
			continue;
		}
		CRect rect = pick->Rect;
		if (rect.bottom >= line->Start + h / 2) {
			int limit = rect.right;
			for (const CRecLineDescription* walk = line;
				 walk != nullptr && rect.bottom >= walk->Start + walk->Height() / 2; walk = walk->Next()) {
				for (const CRecLineObject* object : walk->Objects) {
					if (object->Rect.left > rect.left && object->Rect.left < limit && object->Rect.right > rect.right &&
						object->Rect.bottom >= line->Start + h / 3) {
						limit = object->Rect.left;
					}
				}
			}
			if (limit - rect.left > (rect.right - rect.left) / 2) {
				rect.right = limit;
			}
		}
		for (const CRecLineObject* object : line->Objects) {
			if (object->Rect.left > rect.left && object->Rect.right < rect.right && object->Rect.top < rect.top) {
				rect.top = object->Rect.top;
			}
		}
		if (!rect.IsEmpty() && rect.right - rect.left >= std::max<long long>(2, h / 3)) {
			marks.Add(CMark{rect, index});
		}
	}
}

void CRecLinesExtractor::computeRects()
{
	for (CRecLineDescription* line = lines.First(); line != nullptr; line = line->Next()) {
		ZObj::CArray<const CRecLineObject*> inside;
		CRect rect;
		for (const CRecLineObject* object : line->Objects) {
			if (object->Rect.bottom > line->SegmentEnd || object->Rect.top < line->SegmentStart) {
				continue;
			}
			inside.Add(object);
			if ((object->Flags & RecLineTextPartFlags) != 0) {
				rect.UnionRect(rect, object->Rect);
			}
		}
		if (rect.IsEmpty()) {
			continue;
		}
		// Punctuation just left and right of the text.
		const auto isPunctuation = [](const CRecLineObject& object) {
			return (object.Flags & PunctuationFlags) != 0 && (object.Flags & RecLineTextPartFlags) == 0;
		};
		for (int k = inside.Size() - 1; k >= 0; k--) {
			const CRecLineObject& object = *inside[k];
			if (object.Rect.left <= rect.left && isPunctuation(object) &&
				rect.left - object.Rect.right < rect.Height()) {
				rect.UnionRect(rect, object.Rect);
			}
		}
		for (int k = 0; k < inside.Size(); k++) {
			const CRecLineObject& object = *inside[k];
			if (object.Rect.right < rect.right) {
				continue;
			}
			if (isPunctuation(object) && rect.right - object.Rect.left < rect.Height()) {
				rect.UnionRect(rect, object.Rect);
			}
		}
		const int h = line->Height();
		const int margin = settings.FirstFlag ? h / 10 : h / 5;
		if (rect.top >= line->Start - margin) {
			rect.top = std::max(line->Start - margin, line->SegmentStart);
		}
		if (rect.bottom <= line->End + margin) {
			rect.bottom = std::min(line->End + margin, line->SegmentEnd);
		}
		rect.left -= h / 2;
		rect.right += h / 2;
		if (settings.FirstFlag) {
			rect.left = std::min(rect.left, region.GetInnerLeft(rect.top, rect.bottom));
			rect.right = std::max(rect.right, region.GetInnerRight(rect.top, rect.bottom));
		}
		line->Rect = rect;
	}
}

CRecLineObject RecLineObjectOf(const CImageObject& object)
{
	return CRecLineObject{object.Rect(), object.PixelCount, object.RunCount, object.KindFlags};
}

void FeedRecLinesExtractor(CRecLinesExtractor& extractor, const CImageObject* const containers[5])
{
	if (containers[1] != nullptr) {
		for (const CImageObject* letter = containers[1]->GetFirstChild(); letter != nullptr;
			 letter = letter->GetNextSibling()) {
			extractor.OfferLetter(RecLineObjectOf(*letter));
		}
	}
	for (const int index : {3, 4}) {
		if (containers[index] == nullptr) {
			continue;
		}
		for (const CImageObject* object = containers[index]->GetFirstChild(); object != nullptr;
			 object = object->GetNextSibling()) {
			extractor.AddNonTextObject(RecLineObjectOf(*object));
		}
	}
	if (containers[0] == nullptr) {
		return;
	}
	const auto gather = [&extractor](const CImageObject& object) {
		ZOBJ_ASSERT((object.KindFlags & RecLineContainerOnly) == 0);
		if ((object.KindFlags & RecLineRunsOutsideLine) == 0) {
			extractor.AddNonTextObject(RecLineObjectOf(object), true);
		}
	};
	for (const CImageObject* child = containers[0]->GetFirstChild(); child != nullptr;
		 child = child->GetNextSibling()) {
		if ((child->KindFlags & RecLineContainerOnly) != 0) {
			continue;
		}
		if (child->GetFirstChild() == nullptr) {
			gather(*child);
			continue;
		}
		for (const CImageObject* part = child->GetFirstChild(); part != nullptr; part = part->GetNextSibling()) {
			gather(*part);
		}
	}
}

CRecLinesSettings CurrentRecLinesSettings()
{
	const CDAParameters& parameters = CDAParameters::Current();
	return CRecLinesSettings{parameters.IsCjk, parameters.Flag20};
}

} // namespace DAEmbed_PAVO4

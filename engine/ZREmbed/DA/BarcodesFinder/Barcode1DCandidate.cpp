// Linear candidates and the builder that groups the candidates of one code.

#include "Barcode1DExtractor.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

int32_t HorizontalGap(const TRect16& a, const TRect16& b)
{
	return std::max(a.left - b.right, b.left - a.right);
}

// One candidate's rows lie inside the other's.
bool AreRowsNested(const TRect16& a, const TRect16& b)
{
	return (a.top >= b.top && a.bottom <= b.bottom) || (b.top >= a.top && b.bottom <= a.bottom);
}

ZObj::rational Abs(const ZObj::rational& value)
{
	return value < ZObj::rational(0) ? -value : value;
}

} // namespace

// ---- CBarcode

CBarcode::CBarcode(const CImageObject& object, int32_t edgeCount, int32_t edgeOffsetSum)
	: EdgeCount(edgeCount), EdgeOffsetSum(edgeOffsetSum)
{
	CopyCounters(object);
	if (object.GetFirstChild() != nullptr) {
		for (const CImageObject* child = object.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			const TRect16 bar = ObjectRect16(*child);
			Bars.Add(bar);
			if (!bar.IsEmpty()) {
				Rect = UniteRects16(Rect, bar);
			}
		}
	} else {
		Rect = ObjectRect16(object);
		Bars.Add(Rect);
	}
	if (Rect.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: Rect.IsEmpty()", 0);
	}
}

CBarcode::CBarcode(const CBarcode& other)
	: CRectangularArea(other), ZObj::CListNode<CBarcode>(), EdgeCount(other.EdgeCount),
	  EdgeOffsetSum(other.EdgeOffsetSum), typicalBarHeight(other.typicalBarHeight), maxBarGap(other.maxBarGap)
{
	Bars.AddArray(other.Bars);
}

void CBarcode::MergeFrom(const CBarcode& other)
{
	Rect = UniteRects16(Rect, other.Rect);
	AddCounters(other);
	EdgeCount += other.EdgeCount;
	EdgeOffsetSum += other.EdgeOffsetSum;
	Bars.AddArray(other.Bars);
	resetCaches();
}

void CBarcode::Transpose()
{
	TransposeArea();
	for (TRect16& bar : Bars) {
		bar.Transpose();
	}
	resetCaches();
}

ZObj::rational CBarcode::Slant() const
{
	return EdgeCount == 0 ? ZObj::rational(0) : ZObj::rational(EdgeOffsetSum, EdgeCount);
}

bool CBarcode::isTallThinBar(const TRect16& bar) const
{
	return 2 * bar.Height() > Height() && 5 * bar.Width() < bar.Height();
}

int32_t CBarcode::TypicalBarHeight()
{
	if (typicalBarHeight < 0) {
		std::vector<int32_t> heights;
		for (const TRect16& bar : Bars) {
			if (isTallThinBar(bar)) {
				heights.push_back(bar.Height());
			}
		}
		if (heights.empty()) {
			typicalBarHeight = Height();
		} else {
			std::sort(heights.begin(), heights.end());
			typicalBarHeight = heights[heights.size() / 2];
		}
	}
	return typicalBarHeight;
}

int32_t CBarcode::MaxBarGap()
{
	if (maxBarGap < 0) {
		std::vector<TRect16> tall;
		for (const TRect16& bar : Bars) {
			if (isTallThinBar(bar)) {
				tall.push_back(bar);
			}
		}
		std::sort(tall.begin(), tall.end(), [](const TRect16& a, const TRect16& b) { return a.left < b.left; });
		maxBarGap = 0;
		for (size_t i = 1; i < tall.size(); i++) {
			maxBarGap = std::max(maxBarGap, static_cast<int32_t>(tall[i].left - tall[i - 1].right));
		}
	}
	return maxBarGap;
}

int32_t CBarcode::LeftOfTallBars() const
{
	int32_t result = INT32_MAX;
	for (const TRect16& bar : Bars) {
		if (isTallThinBar(bar)) {
			result = std::min<int32_t>(result, bar.left);
		}
	}
	return result == INT32_MAX ? Rect.left : result;
}

int32_t CBarcode::RightOfTallBars() const
{
	int32_t result = INT32_MIN;
	for (const TRect16& bar : Bars) {
		if (isTallThinBar(bar)) {
			result = std::max<int32_t>(result, bar.right);
		}
	}
	return result == INT32_MIN ? Rect.right : result;
}

// ---- CBarcodeBuilder

CBarcodeBuilder::CBarcodeBuilder(bool lenient, int32_t resolution)
	: lenient(lenient), resolution(resolution), maxStackingGap(6 * resolution / 72)
{}

void CBarcodeBuilder::Prepare(CBarcodeList& list)
{
	SortList(list, [](const CBarcode& a, const CBarcode& b) {
		return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
	});
}

bool CBarcodeBuilder::IsInForwardRange(const CBarcode* current, const CBarcode* next)
{
	return next->Rect.top <= current->Rect.bottom + maxStackingGap;
}

bool CBarcodeBuilder::IsInBackwardRange(const CBarcode* current, const CBarcode* previous)
{
	return current->Rect.top <= previous->Rect.bottom + maxStackingGap;
}

bool CBarcodeBuilder::TryMerge(CBarcode*& current, CBarcode* other)
{
	CBarcode& x = *current;
	CBarcode& y = *other;
	const int32_t gap = HorizontalGap(x.Rect, y.Rect);
	int32_t allowed = resolution / 5;
	if (lenient) {
		allowed = std::max(allowed, std::min(std::min(x.Width(), y.Width()) * 3 / 4, resolution / 4));
	}
	if (gap > allowed) {
		return false;
	}
	if (!CanMerge(x, y)) {
		// Stacked pieces of the same bars.
		const bool sameColumns = std::abs(x.Rect.left - y.Rect.left) <= 2 && std::abs(x.Rect.right - y.Rect.right) <= 2;
		const bool touching = std::abs(x.Rect.top - y.Rect.bottom) <= maxStackingGap ||
							  std::abs(x.Rect.bottom - y.Rect.top) <= maxStackingGap;
		if (!sameColumns || !touching) {
			return false;
		}
	}
	x.MergeFrom(y);
	delete other;
	return true;
}

bool CBarcodeBuilder::CanMerge(CBarcode& x, CBarcode& y) const
{
	const int32_t w1 = x.Width(), h1 = x.Height(), w2 = y.Width(), h2 = y.Height();
	const int32_t minH = std::min(h1, h2);
	const int32_t maxH = std::max(h1, h2);
	// Gap gate: the gap against the bar height and the code's own pitch (one bar with its gap).
	const int32_t gap = HorizontalGap(x.Rect, y.Rect);
	const int64_t pitch = std::max(static_cast<int64_t>(h1) * w1 / std::max(x.RunCount, 1),
								   static_cast<int64_t>(h2) * w2 / std::max(y.RunCount, 1));
	const bool strictGate = 4 * gap < minH && gap < 12 * pitch;
	const bool lenientGate = lenient && 3 * gap < 2 * minH && gap < 16 * pitch;
	if (!strictGate && !lenientGate) {
		return false;
	}
	const int32_t dx = (x.Rect.left + x.Rect.right) / 2 - (y.Rect.left + y.Rect.right) / 2;
	const int32_t dy = (x.Rect.top + x.Rect.bottom) / 2 - (y.Rect.top + y.Rect.bottom) / 2;
	if (dx == 0) {
		return false;
	}
	auto typical = [](CBarcode& c) {
		return c.Bars.Size() >= 4 && 5 * c.Width() >= c.Height() ? c.TypicalBarHeight() : c.Height();
	};
	if (AreRowsNested(x.Rect, y.Rect) || std::abs(dx) >= 10 * std::abs(dy)) {
		// Side by side.
		for (const CBarcode* c : {&x, &y}) {
			if (!(2 * c->RunCount > 3 * c->TopEdgeCount && 2 * c->RunCount > 3 * c->Width())) {
				return false;
			}
		}
		if (lenient) {
			return maxH < 3 * minH;
		}
		const int32_t t1 = typical(x), t2 = typical(y);
		const int32_t tMin = std::min(t1, t2), tMax = std::max(t1, t2);
		if (4 * maxH < 5 * minH) {
			if (2 * tMax >= 3 * tMin) {
				return false;
			}
			if (3 * tMax < 4 * tMin) {
				return true;
			}
			return !AreSeparatedByWideGap(x, y);
		}
		if (x.Bars.Size() + y.Bars.Size() < 5) {
			return false;
		}
		return 10 * tMax < 11 * tMin;
	}
	// Diagonal neighbours: slanted bars continue along the line joining the centres.
	if (std::abs(dy) >= 5 * std::abs(dx)) {
		return false;
	}
	const ZObj::rational q(dy, dx);
	if (!(Abs(x.Slant() - q) < ZObj::rational(h1, w1) && Abs(y.Slant() - q) < ZObj::rational(h2, w2))) {
		return false;
	}
	if (lenient) {
		return true;
	}
	const ZObj::rational steep(1, 15);
	if (Abs(x.Slant()) >= steep || Abs(y.Slant()) >= steep) {
		return true;
	}
	if (3 * w1 < h1 && 3 * w2 < h1 && std::abs(dx) < 5 * std::abs(dy)) {
		return false;
	}
	const int32_t t1 = typical(x), t2 = typical(y);
	if (4 * std::max(t1, t2) >= 5 * std::min(t1, t2)) {
		return false;
	}
	return !AreSeparatedByWideGap(x, y);
}

bool CBarcodeBuilder::AreSeparatedByWideGap(CBarcode& x, CBarcode& y) const
{
	if (x.Rect.left < y.Rect.right && y.Rect.left < x.Rect.right) {
		return false;
	}
	CBarcode& q = x.Bars.Size() > y.Bars.Size() ? x : y;
	const CBarcode& z = &q == &x ? y : x;
	const int32_t widest = q.MaxBarGap();
	if (widest < HorizontalGap(x.Rect, y.Rect)) {
		return true;
	}
	// The gap to the outermost tall bar of the code with more bars.
	const int32_t gap =
		z.Rect.right <= q.Rect.left ? q.LeftOfTallBars() - z.Rect.right : z.Rect.left - q.RightOfTallBars();
	if (gap < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: gap < 0", 0);
	}
	return widest < gap;
}

} // namespace DAEmbed_PAVO4

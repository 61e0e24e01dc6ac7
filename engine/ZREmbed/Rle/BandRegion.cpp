#include "BandRegion.h"

#include <ZObj/IntervalLists.h>
#include <ZObj/Sort.h>

#include <algorithm>
#include <utility>

namespace PAVO4 {

namespace {

struct TBandIntervalTraits {
	using TInterval = TBandInterval;
	static long long Start(const TBandInterval& interval) { return interval.Left; }
	static long long End(const TBandInterval& interval) { return interval.Right; }
	static TBandInterval Make(long long left, long long right)
	{
		return TBandInterval{static_cast<int32_t>(left), static_cast<int32_t>(right)};
	}
	static TBandInterval Terminator() { return BandSentinel(); }
	static bool IsTerminator(const TBandInterval& interval) { return IsBandSentinel(interval); }
	static constexpr long long MinusInfinity = BandMinusInfinity;
	static constexpr long long PlusInfinity = BandPlusInfinity;
};

using TLists = ZObj::CIntervalLists<TBandIntervalTraits>;

int halveList(TBandInterval* list, bool outer)
{
	return TLists::Map(list, list, [outer](const TBandInterval& p, long long& left, long long& right) {
		left = outer ? (static_cast<long long>(p.Left) >> 1) : -((-static_cast<long long>(p.Left)) >> 1);
		right = outer ? -((-static_cast<long long>(p.Right)) >> 1) : (static_cast<long long>(p.Right) >> 1);
	});
}

} // namespace

int UnionIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out)
{
	return TLists::Unite(a, b, out);
}

int IntersectIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out)
{
	return TLists::Intersect(a, b, out);
}

int SubtractIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out)
{
	return TLists::Subtract(a, b, out);
}

int XorIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out)
{
	return TLists::Xor(a, b, out);
}

int ComplementIntervalList(const TBandInterval* a, const TBandInterval*, TBandInterval* out)
{
	return TLists::Complement(a, out);
}

long long IntervalListsOverlap(const TBandInterval* a, const TBandInterval* b)
{
	return TLists::Overlap(a, b);
}

int HalveIntervalListOuter(TBandInterval* list)
{
	return halveList(list, true);
}

int HalveIntervalListInner(TBandInterval* list)
{
	return halveList(list, false);
}

int HalveIntervalListShifted(TBandInterval* list, int leftOffset, int rightOffset)
{
	for (TBandInterval* p = list; !IsBandSentinel(*p); p++) {
		p->Left += leftOffset;
		p->Right += rightOffset;
	}
	return halveList(list, true);
}

// ---- construction

CBandRegion::CBandRegion(TBlankTag) : cachedBand(-1) {}

CBandRegion::CBandRegion() : cachedBand(-1)
{
	appendEmptyBand(BandMinusInfinity);
	appendClosingBand();
}

CBandRegion CBandRegion::Blank()
{
	return CBandRegion(TBlankTag());
}

CBandRegion::CBandRegion(const CBandRegion& other) : cachedBand(-1)
{
	other.bands.CopyTo(bands);
	other.intervals.CopyTo(intervals);
}

CBandRegion::CBandRegion(CBandRegion&& other) noexcept
	: bands(std::move(other.bands)), intervals(std::move(other.intervals)), cachedBand(other.cachedBand),
	  cachedRuns(std::move(other.cachedRuns))
{}

CBandRegion& CBandRegion::operator=(const CBandRegion& other)
{
	if (this != &other) {
		other.bands.CopyTo(bands);
		other.intervals.CopyTo(intervals);
		other.cachedRuns.CopyTo(cachedRuns);
		cachedBand = other.cachedBand;
	}
	return *this;
}

CBandRegion& CBandRegion::operator=(CBandRegion&& other) noexcept
{
	if (this != &other) {
		bands = std::move(other.bands);
		intervals = std::move(other.intervals);
		cachedRuns = std::move(other.cachedRuns);
		cachedBand = other.cachedBand;
	}
	return *this;
}

CBandRegion::CBandRegion(const CBandRegion& a, const CBandRegion& b, TIntervalListOperation operation) : CBandRegion(a)
{
	Combine(b, operation);
}

bool CBandRegion::IsEmpty() const
{
	return bands.Size() <= 2 && (bands.Size() < 2 || IsBandSentinel(intervals.GetPtr()[0]));
}

TBandInterval* CBandRegion::AppendBand(int y, int room)
{
	const int first = intervals.Size();
	intervals.SetSize(first + room);
	bands.Add(TBandHeader{y, first});
	return intervals.GetPtr() + first;
}

void CBandRegion::CloseBand(int count)
{
	const int last = bands.Size() - 1;
	const int first = bands.GetPtr()[last].First;
	if (last > 0) {
		const int previousFirst = bands.GetPtr()[last - 1].First;
		const TBandInterval* previous = intervals.GetPtr() + previousFirst;
		const TBandInterval* current = intervals.GetPtr() + first;
		bool equal = first - previousFirst == count;
		for (int k = 0; equal && k < count; k++) {
			equal = previous[k].Left == current[k].Left && previous[k].Right == current[k].Right;
		}
		if (equal) {
			bands.DeleteLast();
			intervals.SetSize(first);
			return;
		}
	}
	intervals.SetSize(first + count);
}

void CBandRegion::appendEmptyBand(int y)
{
	*AppendBand(y, 1) = BandSentinel();
	CloseBand(1);
}

void CBandRegion::appendClosingBand()
{
	bands.Add(TBandHeader{BandPlusInfinity, intervals.Size()});
	cachedRuns.DeleteAll();
}

void CBandRegion::takeArrays(CBandRegion& built)
{
	built.bands.MoveTo(bands);
	built.intervals.MoveTo(intervals);
	cachedRuns.DeleteAll();
}

void CBandRegion::CopyBands(const CBandRegion& source, int first, int end)
{
	for (int band = first; band < end; band++) {
		const int length = source.listLength(band);
		TBandInterval* out = AppendBand(source.bands.GetPtr()[band].Y, length);
		std::copy(source.BandList(band), source.BandList(band) + length, out);
		CloseBand(length);
	}
}

void CBandRegion::AppendRect(const ZObj::CRect& rect, int fromRow)
{
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		appendEmptyBand(fromRow);
		appendClosingBand();
		return;
	}
	if (fromRow < rect.top) {
		appendEmptyBand(fromRow);
	}
	TBandInterval* list = AppendBand(rect.top, 2);
	list[0] = TBandInterval{rect.left, rect.right};
	list[1] = BandSentinel();
	CloseBand(2);
	if (rect.bottom != BandPlusInfinity) {
		appendEmptyBand(rect.bottom);
	}
	appendClosingBand();
}

void CBandRegion::AddRect(const ZObj::CRect& rect)
{
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return;
	}
	const int count = bands.Size();
	if (count >= 2) {
		const int lastReal = count - 2;
		if (IsBandSentinel(*BandList(lastReal)) && bands.GetPtr()[lastReal].Y <= rect.top) {
			const int start = bands.GetPtr()[lastReal].Y;
			intervals.SetSize(bands.GetPtr()[lastReal].First);
			bands.SetSize(lastReal);
			AppendRect(rect, start);
			return;
		}
	}
	CBandRegion single = Blank();
	single.AppendRect(rect, BandMinusInfinity);
	Combine(single, UnionIntervalLists);
}

void CBandRegion::Combine(const CBandRegion& other, TIntervalListOperation operation)
{
	CBandRegion result = Blank();
	result.bands.SetBufferSize(bands.Size() + other.bands.Size());
	result.intervals.SetBufferSize(intervals.Size() + other.intervals.Size());
	ForEachBandPair(*this, other, [&](int i, int j) {
		const int y = std::max(bands.GetPtr()[i].Y, other.bands.GetPtr()[j].Y);
		TBandInterval* out = result.AppendBand(y, listLength(i) + other.listLength(j) + 1);
		result.CloseBand(operation(BandList(i), other.BandList(j), out));
		return true;
	});
	result.appendClosingBand();
	takeArrays(result);
}

namespace {

struct TRectEvent {
	int Key;
	bool Start;
	ZObj::CRect Rect;
};

bool rectBefore(const ZObj::CRect& a, const ZObj::CRect& b)
{
	if (a.left != b.left) {
		return a.left < b.left;
	}
	if (a.right != b.right) {
		return a.right < b.right;
	}
	if (a.top != b.top) {
		return a.top < b.top;
	}
	return a.bottom < b.bottom;
}

bool eventBefore(const TRectEvent& a, const TRectEvent& b)
{
	if (a.Key != b.Key) {
		return a.Key < b.Key;
	}
	return rectBefore(a.Rect, b.Rect);
}

bool isStrictlyAscending(const ZObj::CArray<TRectEvent>& events)
{
	for (int k = 0; k + 1 < events.Size(); k++) {
		if (!eventBefore(events.GetPtr()[k], events.GetPtr()[k + 1])) {
			return false;
		}
	}
	return true;
}

} // namespace

void CBandRegion::SetFromRects(const ZObj::CArray<ZObj::CRect>& rects)
{
	// Start and end events, sorted only when they are not in order already.
	ZObj::CArray<TRectEvent> events;
	events.SetBufferSize(2 * rects.Size());
	for (const ZObj::CRect& r : rects) {
		events.Add(TRectEvent{r.top, true, r});
		events.Add(TRectEvent{r.bottom, false, r});
	}
	if (!isStrictlyAscending(events)) {
		ZObj::Sort(events.GetPtr(), events.Size(), eventBefore);
	}
	// The band from minus infinity.
	CBandRegion result = Blank();
	if (events.Size() == 0 || events.GetPtr()[0].Key != BandMinusInfinity) {
		result.appendEmptyBand(BandMinusInfinity);
	}
	// Events in order; the active rectangles, ordered by left, give each band's list.
	ZObj::CArray<ZObj::CRect> active;
	ZObj::CArray<ZObj::CRect> starting;
	ZObj::CArray<ZObj::CRect> ending;
	const int count = events.Size();
	for (int k = 0; k + 1 < count; k++) {
		const TRectEvent& event = events.GetPtr()[k];
		(event.Start ? starting : ending).Add(event.Rect);
		if (events.GetPtr()[k + 1].Key <= event.Key) {
			continue;
		}
		for (const ZObj::CRect& r : starting) {
			const ZObj::CRect* at = std::upper_bound(active.begin(), active.end(), r, rectBefore);
			active.InsertAt(static_cast<int>(at - active.begin()), r);
		}
		starting.DeleteAll();
		for (const ZObj::CRect& r : ending) {
			const ZObj::CRect* at = std::lower_bound(active.begin(), active.end(), r, rectBefore);
			ZOBJ_ASSERT(at != active.end() && *at == r);
			active.DeleteAt(static_cast<int>(at - active.begin()));
		}
		ending.DeleteAll();
		TBandInterval* list = result.AppendBand(event.Key, active.Size() + 1);
		int length = 0;
		for (const ZObj::CRect& r : active) {
			length = TLists::Append(list, length, r.left, r.right);
		}
		list[length] = BandSentinel();
		result.CloseBand(length + 1);
	}
	// The last event closes everything.
	if (count > 0 && events.GetPtr()[count - 1].Key != BandPlusInfinity) {
		result.appendEmptyBand(events.GetPtr()[count - 1].Key);
	}
	// The closing band.
	result.appendClosingBand();
	takeArrays(result);
}

int CBandRegion::FindBand(int row) const
{
	int low = 0;
	int high = bands.Size() - 1;
	while (low < high) {
		const int middle = (low + high + 1) / 2;
		if (bands.GetPtr()[middle].Y <= row) {
			low = middle;
		} else {
			high = middle - 1;
		}
	}
	return low;
}

template <class TWriteRows> void CBandRegion::replaceRows(int y, int height, TWriteRows writeRows)
{
	const long long endRow = static_cast<long long>(y) + height;
	CBandRegion result = Blank();
	const int b = FindBand(y);
	result.CopyBands(*this, 0, bands.GetPtr()[b].Y < y ? b + 1 : b);
	writeRows(result);
	if (endRow < BandPlusInfinity) {
		const int m = FindBand(static_cast<int>(endRow));
		const int length = listLength(m);
		TBandInterval* out = result.AppendBand(static_cast<int>(endRow), length);
		std::copy(BandList(m), BandList(m) + length, out);
		result.CloseBand(length);
		result.CopyBands(*this, m + 1, bands.Size() - 1);
	}
	result.appendClosingBand();
	takeArrays(result);
}

namespace {

void writeRunsBand(CBandRegion& region, int y, const TRleRun* runs)
{
	int count = 0;
	for (const TRleRun* p = runs; !IsRleTerminator(*p); p++) {
		count++;
	}
	TBandInterval* list = region.AppendBand(y, count + 1);
	for (int k = 0; k < count; k++) {
		list[k] = TBandInterval{runs[k].Start, runs[k].End};
	}
	list[count] = BandSentinel();
	region.CloseBand(count + 1);
}

} // namespace

void CBandRegion::SetRowsFromRuns(const TRleRun* runs, int y, int height)
{
	cachedRuns.DeleteAll();
	const int b = FindBand(y);
	const long long endRow = static_cast<long long>(y) + height;
	if (b == bands.Size() - 2 && bands.GetPtr()[b].Y == y && IsBandSentinel(*BandList(b))) {
		intervals.SetSize(bands.GetPtr()[b].First);
		bands.SetSize(b);
		writeRunsBand(*this, y, runs);
		if (endRow < BandPlusInfinity) {
			appendEmptyBand(static_cast<int>(endRow));
		}
		appendClosingBand();
		return;
	}
	replaceRows(y, height, [&](CBandRegion& result) { writeRunsBand(result, y, runs); });
}

ZObj::CRect CBandRegion::GetBoundingRect() const
{
	const int count = bands.Size();
	if (count <= 2 && IsBandSentinel(intervals.GetPtr()[0])) {
		return ZObj::CRect();
	}
	ZObj::CRect bounds;
	bounds.top = IsBandSentinel(*BandList(0)) ? bands.GetPtr()[1].Y : BandMinusInfinity;
	bounds.bottom = IsBandSentinel(*BandList(count - 2)) ? bands.GetPtr()[count - 2].Y : BandPlusInfinity;
	bounds.left = BandPlusInfinity;
	bounds.right = BandMinusInfinity;
	for (const TBandInterval& interval : intervals) {
		if (!IsBandSentinel(interval)) {
			bounds.left = std::min(bounds.left, interval.Left);
			bounds.right = std::max(bounds.right, interval.Right);
		}
	}
	return bounds;
}

int CBandRegion::GetArea() const
{
	int area = 0;
	for (int band = 0; band + 1 < bands.Size(); band++) {
		int width = 0;
		for (const TBandInterval* p = BandList(band); !IsBandSentinel(*p); p++) {
			width += p->Right - p->Left;
		}
		if (width != 0) {
			area += width * (bands.GetPtr()[band + 1].Y - bands.GetPtr()[band].Y);
		}
	}
	return area;
}

bool CBandRegion::IsEqual(const CBandRegion& other) const
{
	if (bands.Size() != other.bands.Size() || intervals.Size() != other.intervals.Size()) {
		return false;
	}
	for (int k = 0; k < bands.Size(); k++) {
		if (bands.GetPtr()[k].Y != other.bands.GetPtr()[k].Y ||
			bands.GetPtr()[k].First != other.bands.GetPtr()[k].First) {
			return false;
		}
	}
	for (int k = 0; k < intervals.Size(); k++) {
		if (intervals.GetPtr()[k].Left != other.intervals.GetPtr()[k].Left ||
			intervals.GetPtr()[k].Right != other.intervals.GetPtr()[k].Right) {
			return false;
		}
	}
	return true;
}

void CBandRegion::Offset(int dx, int dy)
{
	for (int k = 1; k + 1 < bands.Size(); k++) {
		bands.GetPtr()[k].Y += dy;
	}
	for (TBandInterval& interval : intervals) {
		if (!IsBandSentinel(interval)) {
			interval.Left += dx;
			interval.Right += dx;
		}
	}
	cachedRuns.DeleteAll();
}

void CBandRegion::ShiftRows(int firstRow, const int* offsets, int count)
{
	if (count <= 0) {
		return;
	}
	replaceRows(firstRow, count, [&](CBandRegion& result) {
		for (int k = 0; k < count; k++) {
			const int band = FindBand(firstRow + k);
			const int length = listLength(band);
			TBandInterval* list = result.AppendBand(firstRow + k, length);
			std::copy(BandList(band), BandList(band) + length, list);
			for (int m = 0; m + 1 < length; m++) {
				list[m].Left += offsets[k];
				list[m].Right += offsets[k];
			}
			result.CloseBand(length);
		}
	});
}

} // namespace PAVO4

// Questions asked of banded regions, their connected components and holes, and their self-checks.

#include "BandRegion.h"

#include <algorithm>

namespace PAVO4 {

int CBandRegion::GetTop() const
{
	return IsBandSentinel(*BandList(0)) && bands.Size() > 2 ? bands.GetPtr()[1].Y : BandMinusInfinity;
}

int CBandRegion::GetBottom() const
{
	const int lastReal = bands.Size() - 2;
	return IsBandSentinel(*BandList(lastReal)) ? bands.GetPtr()[lastReal].Y : BandPlusInfinity;
}

bool CBandRegion::IntersectsRect(const ZObj::CRect& rect) const
{
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return false;
	}
	for (int band = FindBand(rect.top); band + 1 < bands.Size() && bands.GetPtr()[band].Y < rect.bottom; band++) {
		for (const TBandInterval* p = BandList(band); !IsBandSentinel(*p) && p->Left < rect.right; p++) {
			if (p->Right > rect.left) {
				return true;
			}
		}
	}
	return false;
}

bool CBandRegion::IntersectsRegion(const CBandRegion& other) const
{
	const bool disjoint = ForEachBandPair(
		*this, other, [&](int i, int j) { return IntervalListsOverlap(BandList(i), other.BandList(j)) == 0; });
	return !disjoint;
}

bool CBandRegion::ContainsRect(const ZObj::CRect& rect) const
{
	for (int band = FindBand(rect.top); band + 1 < bands.Size(); band++) {
		const TBandInterval* p = BandList(band);
		while (!IsBandSentinel(*p) && p->Right <= rect.left) {
			p++;
		}
		if (IsBandSentinel(*p) || p->Left > rect.left || p->Left >= rect.right || p->Right < rect.right) {
			return false;
		}
		if (bands.GetPtr()[band + 1].Y >= rect.bottom) {
			return true;
		}
	}
	return false;
}

bool CBandRegion::ContainsRegion(const CBandRegion& other) const
{
	return ForEachBandPair(*this, other, [&](int i, int j) {
		const TBandInterval* mine = BandList(i);
		for (const TBandInterval* q = other.BandList(j); !IsBandSentinel(*q); q++) {
			while (!IsBandSentinel(*mine) && mine->Right <= q->Left) {
				mine++;
			}
			if (IsBandSentinel(*mine) || mine->Left > q->Left || mine->Right < q->Right) {
				return false;
			}
		}
		return true;
	});
}

bool CBandRegion::ContainsPoint(int x, int y) const
{
	for (const TBandInterval* p = BandList(FindBand(y)); !IsBandSentinel(*p) && p->Left <= x; p++) {
		if (x < p->Right) {
			return true;
		}
	}
	return false;
}

bool CBandRegion::IsRectangle() const
{
	if (IsEmpty()) {
		return true;
	}
	if (bands.Size() > 4 || intervals.Size() > 4) {
		return false;
	}
	int nonEmpty = 0;
	for (int band = 0; band + 1 < bands.Size(); band++) {
		const int length = listLength(band);
		if (length == 2) {
			nonEmpty++;
		} else if (length != 1) {
			return false;
		}
	}
	return nonEmpty == 1;
}

bool CBandRegion::IsInsideRect(const ZObj::CRect& rect) const
{
	if (GetTop() < rect.top || GetBottom() > rect.bottom) {
		return false;
	}
	for (const TBandInterval& interval : intervals) {
		if (!IsBandSentinel(interval) && (interval.Left < rect.left || interval.Right > rect.right)) {
			return false;
		}
	}
	return true;
}

int CBandRegion::GetAreaInRect(const ZObj::CRect& rect) const
{
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return 0;
	}
	const TBandInterval window[2] = {TBandInterval{rect.left, rect.right}, BandSentinel()};
	long long area = 0;
	for (int band = FindBand(rect.top); band + 1 < bands.Size() && bands.GetPtr()[band].Y < rect.bottom; band++) {
		const long long top = std::max(bands.GetPtr()[band].Y, rect.top);
		const long long bottom = std::min(bands.GetPtr()[band + 1].Y, rect.bottom);
		area += (bottom - top) * IntervalListsOverlap(BandList(band), window);
	}
	return static_cast<int>(area);
}

int CBandRegion::GetMaxBandLength() const
{
	int longest = 0;
	for (int band = 0; band + 1 < bands.Size(); band++) {
		longest = std::max(longest, listLength(band));
	}
	return longest;
}

int CBandRegion::GetRowRuns(int row)
{
	cachedRuns.DeleteAll();
	cachedBand = FindBand(row);
	int count = 0;
	for (const TBandInterval* p = BandList(cachedBand); !IsBandSentinel(*p); p++, count++) {
		// A run-length row holds columns 0 to 32766 only.
		ZOBJ_ASSERT(p->Left >= 0 && p->Right <= RleMaxCoordinate);
		cachedRuns.Add(TRleRun{static_cast<int16_t>(p->Left), static_cast<int16_t>(p->Right)});
	}
	cachedRuns.Add(RleTerminator());
	return count;
}

namespace {

// The component node of one interval: the node it was merged into, itself for a root.
struct CRegionCC {
	int Link;
};
typedef ZObj::CArray<CRegionCC> CRegionCCList;

int findRoot(CRegionCCList& nodes, int node)
{
	int root = node;
	while (nodes[root].Link != root) {
		root = nodes[root].Link;
	}
	while (nodes[node].Link != root) {
		const int next = nodes[node].Link;
		nodes[node].Link = root;
		node = next;
	}
	return root;
}

} // namespace

void CBandRegion::GetConnectedComponents(CBandRegionArray& components) const
{
	ZOBJ_ASSERT(intervals.Size() > 0);
	// 1. One node per interval (sentinels included, never linked).
	CRegionCCList links;
	links.SetSize(intervals.Size());
	for (int k = 0; k < intervals.Size(); k++) {
		links[k].Link = k;
	}
	// 2, 3. Bands from the top: an interval joins every interval of the band above that it touches.
	for (int band = 1; band + 1 < bands.Size(); band++) {
		const int above = band - 1;
		const int aboveFirst = bands.GetPtr()[above].First;
		for (int k = bands.GetPtr()[band].First; !IsBandSentinel(intervals.GetPtr()[k]); k++) {
			const TBandInterval& current = intervals.GetPtr()[k];
			for (int u = aboveFirst; !IsBandSentinel(intervals.GetPtr()[u]); u++) {
				const TBandInterval& upper = intervals.GetPtr()[u];
				if (upper.Right > current.Left && upper.Left <= current.Right) {
					const int a = findRoot(links, u);
					const int b = findRoot(links, k);
					if (a != b) {
						links[std::max(a, b)].Link = std::min(a, b);
					}
				}
			}
		}
	}
	// 4. The rectangles of each component make its region, components in the order of their first interval.
	ZObj::CArray<int> componentOfRoot;
	componentOfRoot.SetSize(intervals.Size());
	ZObj::CArray<ZObj::CArray<ZObj::CRect>> rects;
	for (int band = 0; band + 1 < bands.Size(); band++) {
		for (int k = bands.GetPtr()[band].First; !IsBandSentinel(intervals.GetPtr()[k]); k++) {
			const int root = findRoot(links, k);
			if (root == k) {
				componentOfRoot[k] = rects.Size();
				rects.Append();
			}
			const TBandInterval& interval = intervals.GetPtr()[k];
			rects[componentOfRoot[root]].Add(
				ZObj::CRect(interval.Left, bands.GetPtr()[band].Y, interval.Right, bands.GetPtr()[band + 1].Y));
		}
	}
	components.SetBufferSize(components.Size() + rects.Size());
	for (const ZObj::CArray<ZObj::CRect>& list : rects) {
		CBandRegion component;
		component.SetFromRects(list);
		components.Add(std::move(component));
	}
}

void CBandRegion::GetHoles(CBandRegionArray& holes) const
{
	if (IsEmpty()) {
		return;
	}
	ZObj::CRect bounds = GetBoundingRect();
	bounds.top = GetTop();
	bounds.bottom = GetBottom();
	CBandRegion frame = Blank();
	frame.AppendRect(bounds, BandMinusInfinity);
	frame.Combine(*this, SubtractIntervalLists);
	CBandRegionArray parts;
	if (!frame.IsEmpty()) {
		frame.GetConnectedComponents(parts);
	}
	for (CBandRegion& part : parts) {
		const ZObj::CRect r = part.GetBoundingRect();
		if (r.left > bounds.left && r.top > bounds.top && r.right < bounds.right && r.bottom < bounds.bottom) {
			holes.Add(std::move(part));
		}
	}
}

bool CBandRegion::IsValid() const
{
	const int count = bands.Size();
	if (count < 2 || bands.GetPtr()[0].Y != BandMinusInfinity || bands.GetPtr()[count - 1].Y != BandPlusInfinity ||
		bands.GetPtr()[count - 1].First != intervals.Size()) {
		return false;
	}
	for (int band = 0; band + 1 < count; band++) {
		if (band > 0 && bands.GetPtr()[band].Y <= bands.GetPtr()[band - 1].Y) {
			return false;
		}
		const int first = bands.GetPtr()[band].First;
		const int end = bands.GetPtr()[band + 1].First;
		if (end <= first || !IsBandSentinel(intervals.GetPtr()[end - 1])) {
			return false;
		}
		for (int k = first; k + 1 < end; k++) {
			const TBandInterval& p = intervals.GetPtr()[k];
			if (IsBandSentinel(p) || p.Left >= p.Right || (k > first && p.Left <= intervals.GetPtr()[k - 1].Right)) {
				return false;
			}
		}
		if (band > 0) {
			const int previousFirst = bands.GetPtr()[band - 1].First;
			if (first - previousFirst == end - first &&
				std::equal(intervals.GetPtr() + previousFirst, intervals.GetPtr() + first, intervals.GetPtr() + first,
						   [](const TBandInterval& a, const TBandInterval& b) {
							   return a.Left == b.Left && a.Right == b.Right;
						   })) {
				return false;
			}
		}
	}
	return true;
}

bool IsValidRect(const ZObj::CRect& rect)
{
	return rect.right >= rect.left && rect.bottom >= rect.top;
}

bool AreValidRects(const ZObj::CArray<ZObj::CRect>& rects)
{
	for (const ZObj::CRect& r : rects) {
		if (!IsValidRect(r)) {
			return false;
		}
	}
	return true;
}

bool IsRectChain(const ZObj::CArray<ZObj::CRect>& rects)
{
	for (int k = 0; k + 1 < rects.Size(); k++) {
		const ZObj::CRect& p = rects[k];
		const ZObj::CRect& q = rects[k + 1];
		if (p.bottom != q.top || p.right <= q.left || q.right <= p.left) {
			return false;
		}
	}
	return true;
}

} // namespace PAVO4

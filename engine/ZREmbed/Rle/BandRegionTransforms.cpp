// Banded regions as lists of rectangles, and the transformations built on them.

#include "BandRegion.h"

#include <algorithm>

namespace PAVO4 {

namespace {

int scaleDown(long long value, const ZObj::rational& factor)
{
	long long product = value * factor.Numerator();
	const long long den = factor.Denominator();
	long long quotient = product / den;
	if (product % den != 0 && product < 0) {
		quotient--;
	}
	return static_cast<int>(std::min<long long>(INT32_MAX, std::max<long long>(INT32_MIN, quotient)));
}

} // namespace

void CBandRegion::GetRects(ZObj::CArray<ZObj::CRect>& rects) const
{
	rects.DeleteAll();
	for (int band = 0; band + 1 < bands.Size(); band++) {
		for (const TBandInterval* p = BandList(band); !IsBandSentinel(*p); p++) {
			rects.Add(ZObj::CRect(p->Left, bands.GetPtr()[band].Y, p->Right, bands.GetPtr()[band + 1].Y));
		}
	}
}

void CBandRegion::GetBandHullRects(ZObj::CArray<ZObj::CRect>& rects) const
{
	rects.DeleteAll();
	for (int band = 0; band + 1 < bands.Size(); band++) {
		const TBandInterval* first = BandList(band);
		if (IsBandSentinel(*first)) {
			continue;
		}
		const TBandInterval* last = first + listLength(band) - 2;
		rects.Add(ZObj::CRect(first->Left, bands.GetPtr()[band].Y, last->Right, bands.GetPtr()[band + 1].Y));
	}
}

void BridgeRectGaps(ZObj::CArray<ZObj::CRect>& rects)
{
	for (int k = rects.Size() - 2; k >= 0; k--) {
		const ZObj::CRect p = rects[k];
		const ZObj::CRect q = rects[k + 1];
		if (p.bottom >= q.top) {
			continue;
		}
		const int l = std::max(p.left, q.left);
		const int r = std::min(p.right, q.right);
		ZObj::CRect connector(l, p.bottom, r, q.top);
		if (l == r) {
			connector.left = l - 1;
		} else if (r < l) {
			connector.left = r;
			connector.right = l;
		}
		rects.InsertAt(k + 1, connector);
	}
}

void ConnectRectCorners(ZObj::CArray<ZObj::CRect>& rects)
{
	for (int k = 0; k + 1 < rects.Size(); k++) {
		ZObj::CRect& p = rects[k];
		const ZObj::CRect q = rects[k + 1];
		ZOBJ_ASSERT(p.bottom == q.top);
		if (q.left >= p.right) {
			if (p.bottom - p.top < 2) {
				p.right = q.right;
			} else {
				p.bottom--;
				rects.InsertAt(k + 1, ZObj::CRect(p.left, p.bottom, q.right, q.top));
				k++;
			}
		} else if (p.left >= q.right) {
			if (p.bottom - p.top < 2) {
				p.left = q.left;
			} else {
				p.bottom--;
				rects.InsertAt(k + 1, ZObj::CRect(q.left, p.bottom, p.right, q.top));
				k++;
			}
		}
	}
}

void CBandRegion::GetConnectedHullRects(ZObj::CArray<ZObj::CRect>& rects) const
{
	GetBandHullRects(rects);
	BridgeRectGaps(rects);
	ConnectRectCorners(rects);
}

void ScaleRects(ZObj::CArray<ZObj::CRect>& rects, const ZObj::rational& xFactor, const ZObj::rational& yFactor,
				int bottomLimit, int rightLimit)
{
	const int scaledRight = scaleDown(rightLimit, xFactor);
	const int scaledBottom = scaleDown(bottomLimit, yFactor);
	for (int k = rects.Size() - 1; k >= 0; k--) {
		ZObj::CRect& r = rects[k];
		r = ZObj::CRect(scaleDown(r.left, xFactor), scaleDown(r.top, yFactor), scaleDown(r.right, xFactor),
						scaleDown(r.bottom, yFactor));
		if (r.left == r.right) {
			r.right = std::min(scaledRight, r.right + 1);
		}
		if (r.top == r.bottom) {
			r.bottom = std::min(scaledBottom, r.bottom + 1);
		}
		if (r.left >= r.right || r.top >= r.bottom) {
			rects.DeleteAt(k);
		}
	}
}

void CBandRegion::Scale(const ZObj::rational& xFactor, const ZObj::rational& yFactor)
{
	int rightLimit = 0;
	int bottomLimit = 0;
	if (!IsEmpty()) {
		rightLimit = BandMinusInfinity;
		for (const TBandInterval& interval : intervals) {
			if (!IsBandSentinel(interval)) {
				rightLimit = std::max(rightLimit, interval.Right);
			}
		}
		bottomLimit = GetBottom();
	}
	ZObj::CArray<ZObj::CRect> rects;
	GetRects(rects);
	ScaleRects(rects, xFactor, yFactor, bottomLimit, rightLimit);
	SetFromRects(rects);
}

void CBandRegion::ScaleUpByTwo()
{
	for (int k = 1; k + 1 < bands.Size(); k++) {
		bands.GetPtr()[k].Y *= 2;
	}
	for (TBandInterval& interval : intervals) {
		if (!IsBandSentinel(interval)) {
			interval.Left *= 2;
			interval.Right *= 2;
		}
	}
	cachedRuns.DeleteAll();
}

void CBandRegion::HalveRows(TIntervalListOperation mergeOperation, TIntervalListHalving halveOperation)
{
	// Rows beyond this stay empty: half of the largest row.
	const int HalvedEnd = 0x3FFFFFFF;
	CBandRegion result = Blank();
	result.appendEmptyBand(BandMinusInfinity);
	const int closing = bands.Size() - 1;
	for (int band = 0; band < closing; band++) {
		const long long y = bands.GetPtr()[band].Y;
		const long long next = bands.GetPtr()[band + 1].Y;
		const long long s = -((-y) >> 1);
		const long long e = next >> 1;
		if (s < e) {
			const int length = listLength(band);
			TBandInterval* list = result.AppendBand(static_cast<int>(s), length);
			std::copy(BandList(band), BandList(band) + length, list);
			result.CloseBand(halveOperation(list));
		}
		if (band + 1 < closing && (next & 1) != 0 && next > 0) {
			TBandInterval* list =
				result.AppendBand(static_cast<int>(next >> 1), listLength(band) + listLength(band + 1) + 1);
			mergeOperation(BandList(band), BandList(band + 1), list);
			result.CloseBand(halveOperation(list));
		}
	}
	result.appendEmptyBand(HalvedEnd);
	result.appendClosingBand();
	takeArrays(result);
}

void CBandRegion::Transpose()
{
	ZObj::CArray<ZObj::CRect> rects;
	GetRects(rects);
	for (ZObj::CRect& r : rects) {
		r = ZObj::CRect(r.top, r.left, r.bottom, r.right);
	}
	SetFromRects(rects);
}

void CBandRegion::InflateIntervals(int dx)
{
	if (dx == 0) {
		return;
	}
	CBandRegion result = Blank();
	for (int band = 0; band + 1 < bands.Size(); band++) {
		TBandInterval* list = result.AppendBand(bands.GetPtr()[band].Y, listLength(band));
		int count = 0;
		for (const TBandInterval* p = BandList(band); !IsBandSentinel(*p); p++) {
			const long long left = static_cast<long long>(p->Left) - dx;
			const long long right = static_cast<long long>(p->Right) + dx;
			if (left >= right) {
				continue;
			}
			const int l = static_cast<int>(std::max<long long>(left, BandMinusInfinity));
			const int r = static_cast<int>(std::min<long long>(right, BandPlusInfinity));
			if (count > 0 && l <= list[count - 1].Right) {
				list[count - 1].Right = std::max(list[count - 1].Right, r);
			} else {
				list[count++] = TBandInterval{l, r};
			}
		}
		list[count] = BandSentinel();
		result.CloseBand(count + 1);
	}
	result.appendClosingBand();
	takeArrays(result);
}

void InflateRects(ZObj::CArray<ZObj::CRect>& rects, int dx, int dy)
{
	for (int k = rects.Size() - 1; k >= 0; k--) {
		ZObj::CRect& r = rects[k];
		r.left -= dx;
		r.right = std::max(r.right + dx, r.left);
		r.top -= dy;
		r.bottom = std::max(r.bottom + dy, r.top);
		if (r.left >= r.right || r.top >= r.bottom) {
			rects.DeleteAt(k);
		}
	}
}

void CBandRegion::InflateVertically(int dy)
{
	if (dy == 0) {
		return;
	}
	if (dy < 0) {
		Transpose();
		InflateIntervals(dy);
		Transpose();
		return;
	}
	ZObj::CArray<ZObj::CRect> rects;
	GetRects(rects);
	InflateRects(rects, 0, dy);
	SetFromRects(rects);
}

void CBandRegion::Inflate(int dx, int dy)
{
	if (dy == 0) {
		InflateIntervals(dx);
	} else if (dy < 0) {
		InflateIntervals(dx);
		Transpose();
		InflateIntervals(dy);
		Transpose();
	} else {
		ZObj::CArray<ZObj::CRect> rects;
		GetRects(rects);
		InflateRects(rects, dx, dy);
		SetFromRects(rects);
	}
}

} // namespace PAVO4

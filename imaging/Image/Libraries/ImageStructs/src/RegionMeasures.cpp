// Region measures and predicates: cached bounding box and area, membership, containment, intersection,
// band boxes and their connectors.

#include "RegionBuild.h"

#include <algorithm>

namespace Rgn {

namespace {

// The first stroke of a pattern whose end is greater than x (the terminator when there is none).
inline const CStroke* firstEndingAfter(const CStroke* s, int32 x)
{
	while (!IsTerminator(*s) && s->End <= x) {
		s++;
	}
	return s;
}

} // namespace

ZObj::CRect CRegion::GetBoundingBox() const
{
	if (boxValid) {
		return box;
	}
	const int n = index.Size();
	if (n == 2 && isBandEmpty(0)) {
		box = ZObj::CRect(0, 0, 0, 0);
	} else {
		int32 left = MaxRow;
		int32 right = MinRow;
		for (const CStroke& s : strokes) {
			if (!IsTerminator(s)) {
				left = std::min(left, s.Start);
				right = std::max(right, s.End);
			}
		}
		box = ZObj::CRect(left, GetTop(), right, GetBottom());
	}
	boxValid = true;
	return box;
}

int32 CRegion::GetTop() const
{
	return isBandEmpty(0) ? index[1].Row : MinRow;
}

int32 CRegion::GetBottom() const
{
	const int last = index.Size() - 2;
	return isBandEmpty(last) ? index[last].Row : MaxRow;
}

int32 CRegion::GetArea() const
{
	if (areaValid) {
		return area;
	}
	const int bandCount = index.Size() - 1;
	int64 sum = 0;
	for (int k = 0; k < bandCount; k++) {
		const CStroke* s = pattern(k);
		if (IsTerminator(*s)) {
			continue;
		}
		if (index[k].Row == MinRow || index[k + 1].Row == MaxRow) {
			RaiseRegionError(ErrUnboundedArea, L"area of an unbounded region");
		}
		int64 width = 0;
		for (; !IsTerminator(*s); s++) {
			width += static_cast<int64>(s->End) - s->Start;
		}
		sum += width * (static_cast<int64>(index[k + 1].Row) - index[k].Row);
	}
	area = static_cast<int32>(sum);
	areaValid = true;
	return area;
}

bool CRegion::IsRectangle() const
{
	const int n = index.Size();
	if (n < 2) {
		RaiseRegionError(ErrShapeIndex, L"region without bands");
	}
	const int m = index[n - 1].FirstStroke - index[0].FirstStroke;
	switch (n) {
	case 2:
		return m == 1 || m == 2;
	case 3:
		return m == 3 && (isBandEmpty(0) || isBandEmpty(1));
	case 4:
		return m == 4 && isBandEmpty(0) && isBandEmpty(2);
	default:
		return false;
	}
}

bool CRegion::ContainsPoint(int32 x, int32 y) const
{
	const int band = findBand(y);
	if (band >= index.Size() - 1) {
		return false;
	}
	const CStroke* s = firstEndingAfter(pattern(band), x);
	return !IsTerminator(*s) && s->Start <= x;
}

bool CRegion::ContainsRect(const ZObj::CRect& rect) const
{
	const int n = index.Size();
	for (int band = findBand(rect.top); band < n - 1; band++) {
		const CStroke* s = firstEndingAfter(pattern(band), rect.left);
		if (IsTerminator(*s) || s->Start >= rect.right || s->Start > rect.left || s->End < rect.right) {
			return false;
		}
		if (index[band + 1].Row >= rect.bottom) {
			return true;
		}
	}
	return false;
}

bool CRegion::ContainsRegion(const CRegion& other) const
{
	if (index.Size() < 2) {
		return true;
	}
	return WalkBandPairs(*this, other, [](const CBandPair& pair) {
		const CStroke* mine = pair.A;
		for (const CStroke* theirs = pair.B; !IsTerminator(*theirs); theirs++) {
			mine = firstEndingAfter(mine, theirs->Start);
			if (IsTerminator(*mine) || mine->End < theirs->End || mine->Start > theirs->Start) {
				return false;
			}
		}
		return true;
	});
}

bool CRegion::IntersectsRect(const ZObj::CRect& rect) const
{
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return false;
	}
	const int n = index.Size();
	for (int band = findBand(rect.top); band < n - 1 && index[band].Row < rect.bottom; band++) {
		for (const CStroke* s = pattern(band); !IsTerminator(*s) && s->Start < rect.right; s++) {
			if (s->End > rect.left) {
				return true;
			}
		}
	}
	return false;
}

bool CRegion::IntersectsRegion(const CRegion& other) const
{
	const bool disjoint = WalkBandPairs(*this, other, [](const CBandPair& pair) {
		const CStroke* mine = pair.A;
		const CStroke* theirs = pair.B;
		while (!IsTerminator(*mine) && !IsTerminator(*theirs)) {
			if (theirs->Start < mine->End) {
				if (mine->Start < theirs->End) {
					return false;
				}
				theirs++;
			} else {
				mine++;
			}
		}
		return true;
	});
	return !disjoint;
}

bool CRegion::IsInsideRect(const ZObj::CRect& rect) const
{
	if (IsEmpty()) {
		return true;
	}
	if (GetTop() < rect.top || GetBottom() > rect.bottom) {
		return false;
	}
	for (const CStroke& s : strokes) {
		if (!IsTerminator(s) && (s.Start < rect.left || s.End > rect.right)) {
			return false;
		}
	}
	return true;
}

int32 CRegion::GetAreaInRect(const ZObj::CRect& rect) const
{
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return 0;
	}
	const int n = index.Size();
	int64 sum = 0;
	for (int band = findBand(rect.top); band < n - 1 && index[band].Row < rect.bottom; band++) {
		int64 width = 0;
		for (const CStroke* s = pattern(band); !IsTerminator(*s) && s->Start < rect.right; s++) {
			if (s->End > rect.left) {
				width += static_cast<int64>(std::min(s->End, rect.right)) - std::max(s->Start, rect.left);
			}
		}
		const int64 rows =
			static_cast<int64>(std::min(index[band + 1].Row, rect.bottom)) - std::max(rect.top, index[band].Row);
		sum += width * rows;
	}
	return static_cast<int32>(sum);
}

int32 CRegion::GetIntersectionArea(const CRegion& other) const
{
	int64 sum = 0;
	WalkBandPairs(*this, other, [&sum](const CBandPair& pair) {
		const CStroke* a = pair.A;
		const CStroke* b = pair.B;
		int64 common = 0;
		while (!IsTerminator(*a) && !IsTerminator(*b)) {
			const int32 start = std::max(a->Start, b->Start);
			const int32 end = std::min(a->End, b->End);
			if (start < end) {
				common += static_cast<int64>(end) - start;
			}
			if (a->End < b->End) {
				a++;
			} else {
				b++;
			}
		}
		if (common > 0) {
			sum += common * (static_cast<int64>(pair.Bottom) - pair.Top);
		}
		return true;
	});
	return static_cast<int32>(sum);
}

int CRegion::GetMaxLineStrokes() const
{
	int result = 0;
	for (int k = 0; k + 1 < index.Size(); k++) {
		result = std::max(result, patternSize(k));
	}
	return result;
}

void CRegion::GetBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const
{
	boxes.DeleteAll();
	for (int k = 0; k + 1 < index.Size(); k++) {
		const int length = patternSize(k);
		if (length > 1) {
			const CStroke* p = pattern(k);
			boxes.Add(ZObj::CRect(p[0].Start, index[k].Row, p[length - 2].End, index[k + 1].Row));
		}
	}
}

void AddVerticalConnectors(ZObj::CArray<ZObj::CRect>& boxes)
{
	for (int j = boxes.Size() - 2; j >= 0; j--) {
		const ZObj::CRect& upper = boxes[j];
		const ZObj::CRect& lower = boxes[j + 1];
		if (upper.bottom < lower.top) {
			int32 left = std::max(upper.left, lower.left);
			int32 right = std::min(upper.right, lower.right);
			if (right < left) {
				std::swap(left, right);
			} else if (right == left) {
				left = right - 1;
			}
			boxes.InsertAt(j + 1, ZObj::CRect(left, upper.bottom, right, lower.top));
		}
	}
}

void AddRowConnectors(ZObj::CArray<ZObj::CRect>& boxes)
{
	for (int i = 0; i + 1 < boxes.Size(); i++) {
		ZObj::CRect current = boxes[i];
		const ZObj::CRect next = boxes[i + 1];
		if (current.bottom != next.top) {
			RaiseRegionError(ErrRowConnectors, L"boxes are not vertically adjacent");
		}
		const bool toRight = next.left >= current.right;
		const bool toLeft = next.right <= current.left;
		if (!toRight && !toLeft) {
			continue;
		}
		if (current.Height() == 1) {
			if (toRight) {
				boxes[i].right = next.right;
			} else {
				boxes[i].left = next.left;
			}
			continue;
		}
		boxes[i].bottom = current.bottom - 1;
		const ZObj::CRect connector = toRight
										  ? ZObj::CRect(current.left, current.bottom - 1, next.right, current.bottom)
										  : ZObj::CRect(next.left, current.bottom - 1, current.right, current.bottom);
		boxes.InsertAt(i + 1, connector);
		// The inserted box already overlaps its lower neighbour.
		i++;
	}
}

void CRegion::GetConnectedBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const
{
	GetBandBoxes(boxes);
	AddVerticalConnectors(boxes);
	AddRowConnectors(boxes);
}

bool IsRunChain(const ZObj::CArray<ZObj::CRect>& rects)
{
	for (int i = 0; i + 1 < rects.Size(); i++) {
		const ZObj::CRect& a = rects[i];
		const ZObj::CRect& b = rects[i + 1];
		if (a.bottom != b.top || a.left >= b.right || b.left >= a.right) {
			return false;
		}
	}
	return true;
}

} // namespace Rgn

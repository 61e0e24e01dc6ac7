#include "RectRegion.h"

#include <algorithm>

namespace PAVO4 {

namespace {

// Inner-edge answers for rows that are not all covered; callers fold them with min or max, where these
// values change nothing.
const int NoInnerLeft = 0x7FFFFFFF;
const int NoInnerRight = static_cast<int>(0x80000000);

// The one-rectangle operand of AddRect is small; this is its room.
const int SingleRectCapacity = 8;

} // namespace

void CRectRegion::AppendRect(const CRect& rect)
{
	const int count = rects.Size();
	if (count > 0) {
		CRect& last = rects.GetPtr()[count - 1];
		if (last.bottom == rect.top && last.left == rect.left && last.right == rect.right) {
			last.bottom = rect.bottom;
			return;
		}
	}
	rects.Add(rect);
}

void CRectRegion::AppendFrom(const CRectRegion& source, int row, int startIndex)
{
	const int count = source.Size();
	if (startIndex >= count) {
		return;
	}
	const CRect* src = source.GetPtr();
	CRect first = src[startIndex];
	if (first.top < row) {
		first.top = row;
	}
	AppendRect(first);
	rects.SetBufferSize(rects.Size() + count - startIndex - 1);
	for (int i = startIndex + 1; i < count; i++) {
		rects.Add(src[i]);
	}
}

void CRectRegion::buildUnion(const CRectRegion& a, const CRectRegion& b)
{
	const CRect* ra = a.GetPtr();
	const CRect* rb = b.GetPtr();
	const int na = a.Size();
	const int nb = b.Size();
	rects.SetBufferSize(na + nb);
	int c = std::min(a.FirstTop(), b.FirstTop());
	int i = 0;
	int j = 0;
	while (i < na && j < nb) {
		const CRect& p = ra[i];
		const CRect& q = rb[j];
		if (c < p.top && c < q.top) {
			c = std::min(p.top, q.top);
			continue;
		}
		CRect piece;
		if (c >= p.top && c >= q.top) {
			piece = CRect(std::min(p.left, q.left), c, std::max(p.right, q.right), std::min(p.bottom, q.bottom));
		} else if (c >= q.top) {
			piece = CRect(q.left, c, q.right, std::min(q.bottom, p.top));
		} else {
			piece = CRect(p.left, c, p.right, std::min(p.bottom, q.top));
		}
		AppendRect(piece);
		c = piece.bottom;
		while (i < na && ra[i].bottom <= c) {
			i++;
		}
		while (j < nb && rb[j].bottom <= c) {
			j++;
		}
	}
	if (i < na) {
		AppendFrom(a, c, i);
	} else if (j < nb) {
		AppendFrom(b, c, j);
	}
}

void CRectRegion::buildIntersection(const CRectRegion& a, const CRectRegion& b)
{
	const CRect* ra = a.GetPtr();
	const CRect* rb = b.GetPtr();
	const int na = a.Size();
	const int nb = b.Size();
	int c = std::max(a.FirstTop(), b.FirstTop());
	int i = 0;
	int j = 0;
	for (;;) {
		// Rectangles that end at or above the current row take no part any more.
		while (i < na && ra[i].bottom <= c) {
			i++;
		}
		while (j < nb && rb[j].bottom <= c) {
			j++;
		}
		if (i >= na || j >= nb) {
			break;
		}
		const CRect& p = ra[i];
		const CRect& q = rb[j];
		if (c < p.top || c < q.top) {
			c = std::max(p.top, q.top);
			continue;
		}
		const CRect piece(std::max(p.left, q.left), c, std::min(p.right, q.right), std::min(p.bottom, q.bottom));
		c = piece.bottom;
		if (piece.left < piece.right) {
			AppendRect(piece);
		}
	}
}

void CRectRegion::AddRect(const CRect& rect)
{
	if (rect.IsEmpty()) {
		return;
	}
	if (IsEmpty() || LastBottom() <= rect.top) {
		AppendRect(rect);
		return;
	}
	CRectRegion single;
	single.rects.SetBufferSize(SingleRectCapacity);
	single.rects.Add(rect);
	CRectRegion result;
	result.buildUnion(*this, single);
	result.rects.MoveTo(rects);
}

void CRectRegion::Unite(const CRectRegion& other)
{
	if (&other == this || other.IsEmpty()) {
		return;
	}
	if (IsEmpty()) {
		other.rects.CopyTo(rects);
		return;
	}
	if (other.FirstTop() >= LastBottom()) {
		AppendFrom(other, LastBottom(), 0);
		return;
	}
	CRectRegion result;
	result.buildUnion(*this, other);
	result.rects.MoveTo(rects);
}

void CRectRegion::SetUnion(const CRectRegion& a, const CRectRegion& b)
{
	if (this == &a) {
		Unite(b);
		return;
	}
	if (this == &b) {
		Unite(a);
		return;
	}
	Empty();
	if (a.IsEmpty()) {
		b.rects.CopyTo(rects);
	} else if (b.IsEmpty()) {
		a.rects.CopyTo(rects);
	} else {
		buildUnion(a, b);
	}
}

void CRectRegion::SetUnion(const CRectRegion& source, const CRect& rect)
{
	if (this == &source) {
		AddRect(rect);
		return;
	}
	Empty();
	if (source.IsEmpty()) {
		if (!rect.IsEmpty()) {
			rects.Add(rect);
		}
		return;
	}
	if (rect.IsEmpty()) {
		source.rects.CopyTo(rects);
		return;
	}
	CRectRegion single;
	single.rects.Add(rect);
	buildUnion(source, single);
}

void CRectRegion::Intersect(const CRectRegion& other)
{
	if (other.IsEmpty()) {
		Empty();
		return;
	}
	if (&other == this || IsEmpty()) {
		return;
	}
	if (LastBottom() <= other.FirstTop() || other.LastBottom() <= FirstTop()) {
		Empty();
		return;
	}
	CRectRegion result;
	result.buildIntersection(*this, other);
	result.rects.MoveTo(rects);
}

void CRectRegion::SetIntersection(const CRectRegion& a, const CRectRegion& b)
{
	if (this == &a) {
		Intersect(b);
		return;
	}
	if (this == &b) {
		Intersect(a);
		return;
	}
	Empty();
	if (!a.IsEmpty() && !b.IsEmpty()) {
		buildIntersection(a, b);
	}
}

int CRectRegion::FindRowIndex(int startIndex, int row) const
{
	const int count = rects.Size();
	if (startIndex >= count) {
		return startIndex;
	}
	const CRect* r = rects.GetPtr();
	int i = startIndex < 0 ? 0 : startIndex;
	while (i < count && r[i].bottom <= row) {
		i++;
	}
	return i;
}

int CRectRegion::FindRectAtRow(int startIndex, int row) const
{
	const int index = FindRowIndex(startIndex, row);
	if (index < rects.Size() && rects.GetPtr()[index].top <= row) {
		return index;
	}
	return rects.Size();
}

void CRectRegion::CropRows(int top, int bottom)
{
	if (IsEmpty()) {
		return;
	}
	if (bottom <= FirstTop() || LastBottom() <= top) {
		Empty();
		return;
	}
	const int count = rects.Size();
	CRect* r = rects.GetPtr();
	const int i = FindRowIndex(0, top);
	int j = i;
	while (j < count && r[j].bottom <= bottom) {
		j++;
	}
	if (j < count) {
		if (r[j].top < bottom) {
			r[j].bottom = bottom;
			rects.DeleteAt(j + 1, count - j - 1);
		} else {
			rects.DeleteAt(j, count - j);
		}
	}
	rects.DeleteAt(0, i);
	if (rects.Size() > 0 && rects.GetPtr()[0].top < top) {
		rects.GetPtr()[0].top = top;
	}
}

void CRectRegion::IntersectRect(const CRect& rect)
{
	if (rect.IsEmpty()) {
		Empty();
		return;
	}
	CropRows(rect.top, rect.bottom);
	for (int k = rects.Size() - 1; k >= 0; k--) {
		CRect& current = rects.GetPtr()[k];
		CRect clipped;
		if (!clipped.IntersectRect(current, rect)) {
			rects.DeleteAt(k);
			continue;
		}
		current = clipped;
		if (k + 1 < rects.Size()) {
			const CRect& next = rects.GetPtr()[k + 1];
			if (next.left == current.left && next.right == current.right && current.bottom == next.top) {
				current.bottom = next.bottom;
				rects.DeleteAt(k + 1);
			}
		}
	}
}

void CRectRegion::SetClipped(const CRectRegion& source, const CRect& rect)
{
	if (this == &source) {
		IntersectRect(rect);
		return;
	}
	if (source.IsEmpty() || rect.IsEmpty()) {
		Empty();
		return;
	}
	source.rects.CopyTo(rects);
	IntersectRect(rect);
}

bool CRectRegion::CoversColumns(const CRect& rect, int first, int last) const
{
	const CRect* r = rects.GetPtr();
	for (int k = first; k < last; k++) {
		if (r[k].left > rect.left || r[k].right < rect.right || r[k].bottom != r[k + 1].top) {
			return false;
		}
	}
	return r[last].left <= rect.left && r[last].right >= rect.right;
}

bool CRectRegion::OverlapsColumns(const CRect& rect, int first, int last) const
{
	const CRect* r = rects.GetPtr();
	for (int k = first; k <= last; k++) {
		if (r[k].left < rect.right && rect.left < r[k].right) {
			return true;
		}
	}
	return false;
}

bool CRectRegion::ContainsRect(const CRect& rect) const
{
	if (rect.IsEmpty()) {
		return true;
	}
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	const int i = FindRowIndex(0, rect.top);
	if (i >= count || r[i].top > rect.top) {
		return false;
	}
	int j = i;
	while (j < count && r[j].bottom < rect.bottom) {
		j++;
	}
	if (j >= count || r[j].top >= rect.bottom) {
		return false;
	}
	return CoversColumns(rect, i, j);
}

bool CRectRegion::ContainsRegion(const CRectRegion& other) const
{
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	int start = 0;
	for (int k = 0; k < other.Size(); k++) {
		const CRect& rect = other.GetPtr()[k];
		if (rect.IsEmpty()) {
			continue;
		}
		const int i = FindRowIndex(start, rect.top);
		if (i >= count || r[i].top > rect.top) {
			return false;
		}
		int j = i;
		while (j < count && r[j].bottom < rect.bottom) {
			j++;
		}
		if (j >= count || r[j].top >= rect.bottom || !CoversColumns(rect, i, j)) {
			return false;
		}
		start = i;
	}
	return true;
}

bool CRectRegion::IntersectsRect(const CRect& rect) const
{
	if (rect.IsEmpty() || IsEmpty() || rect.bottom <= FirstTop() || LastBottom() <= rect.top) {
		return false;
	}
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	const int i = FindRowIndex(0, rect.top);
	int j = i;
	while (j < count && r[j].bottom < rect.bottom) {
		j++;
	}
	if (j >= count || r[j].top >= rect.bottom) {
		j--;
	}
	return i <= j && OverlapsColumns(rect, i, j);
}

bool CRectRegion::IntersectsRegion(const CRectRegion& other) const
{
	if (IsEmpty() || other.IsEmpty()) {
		return false;
	}
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	const int first = other.FindRowIndex(0, FirstTop());
	int start = 0;
	for (int k = first; k < other.Size(); k++) {
		const CRect& rect = other.GetPtr()[k];
		if (rect.IsEmpty()) {
			continue;
		}
		const int i = FindRowIndex(start, rect.top);
		if (i >= count) {
			return false;
		}
		int j = i;
		while (j < count && r[j].bottom < rect.bottom) {
			j++;
		}
		if (j >= count || r[j].top >= rect.bottom) {
			j--;
		}
		if (i <= j && OverlapsColumns(rect, i, j)) {
			return true;
		}
		start = i;
	}
	return false;
}

int CRectRegion::GetInnerLeft(int top, int bottom) const
{
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	int i = FindRowIndex(0, top);
	if (i >= count || r[i].top > top) {
		return NoInnerLeft;
	}
	int value = r[i].left;
	while (i + 1 < count && r[i + 1].top < bottom) {
		if (r[i + 1].top > r[i].bottom) {
			return NoInnerLeft;
		}
		value = std::max(value, r[i + 1].left);
		i++;
	}
	return r[i].bottom < bottom ? NoInnerLeft : value;
}

int CRectRegion::GetInnerRight(int top, int bottom) const
{
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	int i = FindRowIndex(0, top);
	if (i >= count || r[i].top > top) {
		return NoInnerRight;
	}
	int value = r[i].right;
	while (i + 1 < count && r[i + 1].top < bottom) {
		if (r[i + 1].top > r[i].bottom) {
			return NoInnerRight;
		}
		value = std::min(value, r[i + 1].right);
		i++;
	}
	return r[i].bottom < bottom ? NoInnerRight : value;
}

CRect CRectRegion::GetInnerRect() const
{
	int left = NoInnerRight;
	int right = NoInnerLeft;
	for (const CRect& r : rects) {
		left = std::max(left, r.left);
		right = std::min(right, r.right);
	}
	if (IsEmpty()) {
		return CRect(NoInnerRight, 0, NoInnerLeft, 0);
	}
	if (left >= right) {
		return CRect();
	}
	return CRect(left, FirstTop(), right, LastBottom());
}

CRect CRectRegion::GetBoundingRect() const
{
	if (IsEmpty()) {
		return CRect();
	}
	int left = NoInnerLeft;
	int right = NoInnerRight;
	for (const CRect& r : rects) {
		left = std::min(left, r.left);
		right = std::max(right, r.right);
	}
	return CRect(left, FirstTop(), right, LastBottom());
}

CRect CRectRegion::GetBoundingRectUnion(const CRect& rect) const
{
	CRect result;
	result.UnionRect(GetBoundingRect(), rect);
	return result;
}

CRect CRectRegion::GetUnionBoundingRect(const CRectRegion& a, const CRectRegion& b)
{
	CRect result;
	result.UnionRect(a.GetBoundingRect(), b.GetBoundingRect());
	return result;
}

CRect CRectRegion::GetIntersectionBoundingRect(const CRectRegion& a, const CRectRegion& b)
{
	CRectRegion common;
	common.SetIntersection(a, b);
	return common.GetBoundingRect();
}

CRect CRectRegion::GetBoundingRectWithin(const CRect& rect) const
{
	CRect result;
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	for (int i = FindRowIndex(0, rect.top); i < count && r[i].top <= rect.bottom; i++) {
		CRect part;
		part.IntersectRect(r[i], rect);
		result.UnionRect(result, part);
	}
	return result;
}

void CRectRegion::BridgeGaps()
{
	for (int k = rects.Size() - 2; k >= 0; k--) {
		const CRect p = rects.GetPtr()[k];
		const CRect q = rects.GetPtr()[k + 1];
		if (p.bottom >= q.top) {
			continue;
		}
		const int l = std::max(p.left, q.left);
		const int r = std::min(p.right, q.right);
		CRect connector(l, p.bottom, r, q.top);
		if (l == r) {
			connector.left = l - 1;
			connector.right = l;
		} else if (r < l) {
			connector.left = r;
			connector.right = l;
		}
		rects.InsertAt(k + 1, connector);
	}
}

void CRectRegion::MergeEqualNeighbours()
{
	for (int k = rects.Size() - 2; k >= 0; k--) {
		CRect& upper = rects.GetPtr()[k];
		const CRect& lower = rects.GetPtr()[k + 1];
		if (upper.left == lower.left && upper.right == lower.right) {
			upper.bottom = lower.bottom;
			rects.DeleteAt(k + 1);
		}
	}
}

void CRectRegion::RemoveEmptyRects()
{
	for (int k = rects.Size() - 1; k >= 0; k--) {
		if (rects.GetPtr()[k].IsEmpty()) {
			rects.DeleteAt(k);
		}
	}
}

bool CRectRegion::IsNormalized() const
{
	const int count = rects.Size();
	const CRect* r = rects.GetPtr();
	for (int k = 0; k < count; k++) {
		if (r[k].IsEmpty() || (k + 1 < count && r[k].bottom > r[k + 1].top)) {
			return false;
		}
	}
	return true;
}

void CRectRegion::rebuildFrom(const CRect* source, int count)
{
	CRectRegion result;
	for (int k = 0; k < count; k++) {
		result.AddRect(source[k]);
	}
	result.rects.MoveTo(rects);
}

} // namespace PAVO4

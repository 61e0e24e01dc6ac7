// Overlap measures of image objects and the operations on their banded regions. The walks rely on children
// lists and regions being ordered by top, so each stops at the first element below the other side.

#include "DAParameters.h"
#include "ImageObject.h"

#include <ZObj/Exceptions.h>
#include <ZObj/FastArray.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

int32_t overlapArea(const CRect& a, const CRect& b)
{
	const int32_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
	const int32_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
	return width > 0 && height > 0 ? width * height : 0;
}

// Sum of the overlaps of an object's children (in top order) with one rectangle.
int32_t childrenOverlapWithRect(const CImageObject& object, const CRect& rect)
{
	int32_t area = 0;
	for (const CImageObject* child = object.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (child->top >= rect.bottom) {
			break;
		}
		if (child->bottom > rect.top) {
			area += overlapArea(child->Rect(), rect);
		}
	}
	return area;
}

} // namespace

int32_t CImageObject::ChildrenAreaInRect(const CRect& rect) const
{
	if (!HasChildren()) {
		return overlapArea(Rect(), rect);
	}
	return childrenOverlapWithRect(*this, rect);
}

int32_t CImageObject::ChildrenOverlap(const CImageObject& other) const
{
	const bool mineHave = HasChildren();
	const bool theirsHave = other.HasChildren();
	if (!mineHave && !theirsHave) {
		return overlapArea(Rect(), other.Rect());
	}
	if (!theirsHave) {
		return childrenOverlapWithRect(*this, other.Rect());
	}
	if (!mineHave) {
		return childrenOverlapWithRect(other, Rect());
	}
	int32_t area = 0;
	const CImageObject* firstCandidate = other.GetFirstChild();
	for (const CImageObject* mine = GetFirstChild(); mine != nullptr; mine = mine->GetNextSibling()) {
		while (firstCandidate != nullptr && firstCandidate->bottom <= mine->top) {
			firstCandidate = firstCandidate->GetNextSibling();
		}
		for (const CImageObject* theirs = firstCandidate; theirs != nullptr && theirs->top < mine->bottom;
			 theirs = theirs->GetNextSibling()) {
			area += overlapArea(mine->Rect(), theirs->Rect());
		}
	}
	return area;
}

int32_t CImageObject::RegionAreaInRect(const CRect& rect) const
{
	if (Region.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: Region.IsEmpty()", 0);
	}
	int32_t area = 0;
	for (int k = 0; k < Region.Size() && rect.bottom >= Region[k].top; k++) {
		if (rect.top < Region[k].bottom) {
			CRect common;
			if (common.IntersectRect(Region[k], rect)) {
				area += common.Width() * common.Height();
			}
		}
	}
	return area;
}

int32_t CImageObject::RegionOverlap(const CImageObject& other) const
{
	if (Region.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: Region.IsEmpty()", 0);
	}
	if (!other.HasChildren()) {
		return RegionAreaInRect(other.Rect());
	}
	int32_t area = 0;
	int first = 0;
	for (const CImageObject* child = other.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		while (first < Region.Size() && Region[first].bottom < child->top) {
			first++;
		}
		for (int k = first; k < Region.Size() && child->bottom >= Region[k].top; k++) {
			area += overlapArea(Region[k], child->Rect());
		}
	}
	return area;
}

void CImageObject::BuildChildrenRegion()
{
	Region.Empty();
	if (!HasChildren()) {
		Region.AddRect(Rect());
		return;
	}
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		Region.AddRect(child->Rect());
	}
	BridgeRegionGaps();
	SplitRegionBands();
}

void CImageObject::BridgeRegionGaps()
{
	Region.BridgeGaps();
}

void CImageObject::SplitRegionBands()
{
	const int32_t d = std::max<int32_t>(1, CDAParameters::Current().Resolution / 6);
	ZObj::CArray<CRect>& rects = Region.Rects();
	for (int k = rects.Size() - 1; k >= 0; k--) {
		const CRect rect = rects[k];
		const int32_t h = rect.Height();
		if (h <= (3 * d) >> 1) {
			continue;
		}
		const int32_t n = (h - 1) / d;
		const int32_t keptBottom = rect.bottom - n * d;
		rects[k].bottom = keptBottom;
		for (int32_t slice = 0; slice < n; slice++) {
			const int32_t top = keptBottom + slice * d;
			rects.InsertAt(k + 1 + slice, CRect(rect.left, top, rect.right, top + d));
		}
	}
}

void CImageObject::SmoothRegionOutline()
{
	const int count = Region.Size();
	if (count < 3) {
		return;
	}
	ZObj::CFastArray<ZObj::CPoint, 32> points;
	points.SetSize(count);
	for (int k = 0; k < count; k++) {
		points[k] = ZObj::CPoint((Region[k].top + Region[k].bottom) / 2, Region[k].right);
	}
	CEdgePolyline(points.GetPtr(), count - 1).MakeConvex();
	int32_t widest = Region[0].right;
	for (int k = 0; k < count; k++) {
		Region[k].right = points[k].y;
		widest = std::max(widest, Region[k].right);
	}
	for (int k = 0; k < count; k++) {
		points[k] = ZObj::CPoint((Region[k].top + Region[k].bottom) / 2, widest - Region[k].left);
	}
	CEdgePolyline(points.GetPtr(), count - 1).MakeConvex();
	for (int k = 0; k < count; k++) {
		Region[k].left = widest - points[k].y;
	}
}

// ---- Convex outline

CEdgePolyline::CEdgePolyline(ZObj::CPoint* points, int last) : points(points), last(last)
{
	if (points == nullptr || last < 2) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: points == nullptr || last < 2", 0);
	}
}

int32_t CEdgePolyline::turn(int a, int b, int c) const
{
	const ZObj::CPoint& pa = points[a];
	const ZObj::CPoint& pb = points[b];
	const ZObj::CPoint& pc = points[c];
	return (pb.x - pa.x) * (pc.y - pb.y) - (pb.y - pa.y) * (pc.x - pb.x);
}

void CEdgePolyline::MakeConvex()
{
	const int L = last;
	int i = 1;
	while (i < L) {
		while (i < L && turn(i - 1, i, i + 1) == 0) {
			i++;
		}
		int c = i;
		while (c < L && turn(c - 1, c, c + 1) < 0) {
			c++;
		}
		if (c >= L) {
			return;
		}
		i = c;
		while (i < L && turn(i - 1, i, i + 1) == 0) {
			i++;
		}
		while (i < L && turn(i - 1, i, i + 1) > 0) {
			i++;
		}
		bool changed = true;
		while (changed) {
			changed = false;
			while (i < L && turn(c, i, i + 1) > 0) {
				i++;
				changed = true;
			}
			while (c >= 1 && turn(c - 1, c, i) > 0) {
				c--;
				changed = true;
			}
		}
		if (!(0 <= c && c < i && i <= L)) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !(0 <= c && c < i && i <= L)", 0);
		}
		if (i > c + 1) {
			Interpolate(c, i);
		}
	}
}

void CEdgePolyline::Interpolate(int c, int i)
{
	ZOBJ_ASSERT(0 <= c && c < i && i <= last);
	const ZObj::CPoint from = points[c];
	const ZObj::CPoint to = points[i];
	const int32_t dx = to.x - from.x;
	for (int k = c + 1; k < i; k++) {
		// Points with equal x share the chord's start value rather than dividing by zero.
		points[k].y = dx == 0 ? from.y : from.y + (points[k].x - from.x) * (to.y - from.y) / dx;
	}
}

} // namespace DAEmbed_PAVO4

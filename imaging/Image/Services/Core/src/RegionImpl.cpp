#include "RegionImpl.h"

#include "Morvane/Geometry/ConvexHull.h"

#include <ZObj/Archive.h>
#include <ZObj/FastArray.h>

#include <algorithm>
#include <climits>

namespace Image {

using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::int64;

namespace {

ZObj::CSerializableClassRegistration<CRegionImpl> registration("Image.Region");

// Crossings of one row stay inline up to this many.
const int InlineCrossings = 10;

struct CInterval {
	int Start;
	int End;
};

int64 floorDiv(int64 numerator, int64 denominator)
{
	if (denominator < 0) {
		numerator = -numerator;
		denominator = -denominator;
	}
	const int64 quotient = numerator / denominator;
	return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

int64 ceilDiv(int64 numerator, int64 denominator)
{
	return -floorDiv(-numerator, denominator);
}

// The pixels of the digital straight segment, both ends included, one coordinate per step.
template <class TVisit> void walkSegment(const CPoint& from, const CPoint& to, TVisit visit)
{
	const int64 dx = to.x > from.x ? static_cast<int64>(to.x) - from.x : static_cast<int64>(from.x) - to.x;
	const int64 dy = to.y > from.y ? static_cast<int64>(to.y) - from.y : static_cast<int64>(from.y) - to.y;
	const int sx = from.x < to.x ? 1 : -1;
	const int sy = from.y < to.y ? 1 : -1;
	int64 error = dx - dy;
	CPoint current = from;
	for (;;) {
		visit(current);
		if (current.x == to.x && current.y == to.y) {
			return;
		}
		if (2 * error > -dy) {
			error -= dy;
			current.x += sx;
		} else {
			error += dx;
			current.y += sy;
		}
	}
}

CRect boundingRectOf(const CPoint* points, int count)
{
	CRect box(points[0].x, points[0].y, points[0].x + 1, points[0].y + 1);
	for (int i = 1; i < count; i++) {
		box.left = std::min(box.left, points[i].x);
		box.top = std::min(box.top, points[i].y);
		box.right = std::max(box.right, points[i].x + 1);
		box.bottom = std::max(box.bottom, points[i].y + 1);
	}
	return box;
}

void checkBoundingArea(const CRect& box)
{
	// Width times height in 32 bits, as an absolute value: only an overflow leaves it below 1.
	const ZObj::int32 area = static_cast<ZObj::int32>(static_cast<ZObj::uint32>(box.right - box.left) *
													  static_cast<ZObj::uint32>(box.bottom - box.top));
	ZOBJ_ASSERT(area != INT_MIN && (area < 0 ? -area : area) >= 1);
}

// -1 above the row, 1 below it, 0 on it.
int sideOf(const CPoint& point, int y)
{
	return point.y < y ? -1 : (point.y > y ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction and arguments

CRegionImpl::CRegionImpl(const CRect& rect)
{
	SetRect(rect);
}

CRegionImpl::CRegionImpl(const CArray<CRect>& rects)
{
	region.SetFromRects(rects);
}

CRegionImpl::CRegionImpl(const CArray<TBitRow>& rows, const CPoint& origin)
{
	region.BuildFromBitRows(rows, origin);
}

CRegionImpl::CRegionImpl(const CRleStroke* lines, int count, const CPoint& origin)
{
	region.BuildFromRleLines(lines, count, origin);
}

CRegionImpl::CRegionImpl(const CRegionImpl& other) : IObject(), IRegion(), region(other.region) {}

CRegionImpl::CRegionImpl(const IRegion* other) : region(Of(other).region) {}

const CRegionImpl& CRegionImpl::Of(const IRegion* region)
{
	const CRegionImpl* own = dynamic_cast<const CRegionImpl*>(region);
	ZOBJ_ASSERT(own != nullptr);
	return *own;
}

CRegionImpl& CRegionImpl::operator=(const CRegionImpl& other)
{
	region = other.region;
	return *this;
}

CRegionImpl& CRegionImpl::operator|=(const CRegionImpl& other)
{
	region.Combine(other.region, Rgn::UniteLines);
	return *this;
}

CRegionImpl& CRegionImpl::operator^=(const CRegionImpl& other)
{
	region.Combine(other.region, Rgn::XorLines);
	return *this;
}

CRegionImpl& CRegionImpl::operator&=(const CRegionImpl& other)
{
	region.Combine(other.region, Rgn::IntersectLines);
	return *this;
}

CRegionImpl& CRegionImpl::operator-=(const CRegionImpl& other)
{
	region.Combine(other.region, Rgn::SubtractLines);
	return *this;
}

// ---------------------------------------------------------------------------------------------------------
// Setting

void CRegionImpl::SetRect(const CRect& rect)
{
	if (rect.right <= rect.left || rect.bottom <= rect.top) {
		region.SetEmpty();
		return;
	}
	region.SetToRect(rect);
}

void CRegionImpl::SetRects(const CArray<CRect>& rects)
{
	region.SetFromRects(rects);
}

void CRegionImpl::SetFromBitRows(const CArray<TBitRow>& rows, const CPoint& origin)
{
	region.BuildFromBitRows(rows, origin);
}

void CRegionImpl::SetFromRLELines(const CRleStroke* lines, int count, const CPoint& origin)
{
	region.BuildFromRleLines(lines, count, origin);
}

void CRegionImpl::Assign(const IRegion* other)
{
	region = Of(other).region;
}

CPtr<IRegion> CRegionImpl::Clone() const
{
	return CPtr<IRegion>(new CRegionImpl(static_cast<const IRegion*>(this)));
}

bool CRegionImpl::IsEqual(const IRegion* other) const
{
	return region.IsEqual(Of(other).region);
}

void CRegionImpl::GetRects(CArray<CRect>& rects) const
{
	region.GetRects(rects);
}

void CRegionImpl::GetBandBoxes(CArray<CRect>& boxes) const
{
	region.GetBandBoxes(boxes);
}

void CRegionImpl::GetConnectedBandBoxes(CArray<CRect>& boxes) const
{
	region.GetConnectedBandBoxes(boxes);
}

bool CRegionImpl::IsRowConvexConnected() const
{
	CArray<CRect> rects;
	region.GetRects(rects);
	return Rgn::IsRunChain(rects);
}

void CRegionImpl::FillRowGaps()
{
	CArray<CRect> boxes;
	region.GetBandBoxes(boxes);
	setFromBoxes(boxes);
}

void CRegionImpl::FillRowGapsAndBridgeRows()
{
	CArray<CRect> boxes;
	region.GetBandBoxes(boxes);
	Rgn::AddVerticalConnectors(boxes);
	setFromBoxes(boxes);
}

void CRegionImpl::FillRowGapsAndConnect()
{
	CArray<CRect> boxes;
	region.GetBandBoxes(boxes);
	Rgn::AddRowConnectors(boxes);
	setFromBoxes(boxes);
}

// ---------------------------------------------------------------------------------------------------------
// Algebra

void CRegionImpl::combineRect(const CRect& rect, Rgn::TLineOperation operation)
{
	CRegionImpl other(rect);
	region.Combine(other.region, operation);
}

void CRegionImpl::Intersect(const IRegion* other)
{
	region.Combine(Of(other).region, Rgn::IntersectLines);
}

void CRegionImpl::IntersectRect(const CRect& rect)
{
	combineRect(rect, Rgn::IntersectLines);
}

void CRegionImpl::Unite(const IRegion* other)
{
	region.Combine(Of(other).region, Rgn::UniteLines);
}

void CRegionImpl::AddRect(const CRect& rect)
{
	region.AddRect(rect);
}

void CRegionImpl::Xor(const IRegion* other)
{
	const CRegionImpl& argument = Of(other);
	if (&argument == this) {
		region.SetEmpty();
		return;
	}
	region.Combine(argument.region, Rgn::XorLines);
}

void CRegionImpl::XorRect(const CRect& rect)
{
	combineRect(rect, Rgn::XorLines);
}

void CRegionImpl::Subtract(const IRegion* other)
{
	const CRegionImpl& argument = Of(other);
	if (&argument == this) {
		region.SetEmpty();
		return;
	}
	region.Combine(argument.region, Rgn::SubtractLines);
}

void CRegionImpl::SubtractRect(const CRect& rect)
{
	combineRect(rect, Rgn::SubtractLines);
}

void CRegionImpl::StretchTwice()
{
	region.ZoomIn2();
}

void CRegionImpl::ShrinkTwice()
{
	region.Scale(1, 2, 1, 2);
}

void CRegionImpl::ZoomOutTwiceAny()
{
	region.ZoomOut2(Rgn::UniteLines, Rgn::HalveLineExpand);
}

void CRegionImpl::ZoomOutTwiceAll()
{
	region.ZoomOut2(Rgn::IntersectLines, Rgn::HalveLineShrink);
}

void CRegionImpl::Scale(const ZObj::rational& horizontal, const ZObj::rational& vertical)
{
	region.Scale(horizontal.Numerator(), horizontal.Denominator(), vertical.Numerator(), vertical.Denominator());
}

void CRegionImpl::Offset(int dx, int dy)
{
	region.Offset(dx, dy);
}

void CRegionImpl::Inflate(int dx, int dy)
{
	region.Dilate(dx, dy);
}

void CRegionImpl::InflateHorizontally(int dx)
{
	region.DilateHorizontally(dx);
}

void CRegionImpl::InflateVertically(int dy)
{
	region.DilateVertically(dy);
}

// ---------------------------------------------------------------------------------------------------------
// Measures and components

CRect CRegionImpl::GetBoundingRect() const
{
	if (region.IsEmpty()) {
		return CRect(0, 0, 0, 0);
	}
	return region.GetBoundingBox();
}

bool CRegionImpl::Intersects(const IRegion* other) const
{
	return region.IntersectsRegion(Of(other).region);
}

bool CRegionImpl::Contains(const IRegion* other) const
{
	return region.ContainsRegion(Of(other).region);
}

int CRegionImpl::GetIntersectionArea(const IRegion* other) const
{
	return region.GetIntersectionArea(Of(other).region);
}

void CRegionImpl::GetConnectedComponents(CArray<CPtr<IRegion>>& components) const
{
	CArray<Rgn::CRegion> parts;
	region.GetConnectivityComponents(parts);
	components.DeleteAll();
	for (const Rgn::CRegion& part : parts) {
		components.Add(CPtr<IRegion>(new CRegionImpl(part)));
	}
}

void CRegionImpl::GetHoles(CArray<CPtr<IRegion>>& holes) const
{
	CArray<Rgn::CRegion> parts;
	region.GetHoles(parts);
	holes.DeleteAll();
	for (const Rgn::CRegion& part : parts) {
		holes.Add(CPtr<IRegion>(new CRegionImpl(part)));
	}
}

void CRegionImpl::FillHoles()
{
	CArray<Rgn::CRegion> parts;
	region.GetHoles(parts);
	for (const Rgn::CRegion& hole : parts) {
		region.Combine(hole, Rgn::UniteLines);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Polygons

void CRegionImpl::SetConvexPolygonRegion(const CPoint* points, int count)
{
	// At least two points; their bounding box, within the area limit.
	ZOBJ_ASSERT(points != nullptr && count >= 2);
	const CRect box = boundingRectOf(points, count);
	checkBoundingArea(box);
	// Per row the extreme outline pixels.
	const int rows = box.bottom - box.top;
	CArray<CInterval> extent;
	extent.SetSize(rows);
	for (CInterval& row : extent) {
		row.Start = INT_MAX;
		row.End = INT_MIN;
	}
	// The outline, point i to point i + 1 and the last back to the first.
	for (int i = 0; i < count; i++) {
		walkSegment(points[i], points[(i + 1) % count], [&](const CPoint& pixel) {
			CInterval& row = extent[pixel.y - box.top];
			row.Start = std::min(row.Start, pixel.x);
			row.End = std::max(row.End, pixel.x + 1);
		});
	}
	// One rectangle per row between its extreme pixels.
	CArray<CRect> rects;
	rects.SetBufferSize(rows);
	for (int i = 0; i < rows; i++) {
		ZOBJ_ASSERT(extent[i].End > extent[i].Start);
		rects.Add(CRect(extent[i].Start, box.top + i, extent[i].End, box.top + i + 1));
	}
	SetRects(rects);
}

void CRegionImpl::SetPolygonRegion(const CPoint* points, int count)
{
	// No points: the empty region.
	if (count == 0) {
		SetRect(CRect(0, 0, 0, 0));
		return;
	}
	ZOBJ_ASSERT(points != nullptr && count > 0);
	// The points' bounding box, within the area limit; a one-row polygon is its box.
	const CRect box = boundingRectOf(points, count);
	checkBoundingArea(box);
	if (box.bottom - box.top == 1) {
		SetRect(box);
		return;
	}
	CArray<CRect> rects;
	ZObj::CFastArray<CInterval, InlineCrossings> crossings;
	// Each row: the crossings of the polygon's edges, filled between pairs.
	for (int y = box.top; y < box.bottom; y++) {
		crossings.DeleteAll();
		// a. A previous vertex off the row.
		int previous = 0;
		int first = 0;
		if (sideOf(points[count - 1], y) != 0) {
			previous = count - 1;
			first = 0;
		} else if (sideOf(points[0], y) != 0) {
			previous = 0;
			first = 1;
		} else {
			int k = 1;
			while (k < count && sideOf(points[k], y) == 0) {
				k++;
			}
			ZOBJ_ASSERT(k < count);
			previous = k;
			first = k + 1;
		}
		// b.
		for (int i = first; i < count;) {
			const CPoint& before = points[previous];
			const CPoint& current = points[i];
			const int currentSide = sideOf(current, y);
			if (currentSide != 0) {
				if (currentSide != sideOf(before, y)) {
					// The edge crosses the row strictly between its ends.
					const int64 numerator =
						(static_cast<int64>(y) - current.y) * (static_cast<int64>(before.x) - current.x);
					const int64 denominator = static_cast<int64>(before.y) - current.y;
					CInterval crossing;
					crossing.Start = static_cast<int>(current.x + floorDiv(numerator, denominator));
					crossing.End = static_cast<int>(current.x + ceilDiv(numerator, denominator) + 1);
					ZOBJ_ASSERT(crossing.Start <= crossing.End);
					crossings.Add(crossing);
				}
				previous = i;
				i++;
				continue;
			}
			// The current vertex lies on the row, alone or opening a run of vertices on it.
			CInterval interval;
			interval.Start = current.x;
			interval.End = current.x + 1;
			int next = (i + 1) % count;
			while (sideOf(points[next], y) == 0) {
				ZOBJ_ASSERT(next != i);
				interval.Start = std::min(interval.Start, points[next].x);
				interval.End = std::max(interval.End, points[next].x + 1);
				next = (next + 1) % count;
			}
			ZOBJ_ASSERT(next != i);
			if (sideOf(points[next], y) != sideOf(before, y)) {
				crossings.Add(interval);
			} else {
				rects.Add(CRect(interval.Start, y, interval.End, y + 1));
			}
			if (next <= i) {
				break;
			}
			previous = next;
			i = next + 1;
		}
		// c.
		ZOBJ_ASSERT(crossings.Size() % 2 == 0);
		// d. Paired left to right by their midpoints.
		std::sort(crossings.begin(), crossings.end(),
				  [](const CInterval& a, const CInterval& b) { return (a.Start + a.End) / 2 < (b.Start + b.End) / 2; });
		for (int k = 0; k + 1 < crossings.Size(); k += 2) {
			rects.Add(CRect(crossings[k].Start, y, crossings[k + 1].End, y + 1));
		}
	}
	// The rows' rectangles make the region.
	SetRects(rects);
}

void CRegionImpl::GetConvexHull(CArray<CPoint>& points) const
{
	// An empty region has no hull.
	points.DeleteAll();
	if (region.IsEmpty()) {
		return;
	}
	// The leftmost and rightmost pixels of the rows; within a band only its first and last rows
	// can be hull vertices.
	CArray<CRect> boxes;
	region.GetBandBoxes(boxes);
	CArray<CPoint> candidates;
	for (const CRect& box : boxes) {
		candidates.Add(CPoint(box.left, box.top));
		candidates.Add(CPoint(box.right - 1, box.top));
		candidates.Add(CPoint(box.left, box.bottom - 1));
		candidates.Add(CPoint(box.right - 1, box.bottom - 1));
	}
	// The geometry library's hull form: anchored at the smallest y, then x; ordered by angle around it;
	// repeated and collinear points dropped.
	const Morvane::Geometry::CPolygon hull = Morvane::Geometry::ConvexHull(candidates.begin(), candidates.Size());
	for (int i = 0; i < hull.GetVertexCount(); i++) {
		points.Add(hull[i]);
	}
}

} // namespace Image

// Polygon stack scan and Graham scan over integer points, and the hull of a run-length region.

#include "../RegionConvexHull.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace Image {

using ZObj::CArray;
using ZObj::CPoint;

namespace {

const char* const HullSource = "Image/Libraries/Algorithms/src/RegionConvexHull";

[[noreturn]] void hullError(const wchar_t* text, int line)
{
	ZObj::GenerateInternalError(0, text, L"", HullSource, line, 0);
}

// True when b must leave the stack before q is pushed: q turns the wrong way, or b lies on the way from a
// to q. A q that turns straight back keeps b.
bool dropsMiddle(const CPoint& a, const CPoint& b, const CPoint& q)
{
	const int cross = (b.x - a.x) * (q.y - b.y) - (b.y - a.y) * (q.x - b.x);
	const int dot = (b.x - a.x) * (q.x - b.x) + (b.y - a.y) * (q.y - b.y);
	return cross < 0 || (cross == 0 && dot >= 0);
}

void simplifyChain(const CArray<CPoint>& raw, CArray<CPoint>& out, int line)
{
	out.DeleteAll();
	const int n = raw.Size();
	if (n == 0) {
		hullError(L"empty border chain", line);
	}
	out.Add(raw[0]);
	for (int i = 1; i + 1 < n; i++) {
		const bool innerOfVertical = raw[i].x == raw[i - 1].x && raw[i].x == raw[i + 1].x &&
									 raw[i].y == raw[i - 1].y + 1 && raw[i].y == raw[i + 1].y - 1;
		if (!innerOfVertical) {
			out.Add(raw[i]);
		}
	}
	if (n >= 2) {
		out.Add(raw[n - 1]);
	}
}

struct CPointHash {
	std::size_t operator()(const CPoint& p) const
	{
		return std::hash<ZObj::uint64>()((static_cast<ZObj::uint64>(static_cast<ZObj::uint32>(p.x)) << 32) |
										 static_cast<ZObj::uint32>(p.y));
	}
};

struct CKeptPoint {
	CPoint Point;
	ZObj::int64 Dx;
	ZObj::int64 Dy;
	ZObj::int64 Distance;
};

} // namespace

void CalculateRegionSideBorders(IRegion* region, CArray<CPoint>& leftBorder, CArray<CPoint>& rightBorder)
{
	if (region == nullptr || region->IsEmpty()) {
		hullError(L"side borders of an empty region", __LINE__);
	}
	const ZObj::CRect box = region->GetBoundingRect();
	CArray<CPoint> rawLeft;
	CArray<CPoint> rawRight;
	for (int y = box.top; y < box.bottom; y++) {
		const CRleStroke* line = region->GetRLELine(y);
		if (IsRleTerminator(*line)) {
			continue;
		}
		const CRleStroke* last = line;
		while (!IsRleTerminator(last[1])) {
			last++;
		}
		rawLeft.Add(CPoint(line->Start, y));
		rawRight.Add(CPoint(last->End - 1, y));
	}
	simplifyChain(rawLeft, leftBorder, __LINE__);
	simplifyChain(rawRight, rightBorder, __LINE__);
}

void CalculateConvexHullOfPolygon(const CArray<CPoint>& points, CHullPoints& hull)
{
	hull.DeleteAll();
	const int n = points.Size();
	if (n == 0) {
		hullError(L"hull of no points", __LINE__);
	}
	if (n == 1) {
		hull.Add(points[0]);
		return;
	}
	hull.Add(points[0]);
	hull.Add(points[1]);
	for (int i = 2; i <= n; i++) {
		const CPoint& q = points[i == n ? 0 : i];
		for (;;) {
			const int top = hull.Size();
			if (top >= 2 && dropsMiddle(hull[top - 2], hull[top - 1], q)) {
				hull.SetSize(top - 1);
				if (hull.Size() >= 2) {
					continue;
				}
			}
			break;
		}
		hull.Add(q);
	}
	hull.SetSize(hull.Size() - 1);
	if (hull.Size() < 2) {
		hullError(L"polygon hull with fewer than two vertices", __LINE__);
	}
}

void CalculateConvexHullOfPointSet(const CArray<CPoint>& points, CHullPoints& hull)
{
	hull.DeleteAll();
	if (points.Size() == 0) {
		hullError(L"hull of no points", __LINE__);
	}
	CPoint anchor = points[0];
	for (int i = 1; i < points.Size(); i++) {
		if (points[i].y < anchor.y || (points[i].y == anchor.y && points[i].x < anchor.x)) {
			anchor = points[i];
		}
	}
	std::unordered_set<CPoint, CPointHash> seen;
	std::vector<CKeptPoint> kept;
	for (int i = 0; i < points.Size(); i++) {
		const CPoint& p = points[i];
		if (p == anchor || !seen.insert(p).second) {
			continue;
		}
		const ZObj::int64 dx = p.x - anchor.x;
		const ZObj::int64 dy = p.y - anchor.y;
		kept.push_back(CKeptPoint{p, dx, dy, dx * dx + dy * dy});
	}
	std::sort(kept.begin(), kept.end(), [](const CKeptPoint& u, const CKeptPoint& v) {
		const ZObj::int64 cross = u.Dx * v.Dy - u.Dy * v.Dx;
		return cross != 0 ? cross > 0 : u.Distance < v.Distance;
	});
	if (kept.empty()) {
		hull.Add(anchor);
		return;
	}
	if (kept.size() == 1) {
		hull.Add(kept[0].Point);
		hull.Add(anchor);
		return;
	}
	hull.Add(kept.back().Point);
	hull.Add(anchor);
	for (const CKeptPoint& record : kept) {
		while (dropsMiddle(hull[hull.Size() - 2], hull[hull.Size() - 1], record.Point)) {
			if (hull.Size() <= 2) {
				hullError(L"point-set hull popped below two vertices", __LINE__);
			}
			hull.SetSize(hull.Size() - 1);
		}
		hull.Add(record.Point);
	}
	hull.SetSize(hull.Size() - 1);
	if (hull.Size() < 3) {
		hullError(L"point-set hull of collinear points", __LINE__);
	}
}

ZObj::CPtr<IRegion> CalculateRegionConvexHull(IRegion* region)
{
	if (region == nullptr || region->IsEmpty()) {
		hullError(L"hull of an empty region", __LINE__);
	}
	const ZObj::CRect box = region->GetBoundingRect();
	if (box.Width() == 1 || box.Height() == 1) {
		return ZObj::CPtr<IRegion>(region);
	}
	CArray<CPoint> left;
	CArray<CPoint> right;
	CalculateRegionSideBorders(region, left, right);
	// Right border downwards, then the left border upwards without the points the right border holds.
	CArray<CPoint> polygon;
	polygon.AddArray(right);
	const int n = left.Size();
	if (left[n - 1] != right[right.Size() - 1]) {
		polygon.Add(left[n - 1]);
	}
	for (int i = n - 2; i >= 1; i--) {
		polygon.Add(left[i]);
	}
	if (n >= 2 && left[0] != right[0]) {
		polygon.Add(left[0]);
	}
	CHullPoints vertices;
	CalculateConvexHullOfPolygon(polygon, vertices);
	ZObj::CPtr<IRegion> hull = ZObj::CreateObject<IRegion>("Image.Region");
	hull->SetConvexPolygonRegion(vertices.GetPtr(), vertices.Size());
	if (!hull->Contains(region) || hull->GetBoundingRect() != box) {
		hullError(L"region hull does not cover its region", __LINE__);
	}
	return hull;
}

} // namespace Image

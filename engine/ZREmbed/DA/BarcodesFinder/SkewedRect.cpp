#include "SkewedRect.h"

#include "BarcodeArea.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <vector>

namespace DAEmbed_PAVO4 {

namespace {

int64_t Cross(const TPoint16& o, const TPoint16& a, const TPoint16& b)
{
	return static_cast<int64_t>(a.x - o.x) * (b.y - o.y) - static_cast<int64_t>(a.y - o.y) * (b.x - o.x);
}

} // namespace

// ---- CSkewedRect

TRect16 CSkewedRect::BoundingBox() const
{
	return TRect16(std::min(P[0].x, P[3].x), std::min(P[0].y, P[1].y), std::max(P[1].x, P[2].x),
				   std::max(P[2].y, P[3].y));
}

// The band between the sides (P[first], P[second]) and (P[third], P[fourth]); `sideFirst`: inside means on
// the positive side of the first line and not of the other (else the other way round).
bool CSkewedRect::isBetween(const TPoint16& p, int32_t t, int first, int second, int third, int fourth,
							bool sideFirst) const
{
	const TPoint16& p0 = P[first];
	const TPoint16& end = P[second];
	if (P[0] == P[1] && P[0] == P[3]) {
		return static_cast<int64_t>(SquaredDistance(p, P[0])) <= static_cast<int64_t>(t) * t;
	}
	if (p0 == end) {
		// Collapsed to a segment from p0 to the other corner.
		const TPoint16& other = first == 0 && second == 3 ? P[1] : P[3];
		const CShortLine line(P[0], other);
		if (!line.Contains(p)) {
			return false;
		}
		const bool along = first == 0 && second == 3 ? static_cast<int64_t>(other.x - P[0].x) * (other.x - p.x) > 0
													 : static_cast<int64_t>(other.y - P[0].y) * (other.y - p.y) > 0;
		const int64_t t2 = static_cast<int64_t>(t) * t;
		return along || SquaredDistance(p, P[0]) <= t2 || SquaredDistance(p, other) <= t2;
	}
	const CShortLine a(p0, end);
	const CShortLine b(P[third], P[fourth]);
	const bool inside =
		sideFirst ? a.IsOnPositiveSide(p) && !b.IsOnPositiveSide(p) : b.IsOnPositiveSide(p) && !a.IsOnPositiveSide(p);
	return inside || a.IsWithin(p, t) || b.IsWithin(p, t);
}

bool CSkewedRect::IsBetweenLeftAndRight(const TPoint16& p, int32_t t) const
{
	if (P[3].y < P[0].y || P[1].x < P[0].x || P[2].y < P[1].y || P[2].x < P[3].x) {
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: P[3].y < P[0].y || P[1].x < P[0].x || P[2].y < P[1].y || P[2].x < P[3].x", 0);
	}
	return isBetween(p, t, 0, 3, 1, 2, true);
}

bool CSkewedRect::IsBetweenTopAndBottom(const TPoint16& p, int32_t t) const
{
	if (P[3].y < P[0].y || P[1].x < P[0].x || P[2].y < P[1].y || P[2].x < P[3].x) {
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: P[3].y < P[0].y || P[1].x < P[0].x || P[2].y < P[1].y || P[2].x < P[3].x", 0);
	}
	// Inside: on the positive side of the bottom line and not of the top line.
	return isBetween(p, t, 0, 1, 3, 2, false);
}

bool CSkewedRect::ContainsAll(const TPoint16 (&corners)[4], int32_t horizontal, int32_t vertical) const
{
	for (int i : {0, 1, 3, 2}) {
		if (!IsBetweenTopAndBottom(corners[i], vertical) || !IsBetweenLeftAndRight(corners[i], horizontal)) {
			return false;
		}
	}
	return true;
}

bool CSkewedRect::ContainsAny(const TPoint16 (&corners)[4], int32_t horizontal, int32_t vertical) const
{
	for (int i : {0, 1, 3, 2}) {
		if (IsBetweenTopAndBottom(corners[i], vertical) && IsBetweenLeftAndRight(corners[i], horizontal)) {
			return true;
		}
	}
	return false;
}

// ---- CConvexHull

void CConvexHull::AddPoint(const TPoint16& p)
{
	// The hull of the vertices and the point, without points on edges, starting at the upper-left-most
	// vertex (smallest y, then smallest x) and turning clockwise on the page.
	std::vector<TPoint16> points(vertices.begin(), vertices.end());
	if (std::find(points.begin(), points.end(), p) != points.end()) {
		return;
	}
	points.push_back(p);
	std::sort(points.begin(), points.end(),
			  [](const TPoint16& a, const TPoint16& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
	std::vector<TPoint16> hull;
	if (points.size() <= 2) {
		hull = points;
	} else {
		hull.resize(2 * points.size());
		size_t k = 0;
		for (size_t i = 0; i < points.size(); i++) {
			while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
				k--;
			}
			hull[k++] = points[i];
		}
		for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
			while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
				k--;
			}
			hull[k++] = points[i];
		}
		hull.resize(k - 1);
	}
	const auto first = std::min_element(hull.begin(), hull.end(), [](const TPoint16& a, const TPoint16& b) {
		return a.y != b.y ? a.y < b.y : a.x < b.x;
	});
	std::rotate(hull.begin(), first, hull.end());
	if (static_cast<int>(hull.size()) == vertices.Size() && std::equal(hull.begin(), hull.end(), vertices.begin())) {
		return;
	}
	vertices.DeleteAll();
	for (const TPoint16& v : hull) {
		vertices.Add(v);
	}
	dirty = true;
}

void CConvexHull::AddRect(const TRect16& r)
{
	AddPoint(TPoint16(r.right, r.bottom));
	AddPoint(TPoint16(r.left, r.bottom));
	AddPoint(TPoint16(r.left, r.top));
	AddPoint(TPoint16(r.right, r.top));
}

const CSkewedRect& CConvexHull::GetEnclosingRect()
{
	if (dirty) {
		rect = FindMinimumRect();
		dirty = false;
	}
	return rect;
}

CSkewedRect CConvexHull::FindRectAlong(const CShortLine& line) const
{
	// Per family the supporting lines of smallest and largest c (the first met on ties).
	auto extremes = [this](auto make, CShortLine& low, CShortLine& high) {
		for (int i = 0; i < vertices.Size(); i++) {
			const CShortLine l = make(vertices[i]);
			if (i == 0 || l.C() < low.C()) {
				low = l;
			}
			if (i == 0 || l.C() > high.C()) {
				high = l;
			}
		}
	};
	CShortLine parLow = line, parHigh = line, perLow = line, perHigh = line;
	extremes([&](const TPoint16& p) { return line.ParallelThrough(p); }, parLow, parHigh);
	extremes([&](const TPoint16& p) { return line.PerpendicularThrough(p); }, perLow, perHigh);
	const bool flat = line.A() == line.B() || std::abs(line.A()) < std::abs(line.B());
	CShortLine h1 = flat ? parLow : perLow, h2 = flat ? parHigh : perHigh;
	CShortLine v1 = flat ? perLow : parLow, v2 = flat ? perHigh : parHigh;
	if (v1.A() > 0) {
		std::swap(v1, v2);
	}
	if (h1.B() > 0) {
		std::swap(h1, h2);
	}
	return CSkewedRect(h1.Intersection(v1), h1.Intersection(v2), h2.Intersection(v2), h2.Intersection(v1));
}

CSkewedRect CConvexHull::FindMinimumRect() const
{
	if (vertices.IsEmpty()) {
		return CSkewedRect();
	}
	if (vertices.Size() == 1) {
		return CSkewedRect(vertices[0], vertices[0], vertices[0], vertices[0]);
	}
	CSkewedRect best;
	int64_t bestSize = -1;
	for (int i = 1; i < vertices.Size(); i++) {
		const CSkewedRect r = FindRectAlong(CShortLine(vertices[i - 1], vertices[i]));
		const int64_t size = static_cast<int64_t>(r.SideA()) * r.SideB();
		if (bestSize < 0 || size < bestSize) {
			best = r;
			bestSize = size;
		}
	}
	return best;
}

} // namespace DAEmbed_PAVO4

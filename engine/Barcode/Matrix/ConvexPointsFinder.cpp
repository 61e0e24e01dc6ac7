#include "ConvexPointsFinder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Barcodes_PAVO4 {

using ZObj::CPoint;

namespace {

// Candidate points of a region: both ends of every stretch, line by line, left to right.
template <class Score> CPoint findBest(const CRegionStretches& region, Score score)
{
	CPoint best(-1, -1);
	double bestScore = 0;
	for (const TPlateauStretch& s : region) {
		const CPoint ends[2] = {CPoint(s.Left, s.Y), CPoint(s.Right - 1, s.Y)};
		for (const CPoint& p : ends) {
			double value = 0;
			if (score(p, value) && value > bestScore) {
				bestScore = value;
				best = p;
			}
		}
	}
	return best;
}

// Which side of the line through a and b the point lies on, as the sign of the returned value.
double side(const CPoint& a, const CPoint& b, const CPoint& p)
{
	const double k = static_cast<double>(b.y - a.y) / (b.x - a.x);
	return (p.x - a.x) * k + a.y - p.y;
}

} // namespace

CPoint CConvexPointsFinder::FindFarthestPoint(const CRegionStretches& region, const CPoint& point)
{
	return findBest(region, [&point](const CPoint& p, double& value) {
		const double dx = p.x - point.x;
		const double dy = p.y - point.y;
		value = dx * dx + dy * dy;
		return true;
	});
}

CPoint CConvexPointsFinder::FindFarthestPointFromLine(const CRegionStretches& region, const CPoint& a, const CPoint& b,
													  const CPoint* exclude)
{
	const double squaredLength =
		static_cast<double>(a.x - b.x) * (a.x - b.x) + static_cast<double>(a.y - b.y) * (a.y - b.y);
	return findBest(region, [&](const CPoint& p, double& value) {
		if (exclude != nullptr) {
			if (a.x != b.x) {
				if (side(a, b, *exclude) * side(a, b, p) > 0) {
					return false;
				}
			} else if ((p.x > a.x && exclude->x > a.x) || (p.x < a.x && exclude->x < a.x)) {
				return false;
			}
		}
		value = std::fabs(static_cast<double>(b.y - a.y) * (p.x - a.x) - static_cast<double>(p.y - a.y) * (b.x - a.x));
		value /= squaredLength > 0 ? squaredLength : 1;
		return true;
	});
}

bool CConvexPointsFinder::OrderCorners(CornerQuad& corners, const std::vector<CPoint>& points)
{
	if (points.size() != 4) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"four corners expected", static_cast<int>(points.size()));
	}
	// The two highest points form the top pair, the first of equals winning.
	int first = 0;
	for (int i = 1; i < 4; i++) {
		if (points[static_cast<size_t>(i)].y < points[static_cast<size_t>(first)].y) {
			first = i;
		}
	}
	int second = -1;
	for (int i = 0; i < 4; i++) {
		if (i != first && (second < 0 || points[static_cast<size_t>(i)].y < points[static_cast<size_t>(second)].y)) {
			second = i;
		}
	}
	const CPoint& p = points[static_cast<size_t>(first)];
	const CPoint& q = points[static_cast<size_t>(second)];
	const bool firstIsLeft = p.x < q.x;
	corners.Points[0] = firstIsLeft ? p : q;
	corners.Points[1] = firstIsLeft ? q : p;
	std::vector<CPoint> rest;
	for (int i = 0; i < 4; i++) {
		if (i != first && i != second) {
			rest.push_back(points[static_cast<size_t>(i)]);
		}
	}
	const bool restFirstIsLeft = rest[0].x < rest[1].x;
	corners.Points[3] = restFirstIsLeft ? rest[0] : rest[1];
	corners.Points[2] = restFirstIsLeft ? rest[1] : rest[0];
	const CPoint* c = corners.Points;
	return !(c[0].y == c[3].y || c[1].y == c[2].y || c[0].x == c[1].x || c[3].x == c[2].x);
}

bool CConvexPointsFinder::FindCorners(CornerQuad& corners, const CRegionStretches& region)
{
	if (region.empty()) {
		return false;
	}
	// The centre of the bounding rectangle and the point farthest from it.
	int left = region[0].Left, right = region[0].Right, top = region[0].Y, bottom = region[0].Y + 1;
	for (const TPlateauStretch& s : region) {
		left = std::min(left, s.Left);
		right = std::max(right, s.Right);
		top = std::min(top, s.Y);
		bottom = std::max(bottom, s.Y + 1);
	}
	const CPoint c((left + right) / 2, (top + bottom) / 2);
	const CPoint p0 = FindFarthestPoint(region, c);
	if (p0.x < 0) {
		return false;
	}
	// The corner opposite lies beyond the line through the centre perpendicular to it.
	CPoint other;
	if (p0.x == c.x) {
		other = CPoint(c.x + 10, c.y);
	} else if (p0.y == c.y) {
		other = CPoint(c.x, c.y + 10);
	} else {
		const double k = static_cast<double>(c.y - p0.y) / (c.x - p0.x);
		const double v = c.y + (-1 / k) * 10;
		other = CPoint(c.x + 10, static_cast<int>(v > 0 ? v + 0.5 : v - 0.5));
	}
	const CPoint p1 = FindFarthestPointFromLine(region, c, other, &p0);
	if (p1.x < 0) {
		return false;
	}
	// The two other corners lie farthest from the diagonal, one on each side; a region too thin to have
	// them has no quadrilateral.
	const CPoint p2 = FindFarthestPointFromLine(region, p0, p1, nullptr);
	if (p2.x < 0) {
		return false;
	}
	const CPoint p3 = FindFarthestPointFromLine(region, p0, p1, &p2);
	if (p3.x < 0) {
		return false;
	}
	return OrderCorners(corners, {p0, p1, p2, p3});
}

} // namespace Barcodes_PAVO4

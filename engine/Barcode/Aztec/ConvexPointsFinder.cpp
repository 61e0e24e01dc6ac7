#include "ConvexPointsFinder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace Barcodes_PAVO4 {

CAztecRegion::CAztecRegion(const std::vector<TPlateauStretch>& stretches_) : stretches(stretches_)
{
	std::sort(stretches.begin(), stretches.end(), [](const TPlateauStretch& a, const TPlateauStretch& b) {
		return a.Y != b.Y ? a.Y < b.Y : a.Left < b.Left;
	});
}

CRect CAztecRegion::GetBoundingRect() const
{
	if (stretches.empty()) {
		return CRect(0, 0, 0, 0);
	}
	CRect rect(stretches.front().Left, stretches.front().Y, stretches.front().Right, stretches.back().Y + 1);
	for (const TPlateauStretch& s : stretches) {
		rect.left = std::min(rect.left, s.Left);
		rect.right = std::max(rect.right, s.Right);
	}
	return rect;
}

CAztecRegion CAztecRegion::Transposed() const
{
	const CRect box = GetBoundingRect();
	const int width = box.right - box.left, height = box.bottom - box.top;
	std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
	for (const TPlateauStretch& s : stretches) {
		for (int x = s.Left; x < s.Right; x++) {
			pixels[static_cast<size_t>(x - box.left) * height + (s.Y - box.top)] = 1;
		}
	}
	std::vector<TPlateauStretch> result;
	for (int x = 0; x < width; x++) {
		const unsigned char* column = &pixels[static_cast<size_t>(x) * height];
		for (int y = 0; y < height;) {
			if (column[y] == 0) {
				y++;
				continue;
			}
			const int start = y;
			while (y < height && column[y] != 0) {
				y++;
			}
			result.push_back(TPlateauStretch{box.left + x, box.top + start, box.top + y});
		}
	}
	CAztecRegion region;
	region.stretches = result;
	return region;
}

namespace {

// Visits the candidate points in their fixed order.
template <typename Visit> void forEachCandidate(const CAztecRegion& region, Visit visit)
{
	for (const TPlateauStretch& s : region.Stretches()) {
		visit(CPoint(s.Left, s.Y));
		visit(CPoint(s.Right - 1, s.Y));
	}
}

} // namespace

CPoint CConvexPointsFinder::FindFarthestPoint(const CAztecRegion& region, const CPoint& point)
{
	CPoint best(-1, -1);
	long long bestScore = 0;
	forEachCandidate(region, [&](const CPoint& p) {
		const long long dx = p.x - point.x, dy = p.y - point.y;
		const long long score = dx * dx + dy * dy;
		if (score > bestScore) {
			bestScore = score;
			best = p;
		}
	});
	return best;
}

CPoint CConvexPointsFinder::FindFarthestPointFromLine(const CAztecRegion& region, const CPoint& p0, const CPoint& p1,
	const CPoint* exclude)
{
	const double length = static_cast<double>(p0.x - p1.x) * (p0.x - p1.x) + static_cast<double>(p0.y - p1.y) * (p0.y - p1.y);
	auto side = [&](const CPoint& p) {
		const double k = static_cast<double>(p1.y - p0.y) / (p1.x - p0.x);
		return (p.x - p0.x) * k + p0.y - p.y;
	};
	auto skipped = [&](const CPoint& p) {
		if (exclude == nullptr) {
			return false;
		}
		if (p0.x == p1.x) {
			return (p.x > p0.x && exclude->x > p0.x) || (p.x < p0.x && exclude->x < p0.x);
		}
		return side(*exclude) * side(p) > 0;
	};
	CPoint best(-1, -1);
	double bestScore = 0;
	forEachCandidate(region, [&](const CPoint& p) {
		if (skipped(p)) {
			return;
		}
		const double score = std::fabs(static_cast<double>(p1.y - p0.y) * (p.x - p0.x) -
			static_cast<double>(p.y - p0.y) * (p1.x - p0.x)) / length;
		if (score > bestScore) {
			bestScore = score;
			best = p;
		}
	});
	return best;
}

bool CConvexPointsFinder::OrderCorners(TCornerQuad& corners, const std::vector<CPoint>& points)
{
	if (points.size() != 4) {
		ZObj::GenerateInternalError(0, L"corner ordering needs four points", L"", __FILE__, __LINE__,
			static_cast<int>(points.size()));
	}
	std::vector<CPoint> rest = points;
	auto takeTopmost = [&rest]() {
		size_t best = 0;
		for (size_t i = 1; i < rest.size(); i++) {
			if (rest[i].y < rest[best].y) {
				best = i;
			}
		}
		const CPoint p = rest[best];
		rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(best));
		return p;
	};
	const CPoint a = takeTopmost();
	const CPoint b = takeTopmost();
	// On equal x the second of a pair is the left one of the top pair, the later one of the bottom pair.
	const bool aLeft = a.x < b.x;
	corners.Points[0] = aLeft ? a : b;
	corners.Points[1] = aLeft ? b : a;
	const bool firstLeft = rest[0].x < rest[1].x;
	corners.Points[3] = firstLeft ? rest[0] : rest[1];
	corners.Points[2] = firstLeft ? rest[1] : rest[0];
	const CPoint* p = corners.Points;
	return !(p[0].y == p[3].y || p[1].y == p[2].y || p[0].x == p[1].x || p[3].x == p[2].x);
}

bool CConvexPointsFinder::FindCorners(TCornerQuad& corners, const CAztecRegion& region)
{
	const CRect box = region.GetBoundingRect();
	const CPoint c((box.left + box.right) / 2, (box.top + box.bottom) / 2);
	const CPoint p0 = FindFarthestPoint(region, c);
	if (p0.x < 0) {
		return false;
	}
	// The line through the centre across the direction of the first corner.
	CPoint l1;
	if (p0.x == c.x) {
		l1 = CPoint(c.x + 10, c.y);
	} else if (p0.y == c.y) {
		l1 = CPoint(c.x, c.y + 10);
	} else {
		const double k = static_cast<double>(c.y - p0.y) / (c.x - p0.x);
		const double v = c.y + (-1 / k) * 10;
		l1 = CPoint(c.x + 10, static_cast<int>(v > 0 ? v + 0.5 : v - 0.5));
	}
	const CPoint p1 = FindFarthestPointFromLine(region, c, l1, &p0);
	if (p1.x < 0) {
		return false;
	}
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

// Convex hulls of point sets, polygons and regions; OpenCV judges random point sets.

#include "AlgorithmsTestTools.h"

#include "Image/Libraries/Algorithms/RegionConvexHull.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>

using Image::CHullPoints;
using ZObj::CArray;
using ZObj::CPoint;

namespace {

typedef std::vector<std::pair<int, int>> TPoints;

TPoints pointsOf(const CHullPoints& hull)
{
	TPoints result;
	for (int i = 0; i < hull.Size(); i++) {
		result.emplace_back(hull[i].x, hull[i].y);
	}
	return result;
}

CArray<CPoint> arrayOf(const TPoints& points)
{
	CArray<CPoint> result;
	for (const auto& p : points) {
		result.Add(CPoint(p.first, p.second));
	}
	return result;
}

// Every turn positive, no vertex on the segment of its neighbours.
void expectStrictlyClockwise(const TPoints& hull)
{
	const std::size_t n = hull.size();
	if (n < 3) {
		return;
	}
	for (std::size_t i = 0; i < n; i++) {
		const auto& a = hull[i];
		const auto& b = hull[(i + 1) % n];
		const auto& c = hull[(i + 2) % n];
		const long long cross = static_cast<long long>(b.first - a.first) * (c.second - b.second) -
								static_cast<long long>(b.second - a.second) * (c.first - b.first);
		EXPECT_GT(cross, 0) << "at vertex " << i + 1;
	}
}

ZObj::CPtr<Image::IRegion> regionOf(const std::vector<std::string>& rows)
{
	ZObj::CPtr<Image::IRegion> region = ZObj::CreateObject<Image::IRegion>("Image.Region");
	ZObj::CArray<Image::IRegion::TBitRow> bits;
	for (const std::string& row : rows) {
		bits.Add(Image::IRegion::TBitRow());
		for (std::size_t x = 0; x < row.size(); x++) {
			if (row[x] == '#') {
				bits[bits.Size() - 1].Set(static_cast<int>(x));
			}
		}
	}
	region->SetFromBitRows(bits, CPoint(0, 0));
	return region;
}

} // namespace

TEST(RegionConvexHullTest, PointSetHulls)
{
	struct {
		TPoints Points;
		TPoints Expected;
	} cases[] = {
		{{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{0, 3}, {0, 0}, {3, 0}, {3, 3}}},
		{{{3, 3}, {0, 3}, {3, 0}, {0, 0}, {3, 3}, {1, 1}, {0, 0}, {2, 0}}, {{0, 3}, {0, 0}, {3, 0}, {3, 3}}},
		{{{5, 5}, {5, 5}}, {{5, 5}}},
		{{{7, 2}, {1, 1}, {7, 2}}, {{7, 2}, {1, 1}}},
	};
	for (auto& c : cases) {
		CHullPoints hull;
		hull.Add(CPoint(99, 99));
		Image::CalculateConvexHullOfPointSet(arrayOf(c.Points), hull);
		EXPECT_EQ(c.Expected, pointsOf(hull));
	}
	CHullPoints hull;
	EXPECT_INTERNAL_ERROR(Image::CalculateConvexHullOfPointSet(arrayOf({{0, 0}, {1, 1}, {2, 2}}), hull));
	EXPECT_INTERNAL_ERROR(Image::CalculateConvexHullOfPointSet(CArray<CPoint>(), hull));
	EXPECT_INTERNAL_ERROR(Image::CalculateConvexHullOfPolygon(CArray<CPoint>(), hull));
}

TEST(RegionConvexHullTest, PointSetHullsEqualOpenCVs)
{
	std::mt19937 random(18);
	std::vector<unsigned char> blob;
	std::vector<TPoints> sets;
	for (int s = 0; s < 40; s++) {
		TPoints points;
		const int count = 3 + static_cast<int>(random() % 60);
		const int span = 5 + static_cast<int>(random() % 500);
		for (int i = 0; i < count; i++) {
			points.emplace_back(static_cast<int>(random() % span), static_cast<int>(random() % span));
		}
		sets.push_back(points);
	}
	std::string text;
	for (const TPoints& points : sets) {
		text += std::to_string(points.size());
		for (const auto& p : points) {
			text += " " + std::to_string(p.first) + " " + std::to_string(p.second);
		}
		text += "\n";
	}
	blob.assign(text.begin(), text.end());
	const std::string script = R"PY(
import sys
import numpy as np
import cv2
for line in open(sys.argv[1]):
    v = [int(t) for t in line.split()]
    pts = np.array(v[1:], dtype=np.int32).reshape((-1, 2))
    if len(np.unique(pts, axis=0)) < 3 or np.linalg.matrix_rank(pts - pts[0]) < 2:
        print(-1)
        continue
    hull = cv2.convexHull(pts, clockwise=False, returnPoints=True).reshape((-1, 2))
    print(len(hull), ' '.join('%d %d' % (x, y) for x, y in hull))
)PY";
	const std::vector<long long> numbers = AlgorithmsTest::Numbers(AlgorithmsTest::RunPython(script, {&blob}));
	std::size_t at = 0;
	for (const TPoints& points : sets) {
		ASSERT_LT(at, numbers.size());
		const long long count = numbers[at++];
		CHullPoints hull;
		if (count < 0) {
			continue;
		}
		std::set<std::pair<int, int>> expected;
		for (long long k = 0; k < count; k++) {
			expected.emplace(static_cast<int>(numbers[at]), static_cast<int>(numbers[at + 1]));
			at += 2;
		}
		Image::CalculateConvexHullOfPointSet(arrayOf(points), hull);
		const TPoints ours = pointsOf(hull);
		const std::set<std::pair<int, int>> oursSet(ours.begin(), ours.end());
		EXPECT_EQ(expected, oursSet);
		expectStrictlyClockwise(ours);
	}
}

TEST(RegionConvexHullTest, SideBordersAndRegionHull)
{
	const ZObj::CPtr<Image::IRegion> region = regionOf({
		"..#...",
		".###..",
		".####.",
		".####.",
		".####.",
		"..#...",
	});
	CArray<CPoint> left;
	CArray<CPoint> right;
	Image::CalculateRegionSideBorders(region, left, right);
	// The vertical left side keeps only its ends.
	TPoints leftPoints;
	for (int i = 0; i < left.Size(); i++) {
		leftPoints.emplace_back(left[i].x, left[i].y);
	}
	EXPECT_EQ(TPoints({{2, 0}, {1, 1}, {1, 4}, {2, 5}}), leftPoints);
	EXPECT_EQ(5, right.Size());

	const ZObj::CPtr<Image::IRegion> hull = Image::CalculateRegionConvexHull(region);
	EXPECT_NE(region.Ptr(), hull.Ptr());
	EXPECT_TRUE(hull->Contains(region));
	EXPECT_EQ(region->GetBoundingRect(), hull->GetBoundingRect());

	const ZObj::CPtr<Image::IRegion> line = regionOf({"..####"});
	EXPECT_EQ(line.Ptr(), Image::CalculateRegionConvexHull(line).Ptr());
	const ZObj::CPtr<Image::IRegion> diagonal = regionOf({"#.", ".#"});
	const ZObj::CPtr<Image::IRegion> diagonalHull = Image::CalculateRegionConvexHull(diagonal);
	EXPECT_TRUE(diagonalHull->Contains(diagonal));
	EXPECT_EQ(ZObj::CRect(0, 0, 2, 2), diagonalHull->GetBoundingRect());
	const ZObj::CPtr<Image::IRegion> empty = ZObj::CreateObject<Image::IRegion>("Image.Region");
	EXPECT_INTERNAL_ERROR(Image::CalculateRegionConvexHull(empty));
}

TEST(RegionConvexHullTest, PolygonHullDropsPointsOnEdges)
{
	CHullPoints hull;
	// Right border downwards, left border upwards; (4, 2) and (0, 2) lie on straight sides.
	Image::CalculateConvexHullOfPolygon(arrayOf({{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}, {0, 2}}), hull);
	EXPECT_EQ(TPoints({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), pointsOf(hull));
	expectStrictlyClockwise(pointsOf(hull));
	Image::CalculateConvexHullOfPolygon(arrayOf({{3, 3}}), hull);
	EXPECT_EQ(TPoints({{3, 3}}), pointsOf(hull));
}

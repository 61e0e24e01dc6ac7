#include "Morvane/Geometry/ConvexHull.h"
#include "Morvane/Geometry/ConvexPolygon.h"

#include "GeometryTestTools.h"

#include <algorithm>

using namespace Morvane::Geometry;
using namespace GeometryTest;
using ZObj::CPoint;

namespace {

typedef std::vector<std::pair<int, int>> TIntegerPoints;

CPolygon hullOf(const TIntegerPoints& points)
{
	std::vector<CPoint> input;
	for (const auto& p : points) {
		input.emplace_back(p.first, p.second);
	}
	return ConvexHull(input.data(), static_cast<int>(input.size()));
}

TEST(ConvexHullTest, KnownHulls)
{
	const struct {
		TIntegerPoints points;
		TVertices hull;
	} cases[] = {
		{{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 0}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
		{{{5, 5}, {5, 5}, {5, 5}}, {{5, 5}}},
		{{{0, 0}, {3, 0}, {1, 0}, {2, 0}}, {{0, 0}, {3, 0}}},
		{{{3, 1}, {1, 1}, {2, 4}}, {{1, 1}, {3, 1}, {2, 4}}},
		{{{2, 2}, {1, 1}, {0, 0}, {3, 3}}, {{0, 0}, {3, 3}}},
		{{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 4}, {2, 4}, {0, 2}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
		{{}, {}},
	};
	for (const auto& item : cases) {
		const CPolygon hull = hullOf(item.points);
		EXPECT_TRUE(SameVertices(VerticesOf(hull), item.hull));
		std::vector<CSPoint> shortPoints;
		std::vector<CFPoint> floatPoints;
		for (const auto& p : item.points) {
			shortPoints.emplace_back(p.first, p.second);
			floatPoints.emplace_back(p.first, p.second);
		}
		EXPECT_TRUE(
			SameVertices(VerticesOf(ConvexHull(shortPoints.data(), static_cast<int>(shortPoints.size()))), item.hull));
		EXPECT_TRUE(
			SameVertices(VerticesOf(ConvexHull(floatPoints.data(), static_cast<int>(floatPoints.size()))), item.hull));
	}
	EXPECT_TRUE(hullOf({}).IsBoxValid());

	const CPolygon fromFloat = ConvexHull(FloatPolygon({{0.5, 0.5}, {2.5, 0.5}, {2.5, -1.5}}));
	EXPECT_TRUE(SameVertices(VerticesOf(fromFloat), {{3, -2}, {3, 1}, {1, 1}}));
	const CFPoint floats[] = {{1, 1}, {3, 1}, {2, 5}};
	EXPECT_EQ(ConvexHull(floats, 3).GetBoundingRect(), CFRect(1, 1, 3, 5));
	EXPECT_TRUE(SameVertices(VerticesOf(ConvexHull(ToShortPolygon(hullOf({{1, 1}, {0, 0}, {2, 0}})))),
							 {{0, 0}, {2, 0}, {1, 1}}));
}

TEST(ConvexHullTest, UnionContainmentSamenessAndTransposition)
{
	CPolygon square = hullOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	CPolygon united = square;
	UniteHulls(united, hullOf({{1, 1}, {3, 1}, {3, 3}, {1, 3}}));
	EXPECT_TRUE(SameVertices(VerticesOf(united), {{0, 0}, {2, 0}, {3, 1}, {3, 3}, {1, 3}, {0, 2}}));
	CPolygon fromEmpty;
	UniteHulls(fromEmpty, square);
	EXPECT_TRUE(IsSameHull(fromEmpty, square));
	CPolygon unchanged = square;
	UniteHulls(unchanged, CPolygon());
	EXPECT_TRUE(IsSameHull(unchanged, square));

	EXPECT_TRUE(ContainsHull(square, hullOf({{0, 0}, {2, 0}, {1, 1}})));
	EXPECT_FALSE(ContainsHull(square, hullOf({{2, 3}})));
	EXPECT_TRUE(ContainsHull(square, hullOf({{2, 1}})));
	EXPECT_FALSE(IsSameHull(IntegerPolygon({{0, 0}, {1, 0}, {0, 1}}), IntegerPolygon({{1, 0}, {0, 1}, {0, 0}})));
	EXPECT_TRUE(IsSameHull(CPolygon(), CPolygon()));
	EXPECT_TRUE(IsSameHull(FloatPolygon({{0, 0}, {1, 0}}), FloatPolygon({{0, 0}, {1 + 1e-9, 0}})));

	CPolygon transposed = IntegerPolygon({{0, 0}, {4, 0}, {4, 1}});
	TransposeHull(transposed);
	EXPECT_TRUE(SameVertices(VerticesOf(transposed), {{0, 0}, {1, 4}, {0, 4}}));
	CSPolygon shortTransposed = ToShortPolygon(hullOf({{1, 0}, {5, 2}, {3, 4}, {0, 3}}));
	TransposeHull(shortTransposed);
	EXPECT_TRUE(IsSameHull(shortTransposed.ToPolygon(), hullOf({{0, 1}, {2, 5}, {4, 3}, {3, 0}})));

	CFPolygon floatUnion = FloatPolygon({{0, 0}, {1, 0}, {0, 1}});
	UniteHulls(floatUnion, FloatPolygon({{1, 1}}));
	EXPECT_TRUE(SameVertices(VerticesOf(floatUnion), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

// Exact brute-force checks of a hull: every point inside or on it, vertices from the input, strictly
// positive turns, the lowest vertex first.
::testing::AssertionResult isHullOf(const CPolygon& hull, const std::vector<CPoint>& points)
{
	const int n = hull.GetVertexCount();
	auto cross = [](const CPoint& o, const CPoint& a, const CPoint& b) {
		return (long long)(a.x - o.x) * (b.y - o.y) - (long long)(a.y - o.y) * (b.x - o.x);
	};
	for (int i = 0; i < n; i++) {
		if (std::find(points.begin(), points.end(), hull[i]) == points.end()) {
			return ::testing::AssertionFailure() << "vertex " << i << " not an input point";
		}
		if (i > 0 && !(hull[0].y < hull[i].y || (hull[0].y == hull[i].y && hull[0].x < hull[i].x))) {
			return ::testing::AssertionFailure() << "vertex 0 is not the lowest";
		}
		if (n >= 3 && cross(hull[i], hull[(i + 1) % n], hull[(i + 2) % n]) <= 0) {
			return ::testing::AssertionFailure() << "turn at " << i << " not positive";
		}
	}
	for (const CPoint& p : points) {
		if (n >= 3) {
			for (int i = 0; i < n; i++) {
				if (cross(hull[i], hull[(i + 1) % n], p) < 0) {
					return ::testing::AssertionFailure() << "point outside";
				}
			}
		} else if (n == 2) {
			if (cross(hull[0], hull[1], p) != 0) {
				return ::testing::AssertionFailure() << "point off the segment hull";
			}
		} else if (n == 1 && !(p == hull[0])) {
			return ::testing::AssertionFailure() << "point apart from the single vertex";
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(ConvexHullTest, RandomPointSetsAgainstBruteForce)
{
	std::mt19937 random(3);
	for (int round = 0; round < 300; round++) {
		const int range = round % 3 == 0 ? 3 : 50;
		std::uniform_int_distribution<int> coordinate(-range, range);
		std::uniform_int_distribution<int> size(1, 40);
		std::vector<CPoint> points(size(random));
		for (CPoint& p : points) {
			p = CPoint(coordinate(random), coordinate(random));
			if (round % 5 == 0) {
				p.y = p.x * 2 + 1;
			}
		}
		const CPolygon hull = ConvexHull(points.data(), static_cast<int>(points.size()));
		EXPECT_TRUE(isHullOf(hull, points)) << "round " << round;

		// The union of two hulls is the hull of both point sets.
		const size_t half = points.size() / 2;
		CPolygon first = ConvexHull(points.data(), static_cast<int>(half));
		const CPolygon second = ConvexHull(points.data() + half, static_cast<int>(points.size() - half));
		UniteHulls(first, second);
		EXPECT_TRUE(IsSameHull(first, hull)) << "round " << round;
		EXPECT_TRUE(ContainsHull(hull, second));

		// The float and short instances agree with the integer one.
		std::vector<CFPoint> floats;
		std::vector<CSPoint> shorts;
		for (const CPoint& p : points) {
			floats.emplace_back(p.x, p.y);
			shorts.emplace_back(CSPoint(p));
		}
		EXPECT_TRUE(
			SameVertices(VerticesOf(ConvexHull(floats.data(), static_cast<int>(floats.size()))), VerticesOf(hull)));
		EXPECT_TRUE(
			SameVertices(VerticesOf(ConvexHull(shorts.data(), static_cast<int>(shorts.size()))), VerticesOf(hull)));

		CPolygon transposed = hull;
		TransposeHull(transposed);
		std::vector<CPoint> swapped;
		for (const CPoint& p : points) {
			swapped.emplace_back(p.y, p.x);
		}
		EXPECT_TRUE(IsSameHull(transposed, ConvexHull(swapped.data(), static_cast<int>(swapped.size()))));
	}
}

} // namespace

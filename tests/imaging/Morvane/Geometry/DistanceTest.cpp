#include "Morvane/Geometry/ConvexPolygon.h"
#include "Morvane/Geometry/Distance.h"

#include "GeometryTestTools.h"

#include <algorithm>

using namespace Morvane::Geometry;
using namespace GeometryTest;
using ZObj::CPoint;
using ZObj::CRect;

namespace {

TEST(DistanceTest, PointsSegmentsAndLines)
{
	EXPECT_EQ(SquaredDistance(CFPoint(3, 4), CFPoint(0, 0)), 25);
	const CSquaredDistance integer = SquaredDistance(CPoint(3, 4), CPoint(0, 0));
	EXPECT_EQ(integer.numerator, 25u);
	EXPECT_EQ(integer.denominator, 1u);
	EXPECT_EQ(SquaredDistance(CSPoint(3, 4), CSPoint(0, 0)).numerator, 25u);

	const struct {
		int px, py;
		double expected;
	} segmentCases[] = {{1, 1, 1}, {-1, 0, 1}, {3, 1, 2}, {1, -3, 9}, {2, 0, 0}};
	for (const auto& item : segmentCases) {
		EXPECT_EQ(SquaredDistance(CFPoint(item.px, item.py), CFSegment(CFPoint(0, 0), CFPoint(2, 0))), item.expected);
		EXPECT_EQ(SquaredDistance(CSegment(CPoint(0, 0), CPoint(2, 0)), CPoint(item.px, item.py)).Value(),
				  item.expected);
		EXPECT_EQ(SquaredDistance(CSPoint(item.px, item.py), CSSegment(CSPoint(0, 0), CSPoint(2, 0))).Value(),
				  item.expected);
	}

	const CLine diagonal(CPoint(0, 0), CPoint(2, 2));
	EXPECT_EQ(diagonal.a, -2);
	const CSquaredDistance onLine = SquaredDistance(CPoint(1, 1), diagonal);
	EXPECT_EQ(onLine.numerator, 0u);
	EXPECT_EQ(onLine.denominator, 8u);
	const CSquaredDistance off = SquaredDistance(diagonal, CPoint(0, 2));
	EXPECT_EQ(off.numerator, 16u);
	EXPECT_EQ(off.denominator, 8u);
	EXPECT_EQ(off.Value(), 2);
	EXPECT_EQ(InternalErrorSource([] { SquaredDistance(CPoint(1, 1), CLine()); }), "Morvane.Geometry.Distance");
	EXPECT_EQ(InternalErrorSource([] { SquaredDistance(CSPoint(1, 1), CShortLine()); }),
			  "Morvane.Geometry.ShortDistance");
	EXPECT_NEAR(SquaredDistance(CFPoint(0, 2), CFloatLine(-2, 2, 0)), 2, 1e-15);

	// Segments: crossing gives 0, apart the least end distance.
	EXPECT_EQ(SquaredDistance(CFSegment(CFPoint(0, 0), CFPoint(2, 2)), CFSegment(CFPoint(0, 2), CFPoint(2, 0))), 0);
	EXPECT_EQ(SquaredDistance(CSegment(CPoint(0, 0), CPoint(4, 0)), CSegment(CPoint(1, 3), CPoint(3, 2))).Value(), 4);
	EXPECT_EQ(SquaredDistance(CSSegment(CSPoint(0, 0), CSPoint(4, 0)), CSSegment(CSPoint(5, 1), CSPoint(7, 1))).Value(),
			  2);
	// Segment to line: 0 when touching or crossing, else the nearer end.
	EXPECT_EQ(SquaredDistance(CFSegment(CFPoint(0, 1), CFPoint(1, 3)), CFloatLine(0, 1, 0)), 1);
	EXPECT_EQ(SquaredDistance(CFloatLine(0, 1, 0), CFSegment(CFPoint(0, -1), CFPoint(1, 3))), 0);
	EXPECT_EQ(SquaredDistance(CSegment(CPoint(0, 0), CPoint(1, 3)), CLine(0, 1, 0)).numerator, 0u);
	EXPECT_EQ(SquaredDistance(CSegment(CPoint(0, 2), CPoint(1, 3)), CLine(0, 2, 0)).Value(), 4);
	EXPECT_EQ(SquaredDistance(CShortLine(0, 1, 0), CSSegment(CSPoint(0, -2), CSPoint(1, -3))).Value(), 4);
}

TEST(DistanceTest, PointsAndLinesToPolygons)
{
	const CFPolygon square = FloatPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	const struct {
		double x, y, expected;
	} cases[] = {{1, 1, 0}, {4, 1, 4}, {3, 3, 2}, {-1, -1, 2}, {1, -2, 4}, {2, 1, 0}, {0, 0, 0}};
	for (const auto& item : cases) {
		EXPECT_EQ(SquaredDistance(CFPoint(item.x, item.y), square), item.expected) << item.x << "," << item.y;
		EXPECT_EQ(SquaredDistance(square.ToPolygon(), CPoint(item.x, item.y)).Value(), item.expected);
		EXPECT_EQ(SquaredDistance(ToShortPolygon(square.ToPolygon()), CSPoint(item.x, item.y)).Value(), item.expected);
	}
	// The same square listed the other way round: the inside point falls into a side region.
	EXPECT_EQ(SquaredDistance(CFPoint(1, 1), FloatPolygon({{0, 0}, {0, 2}, {2, 2}, {2, 0}})), 1);
	EXPECT_EQ(SquaredDistance(CFPoint(4, 5), FloatPolygon({{1, 1}})), 25);
	// Rectangles: the integer one ends a pixel before right and bottom.
	EXPECT_EQ(SquaredDistance(CPoint(5, 1), CRect(0, 0, 3, 3)).Value(), 9);
	EXPECT_EQ(SquaredDistance(CFRect(0, 0, 3, 3), CFPoint(5, 1)), 4);
	EXPECT_EQ(SquaredDistance(CSPoint(5, 1), CSRect(0, 0, 3, 3)).Value(), 9);

	EXPECT_EQ(SquaredDistance(CFloatLine(1, 0, -5), square), 9);
	EXPECT_EQ(SquaredDistance(square, CFloatLine(1, 0, -1)), 0);
	EXPECT_EQ(SquaredDistance(CLine(1, 1, -10), square.ToPolygon()).Value(), 18);
	EXPECT_EQ(SquaredDistance(CRect(0, 0, 3, 3), CLine(1, 0, -5)).Value(), 9);
	EXPECT_EQ(SquaredDistance(CShortLine(0, 1, 4), ToShortPolygon(square.ToPolygon())).Value(), 16);

	const char* const source = "Morvane/src/Geometry";
	EXPECT_EQ(InternalErrorSource([] { SquaredDistance(CFPoint(0, 0), CFPolygon()); }), source);
	EXPECT_EQ(InternalErrorSource([] { SquaredDistance(CLine(1, 0, 0), CPolygon()); }), source);
	EXPECT_EQ(InternalErrorSource([] { SquaredDistance(CSSegment(), CSPolygon()); }), source);
	EXPECT_EQ(InternalErrorSource([&] { SquaredDistance(square, CFPolygon()); }), source);
	EXPECT_EQ(InternalErrorSource([&] { SquaredDistance(CPolygon(), square.ToPolygon()); }), source);
}

TEST(DistanceTest, SegmentsRectanglesAndPolygons)
{
	const CFPolygon square = FloatPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	EXPECT_EQ(SquaredDistance(CFSegment(CFPoint(-1, 1), CFPoint(3, 1)), square), 0);
	EXPECT_EQ(SquaredDistance(square, CFSegment(CFPoint(0.5, 0.5), CFPoint(1, 1))), 0);
	EXPECT_NEAR(SquaredDistance(CFSegment(CFPoint(3, 5), CFPoint(5, 3)), square), 8, 1e-12);
	EXPECT_EQ(SquaredDistance(CSegment(CPoint(4, 0), CPoint(4, 9)), CRect(0, 0, 3, 3)).Value(), 4);

	const CFPolygon apart = FloatPolygon({{3, 0}, {5, 0}, {5, 2}, {3, 2}});
	EXPECT_EQ(SquaredDistance(square, apart), 1);
	EXPECT_EQ(SquaredDistance(square.ToPolygon(), apart.ToPolygon()).Value(), 1);
	EXPECT_EQ(SquaredDistance(ToShortPolygon(square.ToPolygon()), ToShortPolygon(apart.ToPolygon())).Value(), 1);
	EXPECT_EQ(SquaredDistance(square, FloatPolygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}})), 0);
	EXPECT_EQ(SquaredDistance(square, FloatPolygon({{2, 2}, {3, 2}, {3, 3}, {2, 3}})), 0);
	EXPECT_EQ(SquaredDistance(FloatPolygon({{5, 5}}), square), 18);
	EXPECT_EQ(SquaredDistance(square, FloatPolygon({{5, 5}})), 18);
	EXPECT_EQ(SquaredDistance(FloatPolygon({{4, 0}, {4, 9}}), square), 4);
	EXPECT_EQ(SquaredDistance(square, FloatPolygon({{4, 0}, {4, 9}})), 4);
	EXPECT_EQ(SquaredDistance(CFRect(0, 0, 2, 2), CFRect(5, 6, 7, 8)), 25);
	EXPECT_EQ(SquaredDistance(CRect(0, 0, 3, 3), CRect(5, 6, 7, 8)).Value(), 25);
	EXPECT_EQ(SquaredDistance(CSRect(0, 0, 3, 3), ToShortPolygon(apart.ToPolygon())).Value(), 1);
	EXPECT_EQ(SquaredDistance(apart, CFRect(-3, 0, -1, 1)), 16);
}

TEST(DistanceTest, RationalsCompareExactly)
{
	EXPECT_TRUE(CSquaredDistance(1, 3) < CSquaredDistance(1, 2));
	EXPECT_FALSE(CSquaredDistance(2, 4) < CSquaredDistance(1, 2));
	EXPECT_FALSE(CSquaredDistance(1, 2) < CSquaredDistance(2, 4));
	// Products beyond 64 bits still compare correctly.
	EXPECT_TRUE(CSquaredDistance(0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFEull) <
				CSquaredDistance(0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFDull));
	EXPECT_TRUE(CShortSquaredDistance(5, 7) < CShortSquaredDistance(6, 7));
}

// Brute force for two convex polygons apart: the least distance between a vertex of one and a side of
// the other.
double bruteForceDistance(const CPolygon& a, const CPolygon& b)
{
	auto pointToSegment = [](const CPoint& p, const CPoint& s, const CPoint& e) {
		const double dx = e.x - s.x, dy = e.y - s.y;
		const double length2 = dx * dx + dy * dy;
		double t = length2 == 0 ? 0 : ((p.x - s.x) * dx + (p.y - s.y) * dy) / length2;
		t = t < 0 ? 0 : (t > 1 ? 1 : t);
		const double ex = s.x + t * dx - p.x, ey = s.y + t * dy - p.y;
		return ex * ex + ey * ey;
	};
	double best = 1e300;
	for (int pass = 0; pass < 2; pass++) {
		const CPolygon& from = pass == 0 ? a : b;
		const CPolygon& to = pass == 0 ? b : a;
		for (int i = 0; i < from.GetVertexCount(); i++) {
			for (int j = 0; j < to.GetVertexCount(); j++) {
				best = std::min(best, pointToSegment(from[i], to[j], to[(j + 1) % to.GetVertexCount()]));
			}
		}
	}
	return best;
}

TEST(DistanceTest, RandomConvexPolygonsAgainstBruteForce)
{
	std::mt19937 random(29);
	std::uniform_int_distribution<int> coordinate(-5, 5);
	std::uniform_int_distribution<int> count(1, 7);
	std::uniform_int_distribution<int> shift(-14, 14);
	for (int round = 0; round < 1000; round++) {
		auto randomHull = [&]() {
			std::vector<CPoint> points(count(random));
			for (CPoint& p : points) {
				p = CPoint(coordinate(random), coordinate(random));
			}
			return ConvexHull(points.data(), static_cast<int>(points.size()));
		};
		const CPolygon a = randomHull();
		CPolygon b = randomHull();
		b.Offset(shift(random), shift(random));
		const bool overlap = HasIntersection(a, b);
		const double expected = overlap ? 0 : bruteForceDistance(a, b);
		EXPECT_NEAR(SquaredDistance(a, b).Value(), expected, 1e-9) << ToString(a).Ptr() << " / " << ToString(b).Ptr();
		EXPECT_NEAR(SquaredDistance(ToFloatPolygon(a), ToFloatPolygon(b)), expected, 1e-9);
		EXPECT_NEAR(SquaredDistance(ToShortPolygon(b), ToShortPolygon(a)).Value(), expected, 1e-9);

		// A point against a hull: 0 inside or on it, else the least distance to a side.
		const CPoint p(shift(random), shift(random));
		const double pointExpected =
			IsPointInConvexPolygon(p, a, false) ? 0 : bruteForceDistance(IntegerPolygon({{p.x, p.y}}), a);
		EXPECT_NEAR(SquaredDistance(p, a).Value(), pointExpected, 1e-9);
	}
}

} // namespace

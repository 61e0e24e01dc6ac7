#include "Morvane/Geometry/ConvexPolygon.h"

#include "GeometryTestTools.h"

using namespace Morvane::Geometry;
using namespace GeometryTest;
using ZObj::CPoint;

namespace {

TEST(ConvexPolygonTest, PointContainmentWithAndWithoutBoundary)
{
	const CPolygon square = IntegerPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	const struct {
		int x, y;
		bool inside, strictlyInside;
	} points[] = {{1, 1, true, true},	 {1, 0, true, false}, {2, 1, true, false},	{0, 1, true, false},
				  {0, 0, true, false},	 {2, 2, true, false}, {3, 1, false, false}, {1, -1, false, false},
				  {-1, 1, false, false}, {1, 3, false, false}};
	for (const auto& item : points) {
		const CPoint point(item.x, item.y);
		EXPECT_EQ(IsPointInConvexPolygon(point, square, false), item.inside) << item.x << "," << item.y;
		EXPECT_EQ(IsPointInConvexPolygon(point, square, true), item.strictlyInside) << item.x << "," << item.y;
		EXPECT_EQ(IsPointInConvexPolygon(CFPoint(item.x, item.y), ToFloatPolygon(square), false), item.inside);
		EXPECT_EQ(IsPointInConvexPolygon(CFPoint(item.x, item.y), ToFloatPolygon(square), true), item.strictlyInside);
		EXPECT_EQ(IsPointInConvexPolygon(CSPoint(point), ToShortPolygon(square), false), item.inside);
		EXPECT_EQ(IsPointInConvexPolygon(CSPoint(point), ToShortPolygon(square), true), item.strictlyInside);
	}
	const CPolygon single = IntegerPolygon({{5, 5}});
	EXPECT_TRUE(IsPointInConvexPolygon(CPoint(5, 5), single, false));
	EXPECT_FALSE(IsPointInConvexPolygon(CPoint(5, 5), single, true));
	const CPolygon segment = IntegerPolygon({{0, 0}, {4, 0}});
	EXPECT_TRUE(IsPointInConvexPolygon(CPoint(2, 0), segment, false));
	EXPECT_FALSE(IsPointInConvexPolygon(CPoint(2, 0), segment, true));
	EXPECT_FALSE(IsPointInConvexPolygon(CPoint(2, 1), segment, false));
	EXPECT_FALSE(IsPointInConvexPolygon(CPoint(0, 0), CPolygon(), false));
	// Within 1e-8 of a side counts as on it for doubles.
	EXPECT_TRUE(IsPointInConvexPolygon(CFPoint(2 + 5e-9, 1), ToFloatPolygon(square), false));
	EXPECT_FALSE(IsPointInConvexPolygon(CFPoint(2 + 5e-9, 1), ToFloatPolygon(square), true));

	EXPECT_TRUE(IsSegmentInConvexPolygon(square, CSegment(CPoint(1, 1), CPoint(2, 2))));
	EXPECT_FALSE(IsSegmentInConvexPolygon(square, CSegment(CPoint(1, 1), CPoint(3, 3))));
	EXPECT_TRUE(IsSegmentInConvexPolygon(ToFloatPolygon(square), CFSegment(CFPoint(0.5, 0), CFPoint(2, 1.5))));
	EXPECT_FALSE(IsSegmentInConvexPolygon(ToShortPolygon(square), CSSegment(CSPoint(3, 0), CSPoint(1, 1))));
}

TEST(ConvexPolygonTest, MinkowskiSumsAndReflections)
{
	const CPolygon unit = IntegerPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
	EXPECT_TRUE(SameVertices(VerticesOf(MinkowskiSum(unit, unit)), {{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
	EXPECT_TRUE(SameVertices(
		VerticesOf(MinkowskiSum(IntegerPolygon({{0, 0}, {2, 0}, {0, 2}}), IntegerPolygon({{0, 0}, {1, 0}}))),
		{{0, 0}, {3, 0}, {1, 2}, {0, 2}}));
	EXPECT_TRUE(SameVertices(VerticesOf(MinkowskiSum(ToFloatPolygon(unit), ToFloatPolygon(unit))),
							 {{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
	EXPECT_TRUE(SameVertices(VerticesOf(MinkowskiSum(ToShortPolygon(unit), ToShortPolygon(unit))),
							 {{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
	EXPECT_EQ(InternalErrorSource([&] {
				  MinkowskiSum(unit, IntegerPolygon({{1, 1}}));
			  }),
			  "Morvane/Core/../src/Geometry.MinkowskiCalculator");

	EXPECT_TRUE(
		SameVertices(VerticesOf(Reflect(IntegerPolygon({{0, 0}, {2, 0}, {2, 1}}))), {{-2, -1}, {0, 0}, {-2, 0}}));
	EXPECT_TRUE(SameVertices(VerticesOf(Reflect(FloatPolygon({{0, 0}, {2, 0}, {2, 1}}))), {{-2, -1}, {0, 0}, {-2, 0}}));
	EXPECT_EQ(InternalErrorSource([] { Reflect(CPolygon()); }), "Morvane/Core/../inc/Morvane.ArrayExt");
}

TEST(ConvexPolygonTest, ContactOfHulls)
{
	const CPolygon unit = IntegerPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
	EXPECT_TRUE(HasIntersection(unit, IntegerPolygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}})));
	EXPECT_FALSE(HasIntersection(unit, IntegerPolygon({{2, 0}, {3, 0}, {3, 1}, {2, 1}})));
	EXPECT_TRUE(HasIntersection(unit, IntegerPolygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}})));
	EXPECT_FALSE(HasIntersection(unit, CPolygon()));
	EXPECT_TRUE(HasIntersection(unit, IntegerPolygon({{1, 1}})));
	EXPECT_TRUE(HasIntersection(IntegerPolygon({{0, 1}}), unit));
	EXPECT_TRUE(HasIntersection(ZObj::CRect(1, 1, 3, 3), unit));
	EXPECT_FALSE(HasIntersection(ZObj::CRect(2, 2, 3, 3), unit));
	EXPECT_TRUE(HasIntersection(CFRect(1, 1, 3, 3), ToFloatPolygon(unit)));
	EXPECT_FALSE(HasIntersection(CFRect(1.01, 1, 3, 3), ToFloatPolygon(unit)));
	EXPECT_TRUE(HasIntersection(CSRect(0, 0, 1, 1), ToShortPolygon(unit)));
}

TEST(ConvexPolygonTest, SplitByLine)
{
	const CFPolygon square = FloatPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	CFPolygon positive = FloatPolygon({{9, 9}});
	CFPolygon other;
	EXPECT_TRUE(SplitByLine(square, CFloatLine(1, 0, -1), positive, other));
	EXPECT_TRUE(SameVertices(VerticesOf(positive), {{1, 0}, {2, 0}, {2, 2}, {1, 2}}));
	EXPECT_TRUE(SameVertices(VerticesOf(other), {{0, 0}, {1, 0}, {1, 2}, {0, 2}}));
	EXPECT_FALSE(SplitByLine(square, CFloatLine(1, 0, -3), positive, other));
	EXPECT_TRUE(positive.IsEmpty());
	EXPECT_TRUE(SameVertices(VerticesOf(other), VerticesOf(square)));
}

// Exact brute-force contact of two convex integer polygons (any vertex count).
bool bruteForceContact(const CPolygon& a, const CPolygon& b)
{
	auto cross = [](const CPoint& o, const CPoint& p, const CPoint& q) {
		const long long value = (long long)(p.x - o.x) * (q.y - o.y) - (long long)(p.y - o.y) * (q.x - o.x);
		return value > 0 ? 1 : (value < 0 ? -1 : 0);
	};
	auto onSegment = [&](const CPoint& p, const CPoint& s, const CPoint& e) {
		return cross(s, e, p) == 0 && std::min(s.x, e.x) <= p.x && p.x <= std::max(s.x, e.x) &&
			   std::min(s.y, e.y) <= p.y && p.y <= std::max(s.y, e.y);
	};
	auto segmentsMeet = [&](const CPoint& p1, const CPoint& p2, const CPoint& q1, const CPoint& q2) {
		const int d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2), d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
		if (d1 * d2 < 0 && d3 * d4 < 0) {
			return true;
		}
		return onSegment(p1, q1, q2) || onSegment(p2, q1, q2) || onSegment(q1, p1, p2) || onSegment(q2, p1, p2);
	};
	auto inside = [&](const CPoint& p, const CPolygon& polygon) {
		const int n = polygon.GetVertexCount();
		if (n < 3) {
			return false;
		}
		for (int i = 0; i < n; i++) {
			if (cross(polygon[i], polygon[(i + 1) % n], p) < 0) {
				return false;
			}
		}
		return true;
	};
	for (int i = 0; i < a.GetVertexCount(); i++) {
		if (inside(a[i], b)) {
			return true;
		}
		for (int j = 0; j < b.GetVertexCount(); j++) {
			if (inside(b[j], a) ||
				segmentsMeet(a[i], a[(i + 1) % a.GetVertexCount()], b[j], b[(j + 1) % b.GetVertexCount()])) {
				return true;
			}
		}
	}
	return false;
}

CPolygon randomHull(std::mt19937& random, int range, int count)
{
	std::uniform_int_distribution<int> coordinate(-range, range);
	std::vector<CPoint> points(count);
	for (CPoint& p : points) {
		p = CPoint(coordinate(random), coordinate(random));
	}
	return ConvexHull(points.data(), count);
}

TEST(ConvexPolygonTest, RandomHullsAgainstBruteForce)
{
	std::mt19937 random(5);
	std::uniform_int_distribution<int> count(1, 7);
	std::uniform_int_distribution<int> shift(-8, 8);
	for (int round = 0; round < 1500; round++) {
		CPolygon a = randomHull(random, 4, count(random));
		CPolygon b = randomHull(random, 4, count(random));
		b.Offset(shift(random), shift(random));
		const bool expected = bruteForceContact(a, b);
		EXPECT_EQ(HasIntersection(a, b), expected) << ToString(a).Ptr() << " / " << ToString(b).Ptr();
		EXPECT_EQ(HasIntersection(ToFloatPolygon(a), ToFloatPolygon(b)), expected);
		EXPECT_EQ(HasIntersection(ToShortPolygon(a), ToShortPolygon(b)), expected);

		if (a.GetVertexCount() >= 2 && b.GetVertexCount() >= 2) {
			// The sum is the hull of all vertex sums.
			std::vector<CPoint> sums;
			for (int i = 0; i < a.GetVertexCount(); i++) {
				for (int j = 0; j < b.GetVertexCount(); j++) {
					sums.push_back(a[i] + b[j]);
				}
			}
			EXPECT_TRUE(IsSameHull(MinkowskiSum(a, b), ConvexHull(sums.data(), static_cast<int>(sums.size()))));
		}
		// Strict containment never holds on the boundary; plain containment agrees with brute force.
		for (int k = 0; k < 5; k++) {
			const CPoint p(shift(random) / 2, shift(random) / 2);
			const bool plain = bruteForceContact(IntegerPolygon({{p.x, p.y}}), a);
			EXPECT_EQ(IsPointInConvexPolygon(p, a, false), plain);
			if (IsPointInConvexPolygon(p, a, true)) {
				EXPECT_TRUE(plain);
			}
		}
	}
}

} // namespace

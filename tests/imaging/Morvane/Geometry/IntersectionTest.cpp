#include "Morvane/Geometry/ConvexHull.h"
#include "Morvane/Geometry/Distance.h"
#include "Morvane/Geometry/Intersection.h"

#include "GeometryTestTools.h"

#include <cfloat>

using namespace Morvane::Geometry;
using namespace GeometryTest;
using ZObj::CPoint;

namespace {

TEST(IntersectionTest, SegmentPairs)
{
	const struct {
		int ax, ay, bx, by, cx, cy, dx, dy;
		bool meet;
	} cases[] = {
		{0, 0, 2, 2, 0, 2, 2, 0, true},	 // crossing
		{0, 0, 1, 1, 2, 2, 3, 3, false}, // collinear, apart
		{0, 0, 2, 0, 1, 0, 3, 0, true},	 // collinear, overlapping
		{0, 0, 1, 0, 1, 0, 1, 5, true},	 // touching at an end
		{0, 0, 4, 0, 2, 1, 2, 5, false}, // passing above
		{0, 0, 4, 4, 1, 0, 5, 4, false}, // parallel
		{3, 3, 3, 3, 0, 0, 6, 6, true},	 // a point on the other segment
	};
	for (const auto& item : cases) {
		EXPECT_EQ(HasIntersection(CSegment(CPoint(item.ax, item.ay), CPoint(item.bx, item.by)),
								  CSegment(CPoint(item.cx, item.cy), CPoint(item.dx, item.dy))),
				  item.meet);
		EXPECT_EQ(HasIntersection(CFSegment(CFPoint(item.ax, item.ay), CFPoint(item.bx, item.by)),
								  CFSegment(CFPoint(item.cx, item.cy), CFPoint(item.dx, item.dy))),
				  item.meet);
		EXPECT_EQ(HasIntersection(CSSegment(CSPoint(item.ax, item.ay), CSPoint(item.bx, item.by)),
								  CSSegment(CSPoint(item.cx, item.cy), CSPoint(item.dx, item.dy))),
				  item.meet);
	}
	// Tiny cross products are judged by their exact signs.
	EXPECT_FALSE(HasIntersection(CFSegment(CFPoint(0, 0), CFPoint(1e-150, 1e-150)),
								 CFSegment(CFPoint(0, 1e-151), CFPoint(1e-150, 2e-150))));
	EXPECT_TRUE(HasIntersection(CFSegment(CFPoint(0, 0), CFPoint(1e-150, 1e-150)),
								CFSegment(CFPoint(0, 1e-150), CFPoint(1e-150, 0))));
}

TEST(IntersectionTest, SegmentsLinesAndPolygons)
{
	const CFloatLine line(0, 1, 0);
	EXPECT_FALSE(HasIntersection(CFSegment(CFPoint(0, 1e-8), CFPoint(0, 1)), line));
	EXPECT_TRUE(HasIntersection(CFSegment(CFPoint(0, 9e-9), CFPoint(0, 1)), line));
	EXPECT_TRUE(HasIntersection(CFSegment(CFPoint(0, -1), CFPoint(0, 1)), line));
	EXPECT_TRUE(HasIntersection(CSegment(CPoint(0, 0), CPoint(3, 3)), CLine(0, 1, 0)));
	EXPECT_FALSE(HasIntersection(CSegment(CPoint(0, 1), CPoint(3, 3)), CLine(0, 1, 0)));
	EXPECT_TRUE(HasIntersection(CSSegment(CSPoint(0, -1), CSPoint(3, 3)), CShortLine(0, 1, 0)));

	EXPECT_FALSE(HasIntersection(CLine(2, 4, 1), CLine(1, 2, 7)));
	EXPECT_TRUE(HasIntersection(CLine(2, 4, 1), CLine(4, 2, 1)));
	EXPECT_FALSE(HasIntersection(CShortLine(2, 4, 1), CShortLine(1, 2, 7)));
	EXPECT_TRUE(HasIntersection(CShortLine(2, 4, 1), CShortLine(4, 2, 1)));
	EXPECT_FALSE(HasIntersection(CFloatLine(2, 4, 1), CFloatLine(1, 2, 7)));
	EXPECT_TRUE(HasIntersection(CFloatLine(2, 4, 1), CFloatLine(4, 2, 1)));

	const CPolygon square = IntegerPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	EXPECT_TRUE(HasIntersection(CLine(1, 0, -2), square));
	EXPECT_TRUE(HasIntersection(CLine(1, 0, -1), square));
	EXPECT_FALSE(HasIntersection(CLine(1, 0, -3), square));
	EXPECT_FALSE(HasIntersection(CLine(1, 0, -3), CPolygon()));
	EXPECT_TRUE(HasIntersection(CFloatLine(1, 1, -4), ToFloatPolygon(square)));
	EXPECT_FALSE(HasIntersection(CShortLine(1, 1, -5), ToShortPolygon(square)));
	// The integer rectangle's polygon ends one pixel before right and bottom.
	EXPECT_FALSE(HasIntersection(CLine(1, 0, -3), ZObj::CRect(0, 0, 3, 3)));
	EXPECT_TRUE(HasIntersection(CFloatLine(1, 0, -3), CFRect(0, 0, 3, 3)));
	EXPECT_TRUE(HasIntersection(CShortLine(1, 0, -2), CSRect(0, 0, 3, 3)));
}

TEST(IntersectionTest, MeetingPointsOfSegments)
{
	const CFPoint cross =
		GetIntersection(CFSegment(CFPoint(0, 0), CFPoint(2, 2)), CFSegment(CFPoint(0, 2), CFPoint(2, 0)));
	EXPECT_NEAR(cross.x, 1, 1e-15);
	EXPECT_NEAR(cross.y, 1, 1e-15);
	const CFPoint overlap =
		GetIntersection(CFSegment(CFPoint(0, 0), CFPoint(4, 0)), CFSegment(CFPoint(2, 0), CFPoint(6, 0)));
	EXPECT_NEAR(overlap.x, 3, 1e-12);
	EXPECT_NEAR(overlap.y, 0, 1e-12);
	const CFPoint reversed =
		GetIntersection(CFSegment(CFPoint(4, 0), CFPoint(0, 0)), CFSegment(CFPoint(6, 0), CFPoint(2, 0)));
	EXPECT_NEAR(reversed.x, 3, 1e-12);
	const CFPoint point =
		GetIntersection(CFSegment(CFPoint(1, 1), CFPoint(1, 1)), CFSegment(CFPoint(0, 0), CFPoint(2, 2)));
	EXPECT_EQ(point.x, 1);
	EXPECT_EQ(point.y, 1);
	CFPoint untouched(-5, -5);
	EXPECT_FALSE(
		FindIntersection(CFSegment(CFPoint(0, 0), CFPoint(1, 1)), CFSegment(CFPoint(2, 2), CFPoint(3, 3)), untouched));
	EXPECT_EQ(untouched.x, -5);
	EXPECT_EQ(InternalErrorSource([] {
				  GetIntersection(CFSegment(CFPoint(0, 0), CFPoint(1, 0)), CFSegment(CFPoint(0, 1), CFPoint(1, 1)));
			  }),
			  "Morvane/src/Geometry");

	const CFloatLine line(0, 1, -1);
	const CFPoint crossing = GetIntersection(CFSegment(CFPoint(0, 0), CFPoint(4, 2)), line);
	EXPECT_NEAR(crossing.x, 2, 1e-12);
	EXPECT_NEAR(crossing.y, 1, 1e-12);
	const CFPoint along = GetIntersection(line, CFSegment(CFPoint(0, 1), CFPoint(4, 1)));
	EXPECT_EQ(along.x, 2);
	EXPECT_EQ(along.y, 1);
	EXPECT_FALSE(FindIntersection(line, CFSegment(CFPoint(0, 2), CFPoint(4, 3)), untouched));
	EXPECT_EQ(InternalErrorSource([&] { GetIntersection(CFSegment(CFPoint(0, 2), CFPoint(4, 3)), line); }),
			  "Morvane/src/Geometry");
	EXPECT_EQ(InternalErrorSource([&] { GetIntersection(CFSegment(CFPoint(0, 1), CFPoint(1e-9, 1)), line); }),
			  "Morvane/src/Geometry.FloatLine");
}

TEST(IntersectionTest, ChordsOfPolygons)
{
	const CFPolygon square = FloatPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	const struct {
		CFloatLine line;
		TVertices chord;
	} cases[] = {
		{CFloatLine(0, 1, -1), {{2, 1}, {0, 1}}},
		{CFloatLine(CFPoint(0, 2), CFPoint(1, 2)), {{0, 2}, {2, 2}}},
		{CFloatLine(CFPoint(2, 0), CFPoint(0, 2)), {{2, 0}, {0, 2}}},
		{CFloatLine(CFPoint(0, 2), CFPoint(2, 0)), {{0, 2}, {2, 0}}},
	};
	for (const auto& item : cases) {
		const CFSegment chord = GetIntersection(item.line, square);
		EXPECT_TRUE(SameVertices({{chord.start.x, chord.start.y}, {chord.end.x, chord.end.y}}, item.chord, 1e-12));
		CFSegment swapped;
		ASSERT_TRUE(FindIntersection(square, item.line, swapped));
		EXPECT_EQ(swapped.start.x, chord.start.x);
	}
	CFSegment chord(CFPoint(7, 7), CFPoint(7, 7));
	EXPECT_FALSE(FindIntersection(CFloatLine(0, 1, -3), square, chord));
	EXPECT_EQ(chord.start.x, 7);
	EXPECT_EQ(InternalErrorSource([&] { GetIntersection(CFloatLine(0, 1, -3), square); }), "Morvane/src/Geometry");
	const CFSegment rectChord = GetIntersection(CFRect(0, 0, 2, 2), CFloatLine(0, 1, -1));
	EXPECT_EQ(rectChord.start.x, 2);
	EXPECT_EQ(rectChord.end.x, 0);
}

TEST(IntersectionTest, Clipping)
{
	const CFPolygon big = FloatPolygon({{-1, -1}, {3, -1}, {3, 3}, {-1, 3}});
	const CFPolygon clipped = ClipToRect(CFRect(0, 0, 2, 2), big);
	EXPECT_EQ(clipped.GetVertexCount(), 4);
	EXPECT_TRUE(FloatPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}) == clipped);
	EXPECT_TRUE(ClipToRect(big, CFRect(0, 0, 0, 2)).IsEmpty());
	CFPolygon result = big;
	EXPECT_FALSE(IntersectWithRect(CFRect(0, 0, 0, 2), big, result));
	EXPECT_TRUE(result.IsEmpty());
	EXPECT_TRUE(IntersectWithRect(big, CFRect(2, 2, 5, 5), result));
	EXPECT_TRUE(FloatPolygon({{2, 2}, {3, 2}, {3, 3}, {2, 3}}) == result);

	const CFloatLine line(0, 1, -10);
	EXPECT_TRUE(ClipByHalfPlane(big, line).IsEmpty());
	EXPECT_TRUE(ClipByHalfPlane(big, CFloatLine(0, 1, 10)) == big);
	// A triangle cut through a vertex: the vertex on the line appears once.
	const CFPolygon triangle = FloatPolygon({{0, 0}, {4, 0}, {2, 4}});
	const CFPolygon half = ClipByHalfPlane(triangle, CFloatLine(1, 0, -2));
	EXPECT_TRUE(FloatPolygon({{2, 0}, {4, 0}, {2, 4}}) == half) << half.GetVertexCount();
}

// Randomised: integer segments meet exactly when the exact brute-force test says so, and the double
// meeting point lies on both segments.
TEST(IntersectionTest, RandomSegmentsAgainstBruteForce)
{
	std::mt19937 random(17);
	std::uniform_int_distribution<int> coordinate(-6, 6);
	auto sign = [](long long v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
	for (int round = 0; round < 5000; round++) {
		const CPoint a(coordinate(random), coordinate(random)), b(coordinate(random), coordinate(random));
		const CPoint c(coordinate(random), coordinate(random)), d(coordinate(random), coordinate(random));
		auto orient = [&](const CPoint& o, const CPoint& p, const CPoint& q) {
			return sign((long long)(p.x - o.x) * (q.y - o.y) - (long long)(p.y - o.y) * (q.x - o.x));
		};
		auto within = [](const CPoint& p, const CPoint& s, const CPoint& e) {
			return std::min(s.x, e.x) <= p.x && p.x <= std::max(s.x, e.x) && std::min(s.y, e.y) <= p.y &&
				   p.y <= std::max(s.y, e.y);
		};
		const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
		const bool expected = (o1 * o2 < 0 && o3 * o4 < 0) || (o1 == 0 && within(c, a, b)) ||
							  (o2 == 0 && within(d, a, b)) || (o3 == 0 && within(a, c, d)) ||
							  (o4 == 0 && within(b, c, d));
		const CSegment s1(a, b), s2(c, d);
		ASSERT_EQ(HasIntersection(s1, s2), expected) << round;
		const CFSegment f1{CFPoint(a), CFPoint(b)}, f2{CFPoint(c), CFPoint(d)};
		ASSERT_EQ(HasIntersection(f1, f2), expected) << round;
		if (expected) {
			const CFPoint meeting = GetIntersection(f1, f2);
			auto distanceTo = [&meeting](const CFPoint& s, const CFPoint& e) {
				const double dx = e.x - s.x, dy = e.y - s.y;
				const double length2 = dx * dx + dy * dy;
				double t = length2 == 0 ? 0 : ((meeting.x - s.x) * dx + (meeting.y - s.y) * dy) / length2;
				t = t < 0 ? 0 : (t > 1 ? 1 : t);
				return std::hypot(s.x + t * dx - meeting.x, s.y + t * dy - meeting.y);
			};
			EXPECT_LT(distanceTo(f1.start, f1.end), 1e-9) << round;
			EXPECT_LT(distanceTo(f2.start, f2.end), 1e-9) << round;
		}
	}
}

// Randomised: clipping a convex polygon to a rectangle keeps exactly the points inside both.
TEST(IntersectionTest, RandomClipsAgainstPointSampling)
{
	std::mt19937 random(23);
	std::uniform_real_distribution<double> coordinate(-5, 5);
	const CFRect rect(-2, -1, 2, 3);
	// Inside a convex outline of either orientation, by the signs of the side cross products.
	auto inside = [](const CFPolygon& polygon, const CFPoint& p) {
		const int n = polygon.GetVertexCount();
		int positive = 0, negative = 0;
		for (int i = 0; i < n; i++) {
			const CFPoint& a = polygon[i];
			const CFPoint& b = polygon[(i + 1) % n];
			const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
			positive += cross > 0;
			negative += cross < 0;
		}
		return n >= 3 && (positive == n || negative == n);
	};
	for (int round = 0; round < 100; round++) {
		std::vector<CFPoint> points;
		for (int i = 0; i < 8; i++) {
			points.emplace_back(coordinate(random), coordinate(random));
		}
		const CFPolygon hull = ConvexHull(points.data(), static_cast<int>(points.size()));
		const CFPolygon clipped = ClipToRect(rect, hull);
		for (int k = 0; k < 100; k++) {
			const CFPoint p(coordinate(random), coordinate(random));
			const bool inRect = p.x > rect.left && p.x < rect.right && p.y > rect.top && p.y < rect.bottom;
			const bool expected = inRect && inside(hull, p);
			double nearestSide = 1e9;
			for (int i = 0; i < hull.GetVertexCount(); i++) {
				nearestSide = std::min(nearestSide, SquaredDistance(p, hull.GetSide(i)));
			}
			const bool nearEdge = nearestSide < 1e-10 || std::abs(p.x - rect.left) < 1e-5 ||
								  std::abs(p.x - rect.right) < 1e-5 || std::abs(p.y - rect.top) < 1e-5 ||
								  std::abs(p.y - rect.bottom) < 1e-5;
			if (!nearEdge) {
				EXPECT_EQ(inside(clipped, p), expected) << round;
			}
		}
	}
}

} // namespace

#include "Morvane/Geometry/PolygonsSignedDistance.h"
#include "GeometryTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using Morvane::Geometry::CHomogeneousPoint;
using Morvane::TwoDimensionalGeometry::CIntegerPolygon;
using Morvane::TwoDimensionalGeometry::PolygonsSignedDistance;

namespace {

typedef std::vector<std::pair<int, int>> TIntegerVertices;
typedef std::vector<std::pair<double, double>> TVertices;

CIntegerPolygon Polygon(const TIntegerVertices& vertices)
{
	CIntegerPolygon result;
	for (const auto& vertex : vertices) {
		result.Add(ZObj::CPoint(vertex.first, vertex.second));
	}
	return result;
}

// Corners of the axis-parallel square or rectangle, counter-clockwise with y up.
TIntegerVertices Box(int left, int bottom, int right, int top)
{
	return {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
}

double Value(const CHomogeneousPoint& line, double x, double y)
{
	return line.X * x + line.Y * y + line.W;
}

// --- the brute-force reference: the hull of all vertex differences and the origin's distance to its outline

double Cross(const std::pair<double, double>& o, const std::pair<double, double>& a, const std::pair<double, double>& b)
{
	return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Andrew's monotone chain: counter-clockwise, strictly turning, no repeated points.
TVertices Hull(TVertices points)
{
	std::sort(points.begin(), points.end());
	points.erase(std::unique(points.begin(), points.end()), points.end());
	if (points.size() < 3) {
		return points;
	}
	TVertices hull(2 * points.size());
	size_t k = 0;
	for (size_t i = 0; i < points.size(); i++) {
		while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
			k--;
		}
		hull[k++] = points[i];
	}
	for (size_t i = points.size() - 1, lower = k + 1; i > 0; i--) {
		while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) {
			k--;
		}
		hull[k++] = points[i - 1];
	}
	hull.resize(k - 1);
	return hull;
}

double PointToSegment(double px, double py, const std::pair<double, double>& a, const std::pair<double, double>& b)
{
	const double dx = b.first - a.first;
	const double dy = b.second - a.second;
	const double length2 = dx * dx + dy * dy;
	double t = length2 > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / length2 : 0;
	t = std::max(0.0, std::min(1.0, t));
	return std::hypot(a.first + t * dx - px, a.second + t * dy - py);
}

// Apart: the gap; overlapping: minus the distance the origin would have to travel to leave A − B.
double ReferenceSignedDistance(const TVertices& a, const TVertices& b)
{
	TVertices differences;
	for (const auto& p : a) {
		for (const auto& q : b) {
			differences.emplace_back(p.first - q.first, p.second - q.second);
		}
	}
	const TVertices hull = Hull(differences);
	const size_t n = hull.size();
	double distance = std::numeric_limits<double>::max();
	bool inside = n >= 3;
	for (size_t k = 0; k < n; k++) {
		const auto& from = hull[k];
		const auto& to = hull[(k + 1) % n];
		distance = std::min(distance, PointToSegment(0, 0, from, to));
		inside = inside && Cross(from, to, {0.0, 0.0}) > 0;
	}
	return inside ? -distance : distance;
}

// The least distance between the outlines, vertex against side in both directions; the gap when apart.
double ReferenceGap(const TVertices& a, const TVertices& b)
{
	double gap = std::numeric_limits<double>::max();
	for (int pass = 0; pass < 2; pass++) {
		const TVertices& points = pass == 0 ? a : b;
		const TVertices& sides = pass == 0 ? b : a;
		for (const auto& point : points) {
			for (size_t k = 0; k < sides.size(); k++) {
				gap = std::min(gap, PointToSegment(point.first, point.second, sides[k], sides[(k + 1) % sides.size()]));
			}
		}
	}
	return gap;
}

TVertices ToDouble(const TIntegerVertices& vertices)
{
	TVertices result;
	for (const auto& vertex : vertices) {
		result.emplace_back(vertex.first, vertex.second);
	}
	return result;
}

TVertices Shifted(const TVertices& vertices, double dx, double dy)
{
	TVertices result;
	for (const auto& vertex : vertices) {
		result.emplace_back(vertex.first + dx, vertex.second + dy);
	}
	return result;
}

// What the separating line promises: a unit normal. Apart, A on the positive and B on the negative side
// at half the gap, the nearest vertex of each exactly there. Touching, the line runs along a side of one
// polygon through a point of contact. And shifting A by the signed distance against the normal brings the
// polygons into contact, whether they were apart or overlapping.
::testing::AssertionResult HoldsLinePromises(const TIntegerVertices& a, const TIntegerVertices& b, double distance,
											 const CHomogeneousPoint& line, double tolerance)
{
	const double length = std::hypot(line.X, line.Y);
	if (std::fabs(length - 1) > 1e-12) {
		return ::testing::AssertionFailure() << "normal length " << length;
	}
	if (distance > 0) {
		double leastA = std::numeric_limits<double>::max();
		double greatestB = -std::numeric_limits<double>::max();
		for (const auto& p : a) {
			leastA = std::min(leastA, Value(line, p.first, p.second));
		}
		for (const auto& q : b) {
			greatestB = std::max(greatestB, Value(line, q.first, q.second));
		}
		if (std::fabs(leastA - distance / 2) > tolerance || std::fabs(greatestB + distance / 2) > tolerance) {
			return ::testing::AssertionFailure()
				   << "A from " << leastA << ", B up to " << greatestB << " for " << distance;
		}
	}
	if (distance == 0) {
		bool alongSide = false;
		double nearestA = std::numeric_limits<double>::max();
		double nearestB = std::numeric_limits<double>::max();
		for (const TIntegerVertices* polygon : {&a, &b}) {
			const size_t n = polygon->size();
			for (size_t k = 0; k < n; k++) {
				const auto& from = (*polygon)[k];
				const auto& to = (*polygon)[(k + 1) % n];
				const double dx = to.first - from.first;
				const double dy = to.second - from.second;
				alongSide = alongSide || std::fabs(line.X * dx + line.Y * dy) <= tolerance * std::hypot(dx, dy);
				double& nearest = polygon == &a ? nearestA : nearestB;
				nearest = std::min(nearest, std::fabs(Value(line, from.first, from.second)));
			}
		}
		if (!alongSide || nearestA > tolerance || nearestB > tolerance) {
			return ::testing::AssertionFailure() << "touching line along a side " << alongSide << ", off A by "
												 << nearestA << ", off B by " << nearestB;
		}
	}
	const double contact =
		ReferenceSignedDistance(Shifted(ToDouble(a), -distance * line.X, -distance * line.Y), ToDouble(b));
	if (std::fabs(contact) > tolerance) {
		return ::testing::AssertionFailure() << "after the shift " << contact;
	}
	return ::testing::AssertionSuccess();
}

// A random convex polygon: the hull of a few integer points in a box; two vertices (a segment) now and
// then, never fewer.
TIntegerVertices RandomConvexPolygon(std::mt19937& random, int scale)
{
	std::uniform_int_distribution<int> centre(-12 * scale, 12 * scale);
	std::uniform_int_distribution<int> extent(1, 9 * scale);
	std::uniform_int_distribution<int> count(2, 8);
	for (;;) {
		const int cx = centre(random);
		const int cy = centre(random);
		const int w = extent(random);
		const int h = extent(random);
		std::uniform_int_distribution<int> dx(-w, w);
		std::uniform_int_distribution<int> dy(-h, h);
		TVertices points;
		const int n = count(random);
		for (int i = 0; i < n; i++) {
			points.emplace_back(cx + dx(random), cy + dy(random));
		}
		const TVertices hull = Hull(points);
		if (hull.size() >= 2) {
			TIntegerVertices result;
			for (const auto& vertex : hull) {
				result.emplace_back(static_cast<int>(vertex.first), static_cast<int>(vertex.second));
			}
			// Any vertex may come first.
			std::rotate(result.begin(), result.begin() + random() % result.size(), result.end());
			return result;
		}
	}
}

TEST(PolygonsSignedDistanceTest, KnownShapes)
{
	const double root2 = std::sqrt(2.0);
	const double none = NAN;
	const struct {
		const char* name;
		TIntegerVertices a;
		TIntegerVertices b;
		double distance;
		double line[3];
	} cases[] = {
		{"squares apart along x", Box(0, 0, 1, 1), Box(3, 0, 4, 1), 2, {-1, 0, 2}},
		{"the same, B first", Box(3, 0, 4, 1), Box(0, 0, 1, 1), 2, {1, 0, -2}},
		{"squares overlapping by one", Box(0, 0, 2, 2), Box(1, 0, 3, 2), -1, {-1, 0, 1.5}},
		{"squares sharing a side", Box(0, 0, 1, 1), Box(1, 0, 2, 1), 0, {-1, 0, 1}},
		{"squares touching at a corner", Box(0, 0, 1, 1), Box(1, 1, 2, 2), 0, {none, none, none}},
		{"corners nearest", Box(0, 0, 1, 1), Box(4, 5, 5, 6), 5, {-0.6, -0.8, 3.9}},
		{"diamond and square", {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, Box(3, -1, 5, 1), 2, {-1, 0, 2}},
		{"triangle and square across the diagonal",
		 {{0, 0}, {2, 0}, {0, 2}},
		 Box(2, 2, 3, 3),
		 root2,
		 {-1 / root2, -1 / root2, 3 / root2}},
		{"collinear segments apart", {{0, 0}, {2, 0}}, {{5, 0}, {7, 0}}, 3, {-1, 0, 3.5}},
		{"collinear segments overlapping", {{0, 0}, {4, 0}}, {{2, 0}, {6, 0}}, 0, {none, none, none}},
		{"segment and square", {{0, 0}, {0, 4}}, Box(2, 1, 3, 2), 2, {-1, 0, 1}},
		{"collinear sides, apart", Box(0, 0, 2, 1), Box(5, 0, 6, 1), 3, {-1, 0, 3.5}},
		{"A nested in B", Box(1, 1, 2, 2), Box(0, 0, 4, 4), -2, {none, none, none}},
		{"B nested in A", Box(0, 0, 4, 4), Box(1, 1, 2, 2), -2, {none, none, none}},
		{"equal squares", Box(0, 0, 2, 2), Box(0, 0, 2, 2), -2, {none, none, none}},
		{"A nested, off centre", Box(7, 1, 9, 9), Box(0, 0, 10, 10), -3, {none, none, none}},
		// The nearest vertices lie along the line of a side of B, which cannot tell the sides apart.
		{"nearest vertices along a side",
		 {{-3, 11}, {6, 12}, {-2, 12}},
		 {{-3, 8}, {-5, 8}, {-9, -4}, {-5, -2}, {-3, 6}},
		 3,
		 {0, 1, -9.5}},
		// The nearest vertex of B ends a segment whose other side faces away from A.
		{"nearest vertex at the end of a segment",
		 {{11, -9}, {11, -10}, {12, -15}, {12, -12}},
		 {{1, -8}, {2, 7}},
		 std::sqrt(101.0),
		 {10 / std::sqrt(101.0), -1 / std::sqrt(101.0), -68.5 / std::sqrt(101.0)}},
		// A vertex on a side, where a foot point computed in doubles misses the vertex by rounding.
		{"touching at a vertex",
		 {{-9, 8}, {-14, 9}, {-15, 9}, {-9, 7}},
		 {{-8, 14}, {-9, 13}, {-9, 8}, {-8, 12}},
		 0,
		 {none, none, none}},
	};
	for (const auto& item : cases) {
		SCOPED_TRACE(item.name);
		CHomogeneousPoint line(7, 7, 7);
		const double distance = PolygonsSignedDistance(Polygon(item.a), Polygon(item.b), line);
		EXPECT_NEAR(distance, item.distance, 1e-12);
		EXPECT_NEAR(distance, ReferenceSignedDistance(ToDouble(item.a), ToDouble(item.b)), 1e-12);
		if (!std::isnan(item.line[0])) {
			EXPECT_NEAR(line.X, item.line[0], 1e-12);
			EXPECT_NEAR(line.Y, item.line[1], 1e-12);
			EXPECT_NEAR(line.W, item.line[2], 1e-12);
		}
		EXPECT_TRUE(HoldsLinePromises(item.a, item.b, distance, line, 1e-9));
	}
}

TEST(PolygonsSignedDistanceTest, PlainPointArraysGiveTheSameAnswer)
{
	ZObj::CArray<ZObj::CPoint> a;
	ZObj::CArray<ZObj::CPoint> b;
	for (const auto& vertex : Box(0, 0, 1, 1)) {
		a.Add(ZObj::CPoint(vertex.first, vertex.second));
	}
	for (const auto& vertex : Box(3, 0, 4, 1)) {
		b.Add(ZObj::CPoint(vertex.first, vertex.second));
	}
	CHomogeneousPoint line;
	EXPECT_EQ(PolygonsSignedDistance(a, b, line), 2);
	EXPECT_EQ(line.X, -1);
	EXPECT_EQ(line.W, 2);
}

TEST(PolygonsSignedDistanceTest, RandomConvexPolygonsAgreeWithTheReference)
{
	// Small shapes touch often; shapes of page size show the rounding of large coordinates.
	const struct {
		int scale;
		double tolerance;
		int touchingAtLeast;
	} passes[] = {{1, 1e-9, 30}, {2500, 1e-6, 0}};
	for (const auto& pass : passes) {
		SCOPED_TRACE(::testing::Message() << "scale " << pass.scale);
		std::mt19937 random(20261217);
		int apart = 0;
		int overlapping = 0;
		int touching = 0;
		for (int round = 0; round < 3000; round++) {
			const TIntegerVertices a = RandomConvexPolygon(random, pass.scale);
			const TIntegerVertices b = RandomConvexPolygon(random, pass.scale);
			CHomogeneousPoint line;
			const double distance = PolygonsSignedDistance(Polygon(a), Polygon(b), line);
			const double expected = ReferenceSignedDistance(ToDouble(a), ToDouble(b));
			ASSERT_NEAR(distance, expected, pass.tolerance) << "round " << round;
			if (expected > 0) {
				ASSERT_NEAR(distance, ReferenceGap(ToDouble(a), ToDouble(b)), pass.tolerance) << "round " << round;
				apart++;
			} else if (expected < 0) {
				overlapping++;
			}
			if (distance == 0) {
				touching++;
			}
			ASSERT_TRUE(HoldsLinePromises(a, b, distance, line, 100 * pass.tolerance))
				<< "round " << round << " A " << ::testing::PrintToString(a) << " B " << ::testing::PrintToString(b)
				<< " line " << line.X << " " << line.Y << " " << line.W;
		}
		// The generator must reach both sides of the sign for the comparison to mean anything.
		EXPECT_GT(apart, 300);
		EXPECT_GT(overlapping, 300);
		EXPECT_GE(touching, pass.touchingAtLeast);
	}
}

TEST(PolygonsSignedDistanceTest, PolygonsWithoutAreaOrVerticesAreRefused)
{
	const struct {
		const char* name;
		TIntegerVertices a;
		TIntegerVertices b;
	} cases[] = {
		{"no vertex in A", {}, Box(0, 0, 1, 1)},
		{"no vertex in B", Box(0, 0, 1, 1), {}},
		{"single point against a square", {{5, 5}}, Box(0, 0, 1, 1)},
		{"square against a single point", Box(0, 0, 1, 1), {{5, 5}}},
		{"single point inside a square", {{1, 1}}, Box(0, 0, 3, 3)},
		{"two single points", {{0, 0}}, {{3, 4}}},
	};
	for (const auto& item : cases) {
		SCOPED_TRACE(item.name);
		CHomogeneousPoint line;
		const std::string source =
			GeometryTest::InternalErrorSource([&] { PolygonsSignedDistance(Polygon(item.a), Polygon(item.b), line); });
		EXPECT_NE(source, "");
		EXPECT_NE(source, "other");
	}
}

} // namespace

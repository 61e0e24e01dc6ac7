#include "Morvane/Geometry/ConvexHull.h"
#include "Morvane/Geometry/ConvexPolygonOverlay.h"
#include "Morvane/Geometry/OverlapRatio.h"

#include "GeometryTestTools.h"

using namespace Morvane::Geometry;
using namespace GeometryTest;

namespace {

std::string Narrow(const ZObj::CUnicodeString& text)
{
	return std::string(text.ToUtf8().Ptr());
}

std::vector<TVertices> unionOf(const CFPolygon& p, const CFPolygon& q)
{
	ZObj::CArray<CFPolygon> parts;
	UniteConvexPolygons(p, q, parts);
	std::vector<TVertices> result;
	for (int i = 0; i < parts.Size(); i++) {
		result.push_back(VerticesOf(parts[i]));
	}
	return result;
}

const TVertices UnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(ConvexPolygonOverlayTest, KnownOverlays)
{
	const struct {
		const char* name;
		TVertices p, q, intersection;
		std::vector<TVertices> united;
	} cases[] = {
		{"crossing squares",
		 {{0, 0}, {2, 0}, {2, 2}, {0, 2}},
		 {{1, 1}, {3, 1}, {3, 3}, {1, 3}},
		 {{2, 1}, {2, 2}, {1, 2}, {1, 1}},
		 {{{2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}}},
		{"disjoint", UnitSquare, {{3, 0}, {4, 0}, {4, 1}, {3, 1}}, {}, {UnitSquare, {{3, 0}, {4, 0}, {4, 1}, {3, 1}}}},
		{"inside",
		 {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
		 {{1, 1}, {2, 1}, {2, 2}, {1, 2}},
		 {{1, 1}, {2, 1}, {2, 2}, {1, 2}},
		 {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}},
		{"corner contact",
		 UnitSquare,
		 {{1, 1}, {2, 1}, {2, 2}, {1, 2}},
		 {},
		 {UnitSquare, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
		{"part of an edge",
		 UnitSquare,
		 {{1, 0.5}, {2, 0.5}, {2, 1.5}, {1, 1.5}},
		 {},
		 {{{1, 0.5}, {2, 0.5}, {2, 1.5}, {1, 1.5}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}}},
		{"whole edge",
		 UnitSquare,
		 {{1, 0}, {2, 0}, {2, 1}, {1, 1}},
		 {},
		 {{{2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}}},
		{"touching from outside",
		 {{0, 0.5}, {0, 1.5}, {-1, 1.5}, {-1, 0.5}},
		 {{0, 0}, {2, 0}, {2, 2}, {0, 2}},
		 {},
		 {{{0, 1.5}, {-1, 1.5}, {-1, 0.5}, {0, 0.5}, {0, 0}, {2, 0}, {2, 2}, {0, 2}}}},
		{"equal squares", UnitSquare, UnitSquare, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
	};
	for (const auto& item : cases) {
		const CFPolygon p = FloatPolygon(item.p);
		const CFPolygon q = FloatPolygon(item.q);
		EXPECT_TRUE(SameVertices(VerticesOf(IntersectConvexPolygons(p, q)), item.intersection)) << item.name;
		const std::vector<TVertices> united = unionOf(p, q);
		ASSERT_EQ(united.size(), item.united.size()) << item.name;
		for (size_t i = 0; i < united.size(); i++) {
			EXPECT_TRUE(SameVertices(united[i], item.united[i])) << item.name;
		}
	}
}

TEST(ConvexPolygonOverlayTest, UnionNeedsAnEmptyArray)
{
	ZObj::CArray<CFPolygon> parts;
	parts.Add(FloatPolygon(UnitSquare));
	EXPECT_EQ(
		InternalErrorSource([&] { UniteConvexPolygons(FloatPolygon(UnitSquare), FloatPolygon(UnitSquare), parts); }),
		"Morvane/src/Geometry.FloatConvexPolygonAlgorithms");
	EXPECT_TRUE(IntersectConvexPolygons(CFPolygon(), FloatPolygon(UnitSquare)).IsEmpty());
	EXPECT_EQ(unionOf(CFPolygon(), FloatPolygon(UnitSquare)).size(), 1u);
}

TEST(OverlapRatioTest, Rectangles)
{
	EXPECT_DOUBLE_EQ(GetOverlapRatio(ZObj::CRect(0, 0, 2, 2), ZObj::CRect(1, 1, 3, 3)), 1.0 / 7);
	EXPECT_EQ(GetOverlapRatio(ZObj::CRect(0, 0, 2, 2), ZObj::CRect(0, 0, 2, 2)), 1);
	EXPECT_EQ(GetOverlapRatio(ZObj::CRect(0, 0, 2, 2), ZObj::CRect(2, 0, 4, 2)), 0);
	EXPECT_EQ(GetOverlapRatio(ZObj::CRect(0, 0, 2, 2), ZObj::CRect(5, 5, 5, 9)), 0);
	EXPECT_EQ(InternalErrorSource([] { GetOverlapRatio(ZObj::CRect(0, 0, 0, 2), ZObj::CRect(5, 5, 5, 9)); }),
			  "Morvane/src/Geometry");
	EXPECT_DOUBLE_EQ(GetOverlapRatio(CFRect(0, 0, 1, 1), CFRect(0.5, 0, 1.5, 1)), 1.0 / 3);
	EXPECT_EQ(GetOverlapRatio(CFRect(0, 0, 1, 1), CFRect(1, 0, 2, 1)), 0);
	EXPECT_EQ(InternalErrorSource([] { GetOverlapRatio(CFRect(), CFRect()); }), "Morvane/src/Geometry");
	EXPECT_DOUBLE_EQ(GetOverlapRatio(CSRect(0, 0, 2, 2), CSRect(1, 1, 3, 3)), 1.0 / 7);
	EXPECT_EQ(GetOverlapRatio(CSRect(0, 0, 2, 2), CSRect(2, 2, 2, 2)), 0);
}

TEST(OverlapRatioTest, ConvexPolygons)
{
	EXPECT_EQ(GetOverlapRatio(FloatPolygon(UnitSquare), FloatPolygon({{3, 0}, {4, 0}, {4, 1}, {3, 1}})), 0);
	EXPECT_DOUBLE_EQ(
		GetOverlapRatio(FloatPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), FloatPolygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}})),
		1.0 / 16);
	EXPECT_DOUBLE_EQ(
		GetOverlapRatio(FloatPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), FloatPolygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}})),
		1.0 / 7);
	EXPECT_TRUE(std::isnan(GetOverlapRatio(FloatPolygon({{0, 0}, {1, 0}}), FloatPolygon({{3, 0}, {4, 0}}))));
}

// Brute-force reference: clip P by every side of Q (both convex, positively oriented).
TVertices clipConvex(const TVertices& p, const TVertices& q)
{
	TVertices result = p;
	for (size_t j = 0; j < q.size() && !result.empty(); j++) {
		const auto& a = q[j];
		const auto& b = q[(j + 1) % q.size()];
		auto side = [&](const std::pair<double, double>& v) {
			return (b.first - a.first) * (v.second - a.second) - (b.second - a.second) * (v.first - a.first);
		};
		TVertices next;
		for (size_t i = 0; i < result.size(); i++) {
			const auto& s = result[i];
			const auto& e = result[(i + 1) % result.size()];
			const double ds = side(s), de = side(e);
			if (ds >= 0) {
				next.push_back(s);
			}
			if ((ds >= 0) != (de >= 0)) {
				const double t = ds / (ds - de);
				next.emplace_back(s.first + t * (e.first - s.first), s.second + t * (e.second - s.second));
			}
		}
		result = next;
	}
	return result;
}

double areaOf(const TVertices& vertices)
{
	double sum = 0;
	for (size_t i = 0; i < vertices.size(); i++) {
		const auto& a = vertices[i];
		const auto& b = vertices[(i + 1) % vertices.size()];
		sum += a.first * b.second - a.second * b.first;
	}
	return std::abs(sum) / 2;
}

TEST(ConvexPolygonOverlayTest, RandomPolygonsAgainstClipping)
{
	std::mt19937 random(31);
	std::uniform_real_distribution<double> coordinate(-4, 4);
	std::uniform_real_distribution<double> shift(-5, 5);
	std::uniform_int_distribution<int> count(3, 9);
	int overlapping = 0;
	for (int round = 0; round < 500; round++) {
		auto randomPolygon = [&](double dx, double dy) {
			std::vector<CFPoint> points(count(random));
			for (CFPoint& point : points) {
				point = CFPoint(coordinate(random) + dx, coordinate(random) + dy);
			}
			return ConvexHull(points.data(), static_cast<int>(points.size()));
		};
		const CFPolygon p = randomPolygon(0, 0);
		const CFPolygon q = randomPolygon(shift(random), shift(random));
		if (p.GetVertexCount() < 3 || q.GetVertexCount() < 3) {
			continue;
		}
		const double expected = areaOf(clipConvex(VerticesOf(p), VerticesOf(q)));
		overlapping += expected > 0;
		const CFPolygon intersection = IntersectConvexPolygons(p, q);
		EXPECT_NEAR(intersection.GetArea(), expected, 1e-9) << round;
		ZObj::CArray<CFPolygon> parts;
		UniteConvexPolygons(p, q, parts);
		double unionArea = 0;
		for (int i = 0; i < parts.Size(); i++) {
			unionArea += parts[i].GetArea();
		}
		EXPECT_NEAR(unionArea, p.GetArea() + q.GetArea() - expected, 1e-9) << round;
		EXPECT_EQ(parts.Size(), expected > 0 ? 1 : 2) << round;
		EXPECT_NEAR(GetOverlapRatio(p, q), expected / (p.GetArea() + q.GetArea() - expected), 1e-9);
	}
	EXPECT_GT(overlapping, 100);
}

// Degenerate contacts on a small grid: shared vertices, collinear and shared edges.
TEST(ConvexPolygonOverlayTest, GridPolygonsWithSharedVerticesAndEdges)
{
	std::mt19937 random(41);
	std::uniform_int_distribution<int> coordinate(0, 3);
	std::uniform_int_distribution<int> count(3, 6);
	int compared = 0;
	for (int round = 0; round < 6000; round++) {
		auto randomPolygon = [&]() {
			std::vector<CFPoint> points(count(random));
			for (CFPoint& point : points) {
				point = CFPoint(coordinate(random), coordinate(random));
			}
			return ConvexHull(points.data(), static_cast<int>(points.size()));
		};
		const CFPolygon p = randomPolygon();
		const CFPolygon q = randomPolygon();
		if (p.GetVertexCount() < 3 || q.GetVertexCount() < 3) {
			continue;
		}
		const double expected = areaOf(clipConvex(VerticesOf(p), VerticesOf(q)));
		const std::string pair = Narrow(ToString(p.ToPolygon())) + " / " + Narrow(ToString(q.ToPolygon()));
		compared++;
		EXPECT_EQ(
			InternalErrorSource([&] { EXPECT_NEAR(IntersectConvexPolygons(p, q).GetArea(), expected, 1e-9) << pair; }),
			"")
			<< pair;
		EXPECT_EQ(InternalErrorSource([&] {
					  ZObj::CArray<CFPolygon> parts;
					  UniteConvexPolygons(p, q, parts);
					  double unionArea = 0;
					  for (int i = 0; i < parts.Size(); i++) {
						  unionArea += parts[i].GetArea();
					  }
					  EXPECT_NEAR(unionArea, p.GetArea() + q.GetArea() - expected, 1e-9) << pair;
					  // Pieces only for polygons that do not overlap in area.
					  EXPECT_EQ(parts.Size(), expected > 0 ? 1 : parts.Size()) << pair;
				  }),
				  "")
			<< pair;
	}
	EXPECT_GT(compared, 3000);
}

} // namespace

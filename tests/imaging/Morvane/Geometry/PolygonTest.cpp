#include "Morvane/Geometry/Intersection.h"
#include "Morvane/Geometry/Polygon.h"

#include "GeometryTestTools.h"

#include <cmath>

using namespace Morvane::Geometry;
using namespace GeometryTest;
using ZObj::CPoint;
using ZObj::CRect;

namespace {

TEST(PolygonTest, IntegerRectanglePolygonsUseExclusiveCorners)
{
	const struct {
		CRect rect;
		TVertices vertices;
	} cases[] = {
		{CRect(10, 20, 15, 25), {{10, 20}, {14, 20}, {14, 24}, {10, 24}}},
		{CRect(10, 20, 11, 25), {{10, 20}, {10, 24}}},
		{CRect(10, 20, 15, 21), {{10, 20}, {14, 20}}},
		{CRect(10, 20, 11, 21), {{10, 20}}},
	};
	for (const auto& item : cases) {
		const CPolygon polygon(item.rect);
		EXPECT_TRUE(SameVertices(VerticesOf(polygon), item.vertices));
		EXPECT_EQ(polygon.GetBoundingRect(), item.rect);
		const CSPolygon shortPolygon(CSRect(item.rect.left, item.rect.top, item.rect.right, item.rect.bottom));
		EXPECT_TRUE(SameVertices(VerticesOf(shortPolygon), item.vertices));
	}
	CPolygon polygon(CRect(10, 20, 15, 25));
	polygon.AddVertex(CPoint(16, 20));
	EXPECT_FALSE(polygon.IsBoxValid());
	EXPECT_EQ(polygon.GetBoundingRect(), CRect(10, 20, 17, 25));
	EXPECT_TRUE(polygon.IsBoxValid());
}

TEST(PolygonTest, BoundingRectangles)
{
	const CFPolygon fromRect(CFRect(0, 0, 2, 1));
	EXPECT_TRUE(SameVertices(VerticesOf(fromRect), {{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
	EXPECT_EQ(fromRect.GetBoundingRect(), CFRect(0, 0, 2, 1));

	CPolygon empty;
	EXPECT_EQ(empty.GetBoundingRect(), CRect(0, 0, 0, 0));
	empty.AddVertex(CPoint(5, 5));
	empty.DeleteAllVertices();
	EXPECT_EQ(empty.GetBoundingRect(), CRect(0, 0, 1, 1));
	CFPolygon emptyFloat;
	emptyFloat.AddVertex(CFPoint(5, 5));
	emptyFloat.DeleteAllVertices();
	EXPECT_EQ(emptyFloat.GetBoundingRect(), CFRect(0, 0, 0, 0));

	CFPolygon shifted = fromRect;
	shifted.Offset(1.5, -1);
	EXPECT_TRUE(SameVertices(VerticesOf(shifted), {{1.5, -1}, {3.5, -1}, {3.5, 0}, {1.5, 0}}));
	EXPECT_EQ(shifted.GetBoundingRect(), CFRect(1.5, -1, 3.5, 0));
	CPolygon transposed(CRect(1, 2, 4, 8));
	transposed.Transpose();
	EXPECT_TRUE(SameVertices(VerticesOf(transposed), {{2, 1}, {2, 3}, {7, 3}, {7, 1}}));
	EXPECT_EQ(transposed.GetBoundingRect(), CRect(2, 1, 8, 4));
	CSPolygon shortShifted(CSRect(0, 0, 3, 3));
	shortShifted.Offset(32767, 0);
	EXPECT_EQ(shortShifted[1].x, -32767);
}

TEST(PolygonTest, ConversionsRoundAndWrap)
{
	const CFPoint floats[] = {{2.5, -2.5}, {0.49, -0.49}, {-0.5, 0.5}};
	const CPolygon rounded = CFPolygon(floats, 3).ToPolygon();
	EXPECT_TRUE(SameVertices(VerticesOf(rounded), {{3, -3}, {0, 0}, {-1, 1}}));
	EXPECT_TRUE(CFPolygon().ToPolygon().IsBoxValid());

	const CPolygon wide = IntegerPolygon({{70000, -1}, {-3, 40000}});
	const CSPolygon narrow = ToShortPolygon(wide);
	EXPECT_TRUE(SameVertices(VerticesOf(narrow), {{4464, -1}, {-3, 40000 - 65536}}));
	EXPECT_TRUE(SameVertices(VerticesOf(narrow.ToPolygon()), {{4464, -1}, {-3, 40000 - 65536}}));
	EXPECT_TRUE(SameVertices(VerticesOf(ToFloatPolygon(wide)), {{70000, -1}, {-3, 40000}}));
}

TEST(PolygonTest, CopiesShareTheBodyUntilModified)
{
	CPolygon first(CRect(0, 0, 3, 3));
	CPolygon copy = first;
	EXPECT_EQ(first.GetBodyRefCount(), 2);
	EXPECT_EQ(&first.GetBody(), &copy.GetBody());
	copy.AddVertex(CPoint(7, 7));
	EXPECT_EQ(first.GetBodyRefCount(), 1);
	EXPECT_EQ(copy.GetBodyRefCount(), 1);
	EXPECT_EQ(first.GetVertexCount(), 4);
	EXPECT_EQ(copy.GetVertexCount(), 5);

	// Detaching a body of more than four vertices copies them out of the inline room.
	CFPolygon big;
	for (int i = 0; i < 9; i++) {
		big.AddVertex(CFPoint(i, i * i));
	}
	CFPolygon bigCopy = big;
	bigCopy.InsertVertex(CFPoint(-1, -1), 0);
	bigCopy.DeleteVertex(5);
	EXPECT_EQ(big.GetVertexCount(), 9);
	EXPECT_EQ(bigCopy.GetVertexCount(), 9);
	EXPECT_EQ(bigCopy[0].x, -1);
	EXPECT_EQ(bigCopy[5].x, 5);
	EXPECT_EQ(big[4].x, 4);
	CFPolygon exactCopy = big;
	exactCopy.SetVertex(0, CFPoint(-2, -2));
	EXPECT_EQ(exactCopy.GetBody().BufferSize(), 9);
	EXPECT_EQ(big[0].x, 0);
}

TEST(PolygonTest, EqualityAllowsAnyStartVertexButNotTheReverse)
{
	const CPolygon base = IntegerPolygon({{0, 0}, {1, 0}, {1, 1}});
	EXPECT_TRUE(base == IntegerPolygon({{1, 1}, {0, 0}, {1, 0}}));
	EXPECT_FALSE(base == IntegerPolygon({{0, 0}, {1, 1}, {1, 0}}));
	EXPECT_FALSE(base == IntegerPolygon({{0, 0}, {1, 0}}));
	EXPECT_FALSE(CPolygon() == CPolygon());
	// A repeated vertex must not fool the rotation search.
	EXPECT_TRUE(IntegerPolygon({{0, 0}, {0, 0}, {1, 0}}) == IntegerPolygon({{0, 0}, {1, 0}, {0, 0}}));
	EXPECT_TRUE(FloatPolygon({{0, 0}, {1, 0}, {1, 1}}) == FloatPolygon({{1, 1 + 4e-9}, {0, 0}, {1, 0}}));
}

TEST(PolygonTest, IntegerAreaIsExact)
{
	EXPECT_EQ(IntegerPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}).GetArea(), 4.0);
	EXPECT_EQ(IntegerPolygon({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}).GetArea(), 1e10);
	EXPECT_EQ(IntegerPolygon({{0, 0}, {5, 0}}).GetArea(), 0.0);
	EXPECT_EQ(IntegerPolygon({{0, 0}, {3, 0}, {0, 3}}).GetArea(), 4.5);
}

TEST(PolygonTest, TextFormRoundTrips)
{
	const CPolygon polygon = IntegerPolygon({{1, -2}, {30000, 4}, {-7, 0}});
	CPolygon parsed;
	ASSERT_TRUE(FromString(ToString(polygon), parsed));
	EXPECT_TRUE(SameVertices(VerticesOf(parsed), VerticesOf(polygon)));
	EXPECT_FALSE(parsed.IsBoxValid());

	CPolygon target = IntegerPolygon({{9, 9}});
	EXPECT_FALSE(FromString(L"1,2;x,3;4,5", target));
	EXPECT_FALSE(FromString(L"1,2;3", target));
	EXPECT_TRUE(SameVertices(VerticesOf(target), {{9, 9}}));
}

TEST(PolygonMeasuresTest, AreaCentreAndContainment)
{
	const CFPolygon square = FloatPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	EXPECT_EQ(square.GetArea(), 4);
	EXPECT_EQ(FloatPolygon({{0, 2}, {2, 2}, {2, 0}, {0, 0}}).GetArea(), 4);
	EXPECT_EQ(FloatPolygon({{0, 0}, {2, 0}}).GetArea(), 0);
	EXPECT_EQ(FloatPolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}}).GetArea(), 0);
	EXPECT_EQ(square.GetVertexCentre().x, 1);
	EXPECT_EQ(square.GetVertexCentre().y, 1);
	EXPECT_TRUE(std::isnan(CFPolygon().GetVertexCentre().x));
	EXPECT_EQ(CFPolygon().GetArea(), 0);

	const struct {
		double x, y;
		bool inside;
	} points[] = {{1, 1, true}, {3, 1, false}, {-1, 1, false}, {1, 0, false},
				  {1, 2, true}, {0, 1, false}, {2, 1, true}};
	for (const auto& item : points) {
		EXPECT_EQ(IsPointInside(CFPoint(item.x, item.y), square), item.inside) << item.x << "," << item.y;
		EXPECT_EQ(IsPointInside(square, CFPoint(item.x, item.y)), item.inside);
		const CPoint integer(static_cast<int>(item.x), static_cast<int>(item.y));
		const CPolygon integerSquare = square.ToPolygon();
		EXPECT_EQ(IsPointInside(integer, integerSquare), item.inside);
		EXPECT_EQ(IsPointInside(ToShortPolygon(integerSquare), CSPoint(integer)), item.inside);
	}
	// The apex touching the ray from below counts once.
	EXPECT_TRUE(IsPointInside(CFPoint(1, 2), FloatPolygon({{0, 0}, {2, 2}, {4, 0}})));
	EXPECT_FALSE(IsPointInside(CFPoint(0, 0), CFPolygon()));
}

// Randomised: the crossing count agrees with a winding test on points away from the boundary.
TEST(PolygonMeasuresTest, ContainmentAgreesWithWindingNumber)
{
	std::mt19937 random(11);
	std::uniform_real_distribution<double> angleJitter(-0.25, 0.25);
	std::uniform_real_distribution<double> radius(1, 10);
	std::uniform_real_distribution<double> coordinate(-12, 12);
	for (int round = 0; round < 200; round++) {
		// A star-shaped, possibly concave outline around the origin.
		const int n = 3 + round % 9;
		TVertices vertices;
		for (int i = 0; i < n; i++) {
			const double angle = (i + 0.5 + angleJitter(random)) * 2 * 3.14159265358979 / n;
			const double r = radius(random);
			vertices.emplace_back(r * std::cos(angle), r * std::sin(angle));
		}
		const CFPolygon polygon = FloatPolygon(vertices);
		for (int k = 0; k < 20; k++) {
			const double px = coordinate(random), py = coordinate(random);
			double winding = 0;
			double nearest = 1e9;
			for (int i = 0; i < n; i++) {
				const auto& a = vertices[i];
				const auto& b = vertices[(i + 1) % n];
				winding += std::atan2((a.first - px) * (b.second - py) - (a.second - py) * (b.first - px),
									  (a.first - px) * (b.first - px) + (a.second - py) * (b.second - py));
				const double dx = b.first - a.first, dy = b.second - a.second;
				double t = ((px - a.first) * dx + (py - a.second) * dy) / (dx * dx + dy * dy);
				t = t < 0 ? 0 : (t > 1 ? 1 : t);
				nearest = std::min(nearest, std::hypot(a.first + t * dx - px, a.second + t * dy - py));
			}
			if (nearest < 1e-6) {
				continue;
			}
			const bool expected = std::abs(winding) > 3.14159;
			EXPECT_EQ(IsPointInside(CFPoint(px, py), polygon), expected) << round << " " << px << "," << py;
		}
	}
}

} // namespace

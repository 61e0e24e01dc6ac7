#include "Morvane/src/Geometry.HomogeneousPoint.h"

#include <gtest/gtest.h>

#include <cmath>

using Morvane::Geometry::CHomogeneousPoint;

namespace {

TEST(HomogeneousPointTest, ConstructionKeepsWNonNegative)
{
	const struct {
		double in[3];
		double out[3];
	} cases[] = {{{1, 2, -2}, {-1, -2, 2}}, {{1, 2, 0}, {1, 2, 0}}, {{-1, -2, 3}, {-1, -2, 3}}};
	for (const auto& item : cases) {
		const CHomogeneousPoint point(item.in[0], item.in[1], item.in[2]);
		EXPECT_EQ(point.X, item.out[0]);
		EXPECT_EQ(point.Y, item.out[1]);
		EXPECT_EQ(point.W, item.out[2]);
	}
	const CHomogeneousPoint minusZero(1, 2, -0.0);
	EXPECT_EQ(minusZero.X, 1);
	EXPECT_TRUE(std::signbit(minusZero.W));
	const CHomogeneousPoint nan(1, 2, NAN);
	EXPECT_EQ(nan.X, 1);

	CHomogeneousPoint copy;
	copy.Assign(CHomogeneousPoint(4, 5, 6));
	EXPECT_EQ(copy.Y, 5);
	copy.Clear();
	EXPECT_EQ(copy.X + copy.Y + copy.W, 0);
}

TEST(HomogeneousPointTest, EqualityAcrossScales)
{
	EXPECT_TRUE(CHomogeneousPoint(1, 2, 1).IsEqual(CHomogeneousPoint(2, 4, 2)));
	EXPECT_FALSE(CHomogeneousPoint(1, 2, 1).IsEqual(CHomogeneousPoint(2, 4, 1)));
	EXPECT_FALSE(CHomogeneousPoint(NAN, 2, 1).IsEqual(CHomogeneousPoint(1, 2, 1)));
}

TEST(HomogeneousPointTest, DistanceOfALineToAPolygon)
{
	auto square = [](int left, int top, int side) {
		ZObj::CArray<ZObj::CPoint> points;
		points.Add(ZObj::CPoint(left, top));
		points.Add(ZObj::CPoint(left + side, top));
		points.Add(ZObj::CPoint(left + side, top + side));
		points.Add(ZObj::CPoint(left, top + side));
		return points;
	};
	const CHomogeneousPoint lineXEquals0(1, 0, 0); // x = 0, positive to the right
	EXPECT_EQ(Morvane::TwoDimensionalGeometry::GetDistanceToPolygon(square(2, 0, 3), lineXEquals0), 2);
	EXPECT_EQ(Morvane::TwoDimensionalGeometry::GetDistanceToPolygon(square(-5, 0, 3), lineXEquals0), -2);
	EXPECT_EQ(Morvane::TwoDimensionalGeometry::GetDistanceToPolygon(square(-1, 0, 3), lineXEquals0), 0);
	EXPECT_EQ(Morvane::TwoDimensionalGeometry::GetDistanceToPolygon(square(0, 0, 3), lineXEquals0), 0);
	EXPECT_EQ(Morvane::TwoDimensionalGeometry::GetDistanceToPolygon(ZObj::CArray<ZObj::CPoint>(), lineXEquals0), 0);
}

} // namespace

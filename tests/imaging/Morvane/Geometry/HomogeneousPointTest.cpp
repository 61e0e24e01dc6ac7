#include "Morvane/Geometry/HomogeneousPoint.h"
#include "../MorvaneTestTools.h"

#include <ZObj/File.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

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

TEST(HomogeneousPointTest, DistanceOfALineToAFloatPolygon)
{
	using Morvane::Geometry::CFPoint;
	auto polygon = [](std::initializer_list<CFPoint> points) {
		ZObj::CArray<CFPoint> result;
		for (const CFPoint& point : points) {
			result.Add(point);
		}
		return result;
	};
	// The unit line 0.6·x + 0.8·y - 1 = 0, set field by field: the constructor would make c positive.
	CHomogeneousPoint line;
	line.X = 0.6;
	line.Y = 0.8;
	line.W = -1;
	auto value = [&](const CFPoint& p) { return 0.6 * p.x + 0.8 * p.y - 1; };
	const struct {
		ZObj::CArray<CFPoint> vertices;
		double expected;
	} cases[] = {
		{polygon({CFPoint(2, 2), CFPoint(3, 2), CFPoint(3, 3.5), CFPoint(2, 3.5)}), value(CFPoint(2, 2))},
		{polygon({CFPoint(-2, -1.5), CFPoint(-1, -1.5), CFPoint(-1, -0.25), CFPoint(-2, -0.25)}),
		 value(CFPoint(-1, -0.25))},
		{polygon({CFPoint(0, 0), CFPoint(3, 0), CFPoint(3, 3), CFPoint(0, 3)}), 0},
		// A vertex on the line, the others on the positive side.
		{polygon({CFPoint(0, 1.25), CFPoint(4, 0), CFPoint(4, 4)}), 0},
		{polygon({}), 0},
	};
	for (const auto& item : cases) {
		EXPECT_DOUBLE_EQ(Morvane::TwoDimensionalGeometry::GetDistanceToPolygon(item.vertices, line), item.expected);
	}
}

TEST(HomogeneousPointTest, ArchiveHoldsTheThreeDoublesAsTheyLieInMemory)
{
	const CHomogeneousPoint point(1.5, -2.25, 1e300);
	ZObj::CMemoryFile file;
	{
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
		archive << point;
		EXPECT_EQ(MorvaneTest::ErrorOf([&] {
					  CHomogeneousPoint loaded;
					  archive >> loaded;
				  }),
				  "internal");
		archive.Close();
	}
	const double values[3] = {1.5, -2.25, 1e300};
	ASSERT_EQ(file.GetSize(), 24);
	EXPECT_EQ(std::memcmp(file.GetData(), values, sizeof(values)), 0);

	const std::vector<ZObj::uint8> bytes(file.GetData(), file.GetData() + file.GetSize());
	{
		ZObj::CMemoryFile input(bytes.data(), static_cast<int>(bytes.size()));
		ZObj::CArchive archive(&input, ZObj::CArchive::D_Load);
		CHomogeneousPoint loaded;
		archive >> loaded;
		EXPECT_EQ(loaded.X, 1.5);
		EXPECT_EQ(loaded.Y, -2.25);
		EXPECT_EQ(loaded.W, 1e300);
		EXPECT_EQ(MorvaneTest::ErrorOf([&] { archive << point; }), "internal");
	}
	{
		// A record cut short is refused and leaves the point as it was.
		ZObj::CMemoryFile input(bytes.data(), 20);
		ZObj::CArchive archive(&input, ZObj::CArchive::D_Load);
		CHomogeneousPoint loaded(7, 8, 9);
		EXPECT_EQ(MorvaneTest::ErrorOf([&] { archive >> loaded; }), "ERR_BAD_ARCHIVE");
		EXPECT_EQ(loaded.X + loaded.Y + loaded.W, 24);
	}
}

} // namespace

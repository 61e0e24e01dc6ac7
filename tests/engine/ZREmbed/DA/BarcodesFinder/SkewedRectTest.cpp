#include "../../../../engine/Barcode/BarcodeTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/BarcodeArea.h>
#include <ZREmbed/DA/BarcodesFinder/SkewedRect.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

bool Same(const TPoint16& p, int x, int y)
{
	return p.x == x && p.y == y;
}

} // namespace

TEST(SkewedRectTest, ShortLinesSidesDistancesAndCrossings)
{
	const CShortLine line(TPoint16(0, 0), TPoint16(10, 0));
	EXPECT_EQ(0, line.A());
	EXPECT_EQ(-10, line.B());
	EXPECT_EQ(0, line.C());
	EXPECT_EQ(-50, line.Value(TPoint16(3, 5)));
	EXPECT_FALSE(line.IsOnPositiveSide(TPoint16(3, 5)));
	EXPECT_TRUE(line.SquaredDistanceToPoint(TPoint16(3, 5)) == ZObj::rational(25));
	const CShortLine perpendicular = line.PerpendicularThrough(TPoint16(3, 5));
	EXPECT_EQ(-10, perpendicular.A());
	EXPECT_EQ(0, perpendicular.B());
	EXPECT_EQ(30, perpendicular.C());
	EXPECT_TRUE(perpendicular.Contains(TPoint16(3, 0)));
	EXPECT_TRUE(line.SquaredDistanceToParallel(line.ParallelThrough(TPoint16(0, 4))) == ZObj::rational(16));
	// Exact crossing (6, 1.5), rounded half upwards.
	EXPECT_TRUE(Same(
		CShortLine(TPoint16(0, 0), TPoint16(4, 1)).Intersection(CShortLine(TPoint16(0, 3), TPoint16(4, 2))), 6, 2));
	EXPECT_BARCODE_ERROR(line.Intersection(line));
	EXPECT_BARCODE_ERROR(CShortLine(TPoint16(2, 2), TPoint16(2, 2)));
}

TEST(SkewedRectTest, BandTestsWithTolerances)
{
	const CSkewedRect r(TPoint16(10, 10), TPoint16(50, 10), TPoint16(50, 30), TPoint16(10, 30));
	struct Case {
		int x, y, tolerance;
		bool leftRight, topBottom;
	};
	const Case cases[] = {
		{30, 20, 0, true, true},  {30, 10, 0, true, true}, // the upper edge
		{30, 30, 0, true, true},						   // the lower edge, through the distance fallback
		{9, 20, 0, false, true},  {9, 20, 1, true, true},  // one pixel left of the left edge
		{30, 33, 2, true, false}, {30, 33, 3, true, true},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.leftRight, r.IsBetweenLeftAndRight(TPoint16(c.x, c.y), c.tolerance)) << c.x << "," << c.y;
		EXPECT_EQ(c.topBottom, r.IsBetweenTopAndBottom(TPoint16(c.x, c.y), c.tolerance)) << c.x << "," << c.y;
	}
	const TPoint16 corners[4] = {r.P[0], r.P[1], r.P[2], r.P[3]};
	EXPECT_TRUE(r.ContainsAll(corners, 0, 0));
	const TPoint16 shifted[4] = {TPoint16(40, 20), TPoint16(80, 20), TPoint16(80, 40), TPoint16(40, 40)};
	EXPECT_FALSE(r.ContainsAll(shifted, 0, 0));
	EXPECT_TRUE(r.ContainsAny(shifted, 0, 0));
	const CSkewedRect broken(TPoint16(10, 10), TPoint16(5, 10), TPoint16(50, 30), TPoint16(10, 30));
	EXPECT_BARCODE_ERROR(broken.IsBetweenLeftAndRight(TPoint16(0, 0), 0));
}

TEST(SkewedRectTest, HullsAndTheirMinimumRectangles)
{
	CConvexHull hull;
	hull.AddRect(TRect16(0, 0, 10, 5));
	ASSERT_EQ(4, hull.Vertices().Size());
	const CSkewedRect r = hull.GetEnclosingRect();
	EXPECT_TRUE(Same(r.P[0], 0, 0) && Same(r.P[1], 10, 0) && Same(r.P[2], 10, 5) && Same(r.P[3], 0, 5));
	hull.AddPoint(TPoint16(4, 3));	// inside
	hull.AddPoint(TPoint16(10, 5)); // a vertex again
	hull.AddPoint(TPoint16(5, 0));	// on an edge
	EXPECT_EQ(4, hull.Vertices().Size());
	// A diamond: its minimum rectangle is turned 45 degrees, of area 2 * 10 * 10 / ... smaller than its box.
	CConvexHull diamond;
	for (const TPoint16& p : {TPoint16(20, 0), TPoint16(40, 20), TPoint16(20, 40), TPoint16(0, 20)}) {
		diamond.AddPoint(p);
	}
	const CSkewedRect d = diamond.GetEnclosingRect();
	EXPECT_EQ(800, d.SideA());
	EXPECT_EQ(800, d.SideB());
	CConvexHull single;
	single.AddPoint(TPoint16(3, 4));
	const CSkewedRect s = single.GetEnclosingRect();
	for (const TPoint16& p : s.P) {
		EXPECT_TRUE(Same(p, 3, 4));
	}
	CConvexHull pair;
	pair.AddPoint(TPoint16(2, 2));
	pair.AddPoint(TPoint16(12, 2));
	const CSkewedRect segment = pair.GetEnclosingRect();
	EXPECT_TRUE(segment.P[0] == segment.P[3] && segment.P[1] == segment.P[2]);
	EXPECT_EQ(100, segment.SideA());
}

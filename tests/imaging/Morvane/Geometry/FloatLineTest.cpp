#include "Morvane/Geometry/FloatLine.h"

#include "GeometryTestTools.h"

#include <cfloat>
#include <cmath>

using namespace Morvane::Geometry;
using namespace GeometryTest;

namespace {

const char* const FloatLineSource = "Morvane/src/Geometry.FloatLine";

void expectLine(const CFloatLine& line, double a, double b, double c)
{
	EXPECT_NEAR(line.a, a, 1e-15);
	EXPECT_NEAR(line.b, b, 1e-15);
	EXPECT_NEAR(line.c, c, 1e-15);
}

TEST(FloatLineTest, ConstructionNormalises)
{
	expectLine(CFloatLine(3, 4, 10), 0.6, 0.8, 2);
	const CFloatLine horizontal(CFPoint(0, 0), CFPoint(1, 0));
	expectLine(horizontal, 0, 1, 0);
	EXPECT_EQ(horizontal.GetDirection().x, 1);
	EXPECT_LT(horizontal.GetPosition(CFPoint(0, 0)), horizontal.GetPosition(CFPoint(1, 0)));
	EXPECT_EQ(horizontal.SignedDistance(CFPoint(0, 5)), 5);
	EXPECT_EQ(horizontal.GetSide(CFPoint(0, 5)), 1);
	expectLine(CFloatLine(CFPoint(2, 2), CFloatVector(0, 3)), -1, 0, 2);
	expectLine(CFloatLine(CFSegment(CFPoint(0, 0), CFPoint(0, -7))), 1, 0, 0);
	expectLine(CFloatLine(CLine(ZObj::CPoint(0, 0), ZObj::CPoint(2, 2))), -std::sqrt(0.5), std::sqrt(0.5), 0);
	// Through a finite point and a point at infinity: the line along that direction.
	expectLine(CFloatLine(CHomogeneousPoint(1, 1, 1), CHomogeneousPoint(1, 0, 0)), 0, 1, -1);
	expectLine(CFloatLine(CHomogeneousPoint(0, 2, 2), CHomogeneousPoint(4, 2, 2)), 0, 1, -1);

	EXPECT_EQ(InternalErrorSource([] { CFloatLine(0, 0, 1); }), FloatLineSource);
	EXPECT_EQ(InternalErrorSource([] { CFloatLine(1e-9, 1e-9, 0); }), FloatLineSource);
	EXPECT_EQ(InternalErrorSource([] { CFloatLine(CFPoint(1, 1), CFPoint(1 + 5e-9, 1)); }), FloatLineSource);
	EXPECT_EQ(InternalErrorSource([] { CFloatLine(CHomogeneousPoint(1, 0, 0), CHomogeneousPoint(0, 1, 0)); }),
			  FloatLineSource);
	EXPECT_EQ(InternalErrorSource([] { CFloatLine(CHomogeneousPoint(1, 1, 1), CHomogeneousPoint(2, 2, 2)); }),
			  FloatLineSource);
	EXPECT_EQ(InternalErrorSource([] { CFloatLine().GetPoint(1); }), FloatLineSource);
	EXPECT_EQ(InternalErrorSource([] { CFloatLine().Normalize(); }), FloatLineSource);
}

TEST(FloatLineTest, SidesUseTheTolerance)
{
	const CFloatLine line(0, 1, 0);
	EXPECT_EQ(line.GetSide(CFPoint(3, 5e-9)), 0);
	EXPECT_EQ(line.GetSide(CFPoint(3, 2e-8)), 1);
	EXPECT_EQ(line.GetSide(CFPoint(3, -2e-8)), -1);
	EXPECT_TRUE(line.Contains(CFPoint(7, -1e-8)));
	EXPECT_TRUE(line.Contains(CFSegment(CFPoint(-1, 0), CFPoint(1, 1e-9))));
	EXPECT_FALSE(line.Contains(CFSegment(CFPoint(-1, 0), CFPoint(1, 1e-7))));
}

TEST(FloatLineTest, RelationsIgnoreOrientationUnlessAsked)
{
	const CFloatLine up(0, 1, -2);
	const CFloatLine down(0, -1, 2);
	EXPECT_TRUE(up == down);
	EXPECT_TRUE(up.IsCoincident(down));
	EXPECT_FALSE(up.IsEqualOriented(down));
	EXPECT_TRUE(up.IsEqualOriented(CFloatLine(0, 2, -4)));
	EXPECT_TRUE(up != CFloatLine(0, 1, -3));
	EXPECT_TRUE(CFloatLine(1, 0, 3) == CFloatLine(-2, 0, -6));
	EXPECT_TRUE(up.IsParallel(CFloatLine(0, 1, 7)));
	EXPECT_TRUE(up.IsPerpendicular(CFloatLine(1, 0, 7)));
	EXPECT_NEAR(up.GetAngleCosine(CFloatLine(1, -1, 0)), std::sqrt(0.5), 1e-15);
	EXPECT_EQ(up.GetAngleCosine(down), 1);

	CFloatLine flipped(1, -1, 3);
	flipped.MakeBNonNegative();
	EXPECT_GT(flipped.b, 0);
	EXPECT_LT(flipped.a, 0);

	// The bisectors of x = 0 and y = 0.
	const CFloatLine x0(1, 0, 0), y0(0, 1, 0);
	expectLine(CFloatLine::GetBisector(x0, y0, false), std::sqrt(0.5), std::sqrt(0.5), 0);
	expectLine(CFloatLine::GetBisector(x0, CFloatLine(-1, 0, 0), false), 1, 0, 0);
	const CFloatLine apart(-0.6, 0.8, 0);
	expectLine(CFloatLine::GetBisector(x0, apart, true), 2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0);
	expectLine(CFloatLine::GetBisector(x0, apart, false), 1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0);
}

TEST(FloatLineTest, SegmentAndPolygonDistances)
{
	const CFloatLine line(0, 1, 0);
	const struct {
		double d1, d2, expected;
	} segments[] = {{-1, 3, 0}, {1, 3, 1}, {0, -4, 0}, {2, 2, 2}, {-3, -2, -2}};
	for (const auto& item : segments) {
		EXPECT_EQ(line.SignedDistance(CFSegment(CFPoint(0, item.d1), CFPoint(5, item.d2))), item.expected);
	}
	EXPECT_EQ(line.SignedDistance(CFPolygon()), DBL_MAX);
	EXPECT_EQ(line.SignedDistance(FloatPolygon({{0, 3}, {1, 5}, {2, 4}})), 3);
	EXPECT_EQ(line.SignedDistance(FloatPolygon({{0, 3}, {1, -5}, {2, 4}})), 0);
}

TEST(FloatLineTest, PositionsProjectionsAndExtremes)
{
	const CFloatLine diagonal(CFPoint(0, 1), CFPoint(1, 2));
	const CFPoint p(3, -1);
	const CFPoint foot = diagonal.Project(p);
	const CFPoint atPosition = diagonal.GetPoint(diagonal.GetPosition(p));
	EXPECT_NEAR(foot.x, atPosition.x, 1e-12);
	EXPECT_NEAR(foot.y, atPosition.y, 1e-12);
	EXPECT_NEAR(foot.x, 0.5, 1e-12);
	EXPECT_NEAR(foot.y, 1.5, 1e-12);
	EXPECT_NEAR(diagonal.SignedDistance(foot), 0, 1e-12);
	const CFSegment projected = diagonal.Project(CFSegment(p, CFPoint(0, 1)));
	EXPECT_NEAR(projected.end.x, 0, 1e-12);

	const CFloatLine horizontal(0, 1, 0);
	const CFPolygon square = FloatPolygon({{2, 0}, {0, 0}, {0, 2}, {2, 2}});
	const CFSegment extremes = horizontal.GetExtremeVertices(square);
	EXPECT_EQ(extremes.start.x, 0);
	EXPECT_EQ(extremes.start.y, 0);
	EXPECT_EQ(extremes.end.x, 2);
	EXPECT_EQ(extremes.end.y, 0);
	const CProjectionInterval interval = horizontal.GetProjectionInterval(square);
	EXPECT_EQ(interval.first, 0);
	EXPECT_EQ(interval.second, 2);
	const CProjectionInterval segmentInterval =
		horizontal.GetProjectionInterval(CFSegment(CFPoint(5, 1), CFPoint(-1, 0)));
	EXPECT_EQ(segmentInterval.first, -1);
	EXPECT_EQ(segmentInterval.second, 5);
	EXPECT_EQ(InternalErrorSource([&] { horizontal.GetExtremeVertices(CFPolygon()); }), FloatLineSource);
	EXPECT_EQ(InternalErrorSource([&] { horizontal.GetProjectionInterval(CFPolygon()); }), FloatLineSource);

	const CFloatLine perpendicular = diagonal.GetPerpendicular(p);
	EXPECT_TRUE(perpendicular.IsPerpendicular(diagonal));
	EXPECT_NEAR(perpendicular.SignedDistance(p), 0, 1e-12);
	const CFloatLine parallel = diagonal.GetParallel(p);
	EXPECT_TRUE(parallel.IsEqualOriented(CFloatLine(diagonal.a, diagonal.b, -(diagonal.a * p.x + diagonal.b * p.y))));
}

TEST(FloatLineTest, MeetingPoints)
{
	const CFloatLine first(0, 1, -2);
	const CFloatLine second(1, 0, -3);
	CFPoint point(-1, -1);
	ASSERT_TRUE(FindIntersection(first, second, point));
	EXPECT_NEAR(point.x, 3, 1e-15);
	EXPECT_NEAR(point.y, 2, 1e-15);

	CFPoint untouched(-1, -1);
	EXPECT_FALSE(FindIntersection(first, CFloatLine(0, 1, 5), untouched));
	EXPECT_EQ(untouched.x, -1);
	EXPECT_EQ(Cross(first, CFloatLine(0, 1, 5)).W, 0);
	const CHomogeneousPoint same = Cross(first, first);
	EXPECT_EQ(same.X, -first.b);
	EXPECT_EQ(same.Y, first.a);
	EXPECT_EQ(same.W, 0);
	EXPECT_GE(Cross(second, first).W, 0);
	EXPECT_EQ(InternalErrorSource([] { ToCartesian(CHomogeneousPoint(1, 1, 0)); }),
			  "Morvane.Geometry.HomogeneousPoint");
}

} // namespace

#include "Morvane/Geometry/Line.h"

#include "GeometryTestTools.h"

#include <cmath>

using namespace Morvane::Geometry;
using GeometryTest::InternalErrorSource;
using ZObj::CPoint;

namespace {

const double Pi = 3.14159265358979323846;

TEST(GeometryTypesTest, DoublePointsAreEqualWithinTheSumOfDifferences)
{
	EXPECT_TRUE(AreEqual(CFPoint(0, 0), CFPoint(5e-9, 5e-9)));
	EXPECT_FALSE(AreEqual(CFPoint(0, 0), CFPoint(6e-9, 5e-9)));
	EXPECT_TRUE(AreEqual(CPoint(3, -4), CPoint(3, -4)));
	EXPECT_FALSE(AreEqual(CSPoint(3, -4), CSPoint(3, -3)));
}

TEST(GeometryTypesTest, FloatVectorAnglesAndNormalisation)
{
	const struct {
		CFloatVector u, v;
		double angle;
	} angles[] = {{{1, 0}, {0, 1}, Pi / 2}, {{0, 1}, {1, 0}, -Pi / 2}, {{1, 0}, {-1, 0}, Pi}, {{2, 0}, {3, 3}, Pi / 4}};
	for (const auto& item : angles) {
		EXPECT_NEAR(SignedAngle(item.u, item.v), item.angle, 1e-15);
	}
	EXPECT_NEAR(AngleCosine(CFloatVector(1, 0), CFloatVector(1, 1)), std::sqrt(2.0) / 2, 2e-16);
	// The rounded quotient never leaves [-1, 1].
	for (double x = 0.1; x < 10; x += 0.37) {
		EXPECT_LE(AngleCosine(CFloatVector(x, 3 * x), CFloatVector(2 * x, 6 * x)), 1.0);
		EXPECT_GE(AngleCosine(CFloatVector(x, 3 * x), CFloatVector(-2 * x, -6 * x)), -1.0);
	}
	EXPECT_EQ(InternalErrorSource([] { SignedAngle(CFloatVector(1, 0), CFloatVector(0, 0)); }),
			  "Morvane/src/Geometry.FloatVector");
	EXPECT_EQ(InternalErrorSource([] { AngleCosine(CFloatVector(NAN, 0), CFloatVector(1, 0)); }),
			  "Morvane/src/Geometry.FloatVector");

	const CFloatVector unit = CFloatVector(3, 4).Normalized();
	EXPECT_DOUBLE_EQ(unit.x, 0.6);
	EXPECT_DOUBLE_EQ(unit.y, 0.8);
	const CFloatVector tiny = CFloatVector(1e-9, 0).Normalized();
	EXPECT_EQ(tiny.x, 1e-9);
	EXPECT_EQ(tiny.y, 0);

	CFloatVector v(1, 2);
	v += CFloatVector(1, 1);
	v *= 3;
	v -= CFloatVector(1, 0);
	v /= 5;
	EXPECT_DOUBLE_EQ(v.x, 1);
	EXPECT_DOUBLE_EQ(v.y, 1.8);
}

TEST(GeometryTypesTest, ToPointRoundsHalfAwayFromZero)
{
	const struct {
		double x, y;
		int rx, ry;
	} cases[] = {{2.5, -2.5, 3, -3}, {-0.5, 0.49, -1, 0}, {0.5, -0.49, 1, 0}, {1e6 + 0.4999, -7.5, 1000000, -8}};
	for (const auto& item : cases) {
		EXPECT_EQ(ToPoint(CFloatVector(item.x, item.y)), CPoint(item.rx, item.ry));
	}
	EXPECT_EQ(CFloatVector(CPoint(-7, 9)).x, -7.0);
}

TEST(IntegerVectorTest, ProductsAreExactAndSaturateOnlyAtTheCorner)
{
	EXPECT_EQ(DotProduct(CSPoint(-32768, -32768), CSPoint(-32768, -32768)), 2147483647);
	EXPECT_EQ(DotProduct(CSPoint(-32768, -32768), CSPoint(-32768, -32767)), 32768 * 32768 + 32768 * 32767);
	EXPECT_EQ(DotProduct(CPoint(INT32_MIN, INT32_MIN), CPoint(INT32_MIN, INT32_MIN)), INT64_MAX);
	EXPECT_EQ(DotProduct(CPoint(100000, -3), CPoint(100000, 7)), 10000000000LL - 21);
	EXPECT_EQ(CrossProduct(CPoint(100000, 0), CPoint(0, 100000)), 10000000000LL);
	EXPECT_EQ(CrossProduct(CSPoint(3, 4), CSPoint(5, 6)), 3 * 6 - 4 * 5);

	CPoint scaled(3, -4);
	scaled *= 5;
	EXPECT_EQ(scaled, CPoint(15, -20));
	scaled += CPoint(1, 1);
	EXPECT_EQ(scaled, CPoint(16, -19));
	CSPoint shortScaled(30000, -2);
	shortScaled *= 2;
	EXPECT_EQ(shortScaled, CSPoint(-5536, -4));
	shortScaled -= CSPoint(1, 1);
	EXPECT_EQ(shortScaled, CSPoint(-5537, -5));
	EXPECT_EQ(CSPoint(CPoint(70000, -1)), CSPoint(4464, -1));

	const struct {
		int ux, uy, vx, vy;
		double angle;
	} angles[] = {{1, 0, 0, 1, Pi / 2}, {0, 1, 1, 0, -Pi / 2}, {1, 0, -1, 0, Pi}, {5, 5, 0, 7, Pi / 4}};
	for (const auto& item : angles) {
		EXPECT_NEAR(SignedAngle(CPoint(item.ux, item.uy), CPoint(item.vx, item.vy)), item.angle, 1e-15);
		EXPECT_NEAR(SignedAngle(CSPoint(item.ux, item.uy), CSPoint(item.vx, item.vy)), item.angle, 1e-15);
	}
	EXPECT_EQ(InternalErrorSource([] { AngleCosine(CPoint(0, 0), CPoint(1, 0)); }), "Morvane/src/Geometry.Vector");
	EXPECT_EQ(InternalErrorSource([] { SignedAngle(CSPoint(1, 0), CSPoint(0, 0)); }),
			  "Morvane/src/Geometry.ShortVector");
}

TEST(IntegerLineTest, ConstructionAndSides)
{
	const CLine line(CPoint(0, 0), CPoint(2, 1));
	EXPECT_EQ(line.a, -1);
	EXPECT_EQ(line.b, 2);
	EXPECT_EQ(line.c, 0);
	EXPECT_EQ(line.Side(CPoint(1, 1)), 1);
	EXPECT_EQ(line.Side(CPoint(1, 0)), -1);
	EXPECT_EQ(line.Side(CPoint(4, 2)), 0);
	EXPECT_TRUE(line.Contains(CSegment(CPoint(-2, -1), CPoint(6, 3))));
	EXPECT_FALSE(line.Contains(CSegment(CPoint(-2, -1), CPoint(6, 4))));

	const CShortLine shortLine(CSPoint(0, 0), CSPoint(2, 1));
	EXPECT_EQ(shortLine.Side(CSPoint(1, 1)), 1);
	EXPECT_EQ(shortLine.Side(CSPoint(1, 0)), -1);
	EXPECT_EQ(shortLine.Side(CSPoint(4, 2)), 0);

	// Through a point along a direction: the same line as through the point and point + direction.
	const CLine along = CLine::FromDirection(CPoint(3, 4), CPoint(2, 1));
	EXPECT_EQ(along.a, -1);
	EXPECT_EQ(along.b, 2);
	EXPECT_TRUE(along.Contains(CPoint(5, 5)));
	const CShortLine normalLine = CShortLine::FromNormal(CSPoint(1, 2), CSPoint(3, 4));
	EXPECT_EQ(normalLine.a, 1);
	EXPECT_EQ(normalLine.b, 2);
	EXPECT_EQ(normalLine.c, -11);
	const CLine parallel = line.GetParallel(CPoint(0, 5));
	EXPECT_TRUE(parallel.IsParallel(line));
	EXPECT_TRUE(parallel.Contains(CPoint(0, 5)));

	const char* const lineSource = "Morvane/src/Geometry.Line";
	const char* const shortSource = "Morvane/src/Geometry.ShortLine";
	EXPECT_EQ(InternalErrorSource([] { CLine(CPoint(3, 3), CPoint(3, 3)); }), lineSource);
	EXPECT_EQ(InternalErrorSource([] { CLine::FromDirection(CPoint(3, 3), CPoint(0, 0)); }), lineSource);
	EXPECT_EQ(InternalErrorSource([] { CLine(0, 0, 5); }), lineSource);
	EXPECT_EQ(InternalErrorSource([] { CShortLine(CLine(65536, 0, 0)); }), shortSource);
	EXPECT_EQ(InternalErrorSource([] { CShortLine::FromNormal(CSPoint(0, 0), CSPoint(1, 1)); }), shortSource);
	EXPECT_EQ(InternalErrorSource([] { CShortLine::FromDirection(CSPoint(0, 0), CSPoint(0, 0)); }), shortSource);
}

TEST(IntegerLineTest, RelationsIgnoreTheScale)
{
	CLine flip(3, -4, 5);
	flip.MakeBNonNegative();
	EXPECT_EQ(flip.a, -3);
	EXPECT_EQ(flip.b, 4);
	EXPECT_EQ(flip.c, -5);
	CLine keep(3, 0, 5);
	keep.MakeBNonNegative();
	EXPECT_EQ(keep.a, 3);
	EXPECT_EQ(keep.c, 5);

	const CLine base(1, 2, 3);
	EXPECT_TRUE(base.IsCoincident(CLine(2, 4, 6)));
	EXPECT_TRUE(base.IsEqualOriented(CLine(2, 4, 6)));
	EXPECT_TRUE(base == CLine(-1, -2, -3));
	EXPECT_FALSE(base.IsEqualOriented(CLine(-1, -2, -3)));
	EXPECT_TRUE(base.IsParallel(CLine(1, 2, 4)));
	EXPECT_TRUE(base != CLine(1, 2, 4));
	// A vertical line compares its constants through a.
	EXPECT_TRUE(CLine(2, 0, 6) == CLine(1, 0, 3));
	EXPECT_FALSE(CLine(2, 0, 6) == CLine(1, 0, 4));
	EXPECT_TRUE(base.IsPerpendicular(CLine(2, -1, 7)));
	EXPECT_FALSE(base.IsPerpendicular(CLine(2, 1, 7)));

	const CShortLine shortBase(1, 2, 3);
	EXPECT_TRUE(shortBase == CShortLine(2, 4, 6));
	EXPECT_FALSE(shortBase.IsEqualOriented(CShortLine(-1, -2, -3)));
	EXPECT_FALSE(shortBase.IsCoincident(CShortLine(1, 2, 4)));
	EXPECT_TRUE(shortBase.IsPerpendicular(CShortLine(2, -1, 0)));
	const CShortLine truncated(CLine(65537, 2, (int64_t(1) << 32) + 5));
	EXPECT_EQ(truncated.a, 1);
	EXPECT_EQ(truncated.b, 2);
	EXPECT_EQ(truncated.c, 5);
}

// Randomised: the exact side of a point agrees with the sign of the cross product in wide arithmetic.
TEST(IntegerLineTest, SideAgreesWithWideCrossProduct)
{
	std::mt19937 random(7);
	std::uniform_int_distribution<int> coordinate(-32000, 32000);
	for (int i = 0; i < 2000; i++) {
		const CPoint p1(coordinate(random), coordinate(random));
		const CPoint p2(coordinate(random), coordinate(random));
		const CPoint q(coordinate(random), coordinate(random));
		if (p1 == p2) {
			continue;
		}
		const long double cross = (long double)(p2.x - p1.x) * (q.y - p1.y) - (long double)(p2.y - p1.y) * (q.x - p1.x);
		const int expected = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
		EXPECT_EQ(CLine(p1, p2).Side(q), expected);
		const CSPoint s1(p1), s2(p2), sq(q);
		if (std::abs(p1.x - p2.x) < 16000 && std::abs(p1.y - p2.y) < 16000 && std::abs(q.x) < 16000 &&
			std::abs(q.y) < 16000 && std::abs(p1.x) < 16000 && std::abs(p1.y) < 16000) {
			EXPECT_EQ(CShortLine(s1, s2).Side(sq), expected);
		}
	}
}

} // namespace

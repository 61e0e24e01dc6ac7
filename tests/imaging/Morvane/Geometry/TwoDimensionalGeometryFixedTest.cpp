#include "Morvane/Geometry/TwoDimensionalGeometryFixed.h"
#include "Morvane/Geometry/TwoDimensionalPolygons.h"

#include "GeometryTestTools.h"

#include <cmath>

namespace TwoD = Morvane::TwoDimensionalGeometry;
using namespace Morvane::TwoDimensionalGeometry::Fixed;
using GeometryTest::InternalErrorSource;
using Morvane::Geometry::CFPoint;

namespace {

const char* const Source = "Morvane/src/TwoDimensionalGeometry";

CFixedPoint fixedPoint(const CFPoint& point)
{
	return CFixedPoint(ToFixed(point.x), ToFixed(point.y));
}

TEST(TwoDimensionalGeometryFixedTest, FractionArithmetic)
{
	EXPECT_EQ(FixedMul(FixedOne, FixedOne), FixedOne);
	EXPECT_EQ(FixedMul(ToFixed(1.5), ToFixed(-2)), ToFixed(-3));
	EXPECT_EQ(FixedDiv(ToFixed(3), ToFixed(2)), ToFixed(1.5));
	EXPECT_EQ(FixedDiv(ToFixed(60000), ToFixed(0.5)), FixedSaturation);
	EXPECT_EQ(FixedDiv(ToFixed(-60000), ToFixed(0.5)), -FixedSaturation);
	EXPECT_EQ(InternalErrorSource([] { FixedDiv(1, 0); }), Source);
	EXPECT_EQ(FixedLength(ToFixed(3), ToFixed(-4)), ToFixed(5));
	EXPECT_EQ(FixedLength(0, 0), 0);
	EXPECT_EQ(CFixedPoint3().w, FixedOne);
	EXPECT_TRUE(AreEqual(CFixedPoint(0, 0), CFixedPoint(125, -125)));
	EXPECT_FALSE(AreEqual(CFixedPoint(0, 0), CFixedPoint(126, -125)));
	EXPECT_TRUE(IsUnitVector(ToFixed(0.6), ToFixed(0.8)));
	EXPECT_FALSE(IsUnitVector(ToFixed(0.6), ToFixed(0.9)));
	EXPECT_TRUE(CFixedPoint3(FixedOne, FixedOne, 250, false).IsAtInfinity());
	EXPECT_TRUE(CFixedPoint3(ToFixed(40000), 0, 300, false).IsAtInfinity());
	EXPECT_FALSE(CFixedPoint3(ToFixed(4), 0, ToFixed(2), false).IsAtInfinity());
	EXPECT_EQ(InternalErrorSource([] { CFixedPoint3(1, 1, 0, false).ToCartesian(); }), Source);
	EXPECT_EQ(InternalErrorSource([] { LineThroughPoints(CFixedPoint(0, 0), CFixedPoint(100, 100)); }), Source);
	EXPECT_EQ(InternalErrorSource([] { CFixedRotation(ToFixed(0.6), ToFixed(0.9), CFixedPoint()); }), Source);
	EXPECT_EQ(MidPoint(CFixedPoint(3, -3), CFixedPoint(0, 0)).x, 1);
	EXPECT_EQ(MidPoint(CFixedPoint(3, -3), CFixedPoint(0, 0)).y, -1);
}

// Randomised: every fixed-point result stays within a few steps of 1/32768 of the double formula.
TEST(TwoDimensionalGeometryFixedTest, AgreesWithTheDoubleBuild)
{
	std::mt19937 random(47);
	std::uniform_real_distribution<double> coordinate(-100, 100);
	std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
	const double step = 1.0 / FixedOne;
	for (int round = 0; round < 2000; round++) {
		const CFPoint p1(coordinate(random), coordinate(random));
		const CFPoint p2(coordinate(random), coordinate(random));
		const CFPoint q1(coordinate(random), coordinate(random));
		const CFPoint q2(coordinate(random), coordinate(random));
		const CFixedPoint f1 = fixedPoint(p1), f2 = fixedPoint(p2), g1 = fixedPoint(q1), g2 = fixedPoint(q2);
		// The double formulas run on the fixed inputs, so only the arithmetic differs.
		const CFPoint d1(ToDouble(f1.x), ToDouble(f1.y)), d2(ToDouble(f2.x), ToDouble(f2.y));
		const CFPoint e1(ToDouble(g1.x), ToDouble(g1.y)), e2(ToDouble(g2.x), ToDouble(g2.y));
		if (TwoD::Distance(d1, d2) < 1 || TwoD::Distance(e1, e2) < 1) {
			continue;
		}

		const TwoD::CLine line = TwoD::LineThroughPoints(d1, d2);
		const CFixedLine fixedLine = LineThroughPoints(f1, f2);
		EXPECT_NEAR(ToDouble(fixedLine.a), line.a, 4 * step);
		EXPECT_NEAR(ToDouble(fixedLine.b), line.b, 4 * step);
		EXPECT_NEAR(ToDouble(fixedLine.c), line.c, 1e3 * step);
		EXPECT_NEAR(ToDouble(SignedDistance(g1, fixedLine)), TwoD::SignedDistance(e1, line), 2e3 * step);

		const CFPoint foot = TwoD::ProjectOnLine(e1, line);
		const CFixedPoint fixedFoot = ProjectOnLine(g1, fixedLine);
		EXPECT_NEAR(ToDouble(fixedFoot.x), foot.x, 3e3 * step);
		EXPECT_NEAR(ToDouble(fixedFoot.y), foot.y, 3e3 * step);
		EXPECT_NEAR(SquaredDistance(f1, g1), TwoD::SquaredDistance(d1, e1), 1e-9);
		EXPECT_NEAR(ToDouble(FixedLength(f1.x, f1.y)), std::hypot(d1.x, d1.y), 1e-4 * std::hypot(d1.x, d1.y) + 1e-4);

		// Segments away from near-misses decide alike.
		const TwoD::CSegment segment1(d1, d2), segment2(e1, e2);
		const TwoD::CLine line2 = TwoD::LineThroughPoints(e1, e2);
		const double margin =
			std::min({std::abs(TwoD::SignedDistance(e1, line)), std::abs(TwoD::SignedDistance(e2, line)),
					  std::abs(TwoD::SignedDistance(d1, line2)), std::abs(TwoD::SignedDistance(d2, line2))});
		if (margin > 0.5) {
			EXPECT_EQ(HasIntersection(CFixedSegment(f1, f2), CFixedSegment(g1, g2)),
					  TwoD::HasIntersection(segment1, segment2));
			CFPoint meeting;
			CFixedPoint fixedMeeting;
			const bool found = TwoD::FindIntersection(line2, segment1, meeting);
			EXPECT_EQ(FindIntersection(LineThroughPoints(g1, g2), CFixedSegment(f1, f2), fixedMeeting), found);
			if (found && std::abs(line.a * line2.b - line.b * line2.a) > 0.1) {
				EXPECT_NEAR(ToDouble(fixedMeeting.x), meeting.x, 0.05);
				EXPECT_NEAR(ToDouble(fixedMeeting.y), meeting.y, 0.05);
			}
		}
		EXPECT_NEAR(ToDouble(DistanceToSegment(g1, CFixedSegment(f1, f2))), TwoD::DistanceToSegment(e1, segment1), 0.1);

		// Rotations forwards and back.
		const double theta = angle(random);
		const CFixedRotation fixedRotation =
			CFixedRotation::AroundCentre(ToFixed(std::sin(theta)), ToFixed(std::cos(theta)), f1);
		// The double build refuses a pair rounded to Q15, so it turns by the exact angle.
		const TwoD::CRotation rotation = TwoD::CRotation::AroundCentre(std::sin(theta), std::cos(theta), d1);
		const CFixedPoint turned = fixedRotation.Apply(g1);
		const CFPoint expected = rotation.Apply(e1);
		EXPECT_NEAR(ToDouble(turned.x), expected.x, 0.02);
		EXPECT_NEAR(ToDouble(turned.y), expected.y, 0.02);
		const CFixedPoint back = fixedRotation.ApplyInverse(turned);
		EXPECT_NEAR(ToDouble(back.x), e1.x, 0.05);
		EXPECT_NEAR(ToDouble(back.y), e1.y, 0.05);

		// Meeting points of two unit lines through the homogeneous product.
		const CFixedPoint3 cross = Cross(fixedLine, LineThroughPoints(g1, g2));
		const TwoD::CPoint3 doubleCross = TwoD::Cross(line, line2);
		if (!doubleCross.IsAtInfinity() && std::abs(doubleCross.w) > 0.2) {
			const CFPoint point = doubleCross.ToCartesian();
			if (std::abs(point.x) < 1000 && std::abs(point.y) < 1000) {
				const CFixedPoint fixedPoint3 = cross.ToCartesian();
				EXPECT_NEAR(ToDouble(fixedPoint3.x), point.x, 0.5);
				EXPECT_NEAR(ToDouble(fixedPoint3.y), point.y, 0.5);
			}
		}
	}
}

TEST(TwoDimensionalGeometryFixedTest, PolygonOperationsOnKnownShapes)
{
	CFixedPolygon square;
	for (const CFPoint& p : {CFPoint(0, 0), CFPoint(4, 0), CFPoint(4, 4), CFPoint(0, 4)}) {
		square.Add(fixedPoint(p));
	}
	const struct {
		double x, y;
		bool inside;
	} cases[] = {{0, 2, false}, {4, 2, true}, {2, 0, false}, {2, 4, true}, {2, 2, true}, {5, 2, false}};
	for (const auto& item : cases) {
		EXPECT_EQ(IsPointInside(fixedPoint(CFPoint(item.x, item.y)), square), item.inside) << item.x << "," << item.y;
	}
	CFixedSegment chord;
	ASSERT_TRUE(GetChord(CFixedLine(0, FixedOne, -FixedOne), square, chord));
	EXPECT_EQ(chord.start.x, ToFixed(4));
	EXPECT_EQ(chord.end.x, 0);
	EXPECT_EQ(chord.start.y, FixedOne);
	EXPECT_FALSE(GetChord(CFixedLine(0, FixedOne, ToFixed(-9)), square, chord));
	EXPECT_EQ(GetBoundingRect(square), ZObj::CRect(0, 0, 4, 4));
	CFixedPolygon flat;
	flat.Add(fixedPoint(CFPoint(1, 1)));
	flat.Add(fixedPoint(CFPoint(1, 3.5)));
	EXPECT_EQ(GetBoundingRect(flat), ZObj::CRect());
	flat.Add(fixedPoint(CFPoint(-0.5, 3.5)));
	EXPECT_EQ(GetBoundingRect(flat), ZObj::CRect(-1, 1, 1, 4));
	EXPECT_EQ(DistanceToBoundary(fixedPoint(CFPoint(1, 2)), square), FixedOne);
	EXPECT_EQ(DistanceToBoundary(CFixedPoint(), CFixedPolygon()), FixedSaturation);
	EXPECT_EQ(InternalErrorSource([&] { QuadranglesOverlap(square, flat); }), Source);
	EXPECT_EQ(InternalErrorSource([&] { GetExtremePoints(CFixedPolygon(), CFixedPoint(FixedOne, 0)); }), Source);
	const CFixedSegment extremes = GetExtremePoints(square, CFixedPoint(FixedOne, 0));
	EXPECT_EQ(extremes.start.x, ToFixed(4));
	EXPECT_EQ(extremes.start.y, ToFixed(4));
	EXPECT_EQ(extremes.end.y, 0);
}

// Randomised quadrangles: containment, chords, distances and overlap agree with the double build away from
// the boundaries, where the fixed step cannot tip the answer.
TEST(TwoDimensionalGeometryFixedTest, PolygonOperationsAgreeWithTheDoubleBuild)
{
	std::mt19937 random(53);
	std::uniform_real_distribution<double> coordinate(-20, 20);
	std::uniform_real_distribution<double> radius(2, 10);
	std::uniform_real_distribution<double> angle(0, 6.28318);
	for (int round = 0; round < 500; round++) {
		auto quadrangle = [&](TwoD::CDoublePolygon& doubles, CFixedPolygon& fixeds) {
			const double cx = coordinate(random), cy = coordinate(random);
			const double start = angle(random);
			for (int i = 0; i < 4; i++) {
				const double r = radius(random);
				const CFixedPoint corner = fixedPoint(
					CFPoint(cx + r * std::cos(start + i * 1.5707963), cy + r * std::sin(start + i * 1.5707963)));
				fixeds.Add(corner);
				doubles.Add(CFPoint(ToDouble(corner.x), ToDouble(corner.y)));
			}
		};
		TwoD::CDoublePolygon a, b;
		CFixedPolygon fa, fb;
		quadrangle(a, fa);
		quadrangle(b, fb);
		for (int k = 0; k < 10; k++) {
			const CFixedPoint p = fixedPoint(CFPoint(coordinate(random), coordinate(random)));
			const CFPoint dp(ToDouble(p.x), ToDouble(p.y));
			const double boundary = TwoD::DistanceToBoundary(dp, a);
			EXPECT_NEAR(ToDouble(DistanceToBoundary(p, fa)), boundary, 0.01);
			if (boundary > 0.01) {
				EXPECT_EQ(IsPointInside(p, fa), TwoD::IsPointInside(dp, a)) << round;
			}
		}
		// Through a point well inside A, so that the line truly crosses it.
		const CFixedPoint middle = MidPoint(fa[0], fa[2]);
		const TwoD::CLine line = TwoD::LineThroughPoints(CFPoint(ToDouble(middle.x), ToDouble(middle.y)), b[2]);
		const CFixedLine fixedLine = LineThroughPoints(middle, fb[2]);
		TwoD::CSegment chord;
		CFixedSegment fixedChord;
		const bool found = TwoD::GetChord(line, a, chord);
		ASSERT_EQ(GetChord(fixedLine, fa, fixedChord), found) << round;
		if (found) {
			const double length = TwoD::Distance(chord.start, chord.end);
			const double fixedLength = std::sqrt(SquaredDistance(fixedChord.start, fixedChord.end));
			EXPECT_NEAR(fixedLength, length, 0.05) << round;
		}
		bool nearTouch = false;
		for (int i = 0; i < 4; i++) {
			nearTouch =
				nearTouch || TwoD::DistanceToBoundary(a[i], b) < 0.05 || TwoD::DistanceToBoundary(b[i], a) < 0.05;
		}
		if (!nearTouch) {
			EXPECT_EQ(QuadranglesOverlap(fa, fb), TwoD::QuadranglesOverlap(a, b)) << round;
		}
	}
}

} // namespace

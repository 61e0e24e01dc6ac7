#include "Morvane/Geometry/TwoDimensionalPolygons.h"

#include "GeometryTestTools.h"

#include <cfloat>
#include <cmath>

using namespace Morvane::TwoDimensionalGeometry;
using GeometryTest::InternalErrorSource;
using ZObj::CPoint;

namespace {

const char* const Source = "Morvane/src/TwoDimensionalGeometry";

void expectPoint(const CFPoint& point, double x, double y, double tolerance = 1e-12)
{
	EXPECT_NEAR(point.x, x, tolerance);
	EXPECT_NEAR(point.y, y, tolerance);
}

CDoublePolygon doublePolygon(std::initializer_list<CFPoint> points)
{
	CDoublePolygon polygon;
	for (const CFPoint& point : points) {
		polygon.Add(point);
	}
	return polygon;
}

CIntegerPolygon integerPolygon(std::initializer_list<CPoint> points)
{
	CIntegerPolygon polygon;
	for (const CPoint& point : points) {
		polygon.Add(point);
	}
	return polygon;
}

TEST(TwoDimensionalGeometryTest, LinesAndHomogeneousPoints)
{
	const CLine line = LineThroughPoints(CFPoint(0, 0), CFPoint(1, 0));
	EXPECT_EQ(line.a, 0);
	EXPECT_EQ(line.b, 1);
	EXPECT_EQ(line.c, 0);
	EXPECT_EQ(SignedDistance(CFPoint(0, 1), line), 1);
	EXPECT_EQ(SignedDistance(CPoint(0, -1), line), -1);
	const CLine through = LineThroughPoints(3, 4, 3, 10);
	EXPECT_EQ(through.a, -1);
	EXPECT_EQ(through.c, 3);
	EXPECT_EQ(InternalErrorSource([] { LineThroughPoints(CFPoint(1, 1), CFPoint(1, 1)); }), Source);

	// Through homogeneous points: a finite point and a direction at infinity.
	const CLine homogeneous = LineThroughPoints(CPoint3(2, 4, 2, true), CPoint3(1, 0, 0, false));
	EXPECT_NEAR(homogeneous.a, 0, 1e-15);
	EXPECT_NEAR(homogeneous.b, 1, 1e-15);
	EXPECT_NEAR(homogeneous.c, -2, 1e-15);
	EXPECT_EQ(InternalErrorSource([] { LineThroughPoints(CPoint3(1, 0, 0, false), CPoint3(0, 1, 0, false)); }), Source);
	EXPECT_EQ(InternalErrorSource([] { LineThroughPoints(CPoint3(1, 1, 1, false), CPoint3(2, 2, 2, false)); }), Source);

	const CLine normal = LineWithNormal(CFPoint(0, 2), CPoint(5, 3));
	EXPECT_EQ(normal.c, -6);
	const CLine direction = LineWithDirection(CFPoint(1, 0), CFPoint(0, 3));
	EXPECT_EQ(direction.a, 0);
	EXPECT_EQ(direction.b, -1);
	EXPECT_EQ(direction.c, 3);

	CLine flipped(0, -2, 4);
	flipped.Normalize(true);
	EXPECT_EQ(flipped.b, 1);
	EXPECT_EQ(flipped.c, -2);
	EXPECT_EQ(InternalErrorSource([] { CLine(0, 0, 1).Normalize(false); }), Source);

	const CPoint3 same = Cross(CPoint3(2, 3, 1, false), CPoint3(2, 3, 1, false));
	EXPECT_EQ(same.x, -3);
	EXPECT_EQ(same.y, 2);
	EXPECT_EQ(same.w, 0);
	EXPECT_EQ(Cross(CLine(0, 1, -1), CLine(0, 1, -3)).w, 0);
	const CPoint3 meet = Cross(CLine(1, 0, -2), CLine(0, 1, -5));
	expectPoint(meet.ToCartesian(), 2, 5);
	EXPECT_GE(Cross(CLine(0, 1, -5), CLine(1, 0, -2)).w, 0);

	const CPoint3 negated(1, 2, -1, true);
	EXPECT_EQ(negated.x, -1);
	EXPECT_EQ(negated.w, 1);
	EXPECT_EQ(CPoint3(1, 2, -1, false).w, -1);
	EXPECT_EQ(CPoint3().w, 1);
	EXPECT_TRUE(CPoint3(1, 1, 1e-16, false).IsAtInfinity());
	EXPECT_EQ(InternalErrorSource([] { CPoint3(1, 1, 1e-16, false).ToCartesian(); }), Source);

	const CLine bisector = Bisector(CLine(1, 0, 0), CLine(0, 1, 0), false);
	EXPECT_NEAR(bisector.a, std::sqrt(0.5), 1e-15);
	EXPECT_NEAR(bisector.b, std::sqrt(0.5), 1e-15);
	const CLine first = Bisector(CLine(1, 0, 0), CLine(-1, 0, 0), false);
	EXPECT_EQ(first.a, 1);
	EXPECT_EQ(first.b, 0);
	EXPECT_TRUE(IsUnitVector(0.6, 0.8));
	EXPECT_FALSE(IsUnitVector(0.6, 0.81));
	expectPoint(ProjectOnLine(CPoint(3, 7), CLine(0, 1, -2)), 3, 2);
	EXPECT_NEAR(GetAngleCosine(CLine(1, 0, 0), CLine(-std::sqrt(0.5), std::sqrt(0.5), 3)), std::sqrt(0.5), 1e-15);
}

TEST(TwoDimensionalGeometryTest, Rotations)
{
	const CRotation rotation = CRotation::AroundCentre(1, 0, CFPoint(2, 3));
	expectPoint(rotation.Apply(CFPoint(2, 3)), 0, 0);
	expectPoint(rotation.Apply(CFPoint(2, 4)), 1, 0);
	expectPoint(rotation.ApplyInverse(CFPoint(1, 0)), 2, 4);
	expectPoint(CRotation(0.6, 0.8, CFPoint(1, 1), CFPoint(5, 5)).Apply(CFPoint(1, 1)), 5, 5);
	EXPECT_EQ(InternalErrorSource([] { CRotation(0.6, 0.81, CFPoint()); }), Source);
	EXPECT_EQ(InternalErrorSource([] { CRotation::AroundCentre(0.6, 0.81, CFPoint()); }), Source);
	EXPECT_EQ(InternalErrorSource([] { CRotation(0.6, 0.81, CFPoint(), CFPoint()); }), Source);

	// Lines move with their points, forwards and back.
	const CRotation turn(0.6, 0.8, CFPoint(3, -2));
	const CFPoint p1(1, 2), p2(-4, 7);
	const CLine line = LineThroughPoints(p1, p2);
	const CLine image = turn.Apply(line);
	EXPECT_NEAR(SignedDistance(turn.Apply(p1), image), 0, 1e-12);
	EXPECT_NEAR(SignedDistance(turn.Apply(p2), image), 0, 1e-12);
	EXPECT_NEAR(SignedDistance(turn.Apply(CFPoint(0, 0)), image), SignedDistance(CFPoint(0, 0), line), 1e-12);
	const CLine back = turn.ApplyInverse(image);
	EXPECT_NEAR(back.a, line.a, 1e-12);
	EXPECT_NEAR(back.c, line.c, 1e-12);
	expectPoint(turn.ApplyInverse(turn.Apply(CFPoint(9, -4))), 9, -4);
	expectPoint(turn.ApplyInverseToVector(turn.ApplyToVector(CFPoint(9, -4))), 9, -4);
}

TEST(TwoDimensionalGeometryTest, SegmentsIntersectionsAndDistances)
{
	const CLine axis(0, 1, 0);
	CFPoint point(-9, -9);
	ASSERT_TRUE(FindIntersection(axis, CSegment(CFPoint(0, 0), CFPoint(0, 1)), point));
	expectPoint(point, 0, 0);
	EXPECT_FALSE(FindIntersection(axis, CSegment(CFPoint(0, 1), CFPoint(0, 2)), point));
	EXPECT_FALSE(FindIntersection(axis, CSegment(CFPoint(0, 0), CFPoint(1, 0)), point));
	EXPECT_TRUE(HasIntersection(axis, CSegment(CFPoint(0, 0), CFPoint(1, 0))));

	const CSegment s1(CFPoint(0, 0), CFPoint(1, 0)), s2(CFPoint(2, 0), CFPoint(3, 0));
	EXPECT_TRUE(HasIntersection(s1, s2));
	EXPECT_EQ(InternalErrorSource([&] {
				  CFPoint p;
				  FindIntersection(s1, s2, p);
			  }),
			  Source);
	ASSERT_TRUE(
		FindIntersection(CSegment(CFPoint(0, 0), CFPoint(2, 2)), CSegment(CFPoint(0, 2), CFPoint(2, 0)), point));
	expectPoint(point, 1, 1);
	EXPECT_FALSE(HasIntersection(CSegment(CFPoint(0, 0), CFPoint(1, 1)), CSegment(CFPoint(0, 2), CFPoint(2, 5))));

	const CSegment vertical(CFPoint(0, 0), CFPoint(0, 2));
	EXPECT_EQ(DistanceToSegment(CFPoint(3, 1), vertical), 3);
	EXPECT_EQ(DistanceToSegment(CFPoint(0, 5), vertical), 3);
	EXPECT_NEAR(DistanceToSegment(CFPoint(3, 6), vertical), 5, 1e-15);
	EXPECT_EQ(InternalErrorSource([] { DistanceToSegment(CFPoint(3, 1), CSegment(CFPoint(1, 1), CFPoint(1, 1))); }),
			  Source);
	// The limited form returns the signed line distance once it exceeds the limit.
	EXPECT_EQ(LimitedDistanceToSegment(CFPoint(-7, 9), vertical, 2), 7);
	EXPECT_EQ(LimitedDistanceToSegment(CFPoint(-1, 9), vertical, 2), DistanceToSegment(CFPoint(-1, 9), vertical));

	EXPECT_EQ(Distance(CPoint(0, 0), CPoint(3, 4)), 5);
	EXPECT_EQ(Morvane::TwoDimensionalGeometry::SquaredDistance(CFPoint(1, 1), CFPoint(4, 5)), 25);
	EXPECT_TRUE(Morvane::TwoDimensionalGeometry::AreEqual(CFPoint(1, 1), CFPoint(1 + 5e-16, 1)));
	EXPECT_FALSE(Morvane::TwoDimensionalGeometry::AreEqual(CFPoint(1, 1), CFPoint(1 + 1e-14, 1)));
	expectPoint(MidPoint(CSegment(CFPoint(1, 2), CFPoint(3, 8))), 2, 5);
	EXPECT_EQ(CSegment(CFPoint(0, 0), CFPoint(3, 4)).Length(), 5);
	EXPECT_EQ(CrossProduct(CPoint(1, 2), CFPoint(3, 4)), -2);

	// Separating lines: half-way between the point and its nearest point on the segment.
	const Morvane::Geometry::CSegment edge(CPoint(0, 0), CPoint(0, 4));
	const CLine towards = SeparatingLine(CPoint(-2, 1), edge, true);
	EXPECT_NEAR(SignedDistance(CFPoint(-1, 1), towards), 0, 1e-15);
	EXPECT_GT(towards.a * -1, 0); // the segment's normal (−1, 0) side
	const CLine against = SeparatingLine(CPoint(-2, 1), edge, false);
	EXPECT_NEAR(against.a, 1, 1e-15);
	const CLine atEnd = SeparatingLine(CPoint(-3, 8), edge, false);
	EXPECT_NEAR(SignedDistance(CFPoint(-1.5, 6), atEnd), 0, 1e-12);
	const CLine onSegment = SeparatingLine(CPoint(0, 2), edge, true);
	EXPECT_NEAR(onSegment.a, -1, 1e-15);
	EXPECT_NEAR(onSegment.c, 0, 1e-15);
}

TEST(TwoDimensionalPolygonsTest, ChordsSplitsAndClipping)
{
	const CDoublePolygon square = doublePolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
	CSegment chord;
	ASSERT_TRUE(GetChord(CLine(0, 1, -1), square, chord));
	expectPoint(chord.start, 2, 1);
	expectPoint(chord.end, 0, 1);
	ASSERT_TRUE(GetChord(LineThroughPoints(CFPoint(0, 0), CFPoint(2, 2)), square, chord));
	expectPoint(chord.start, 0, 0);
	expectPoint(chord.end, 2, 2);
	EXPECT_FALSE(GetChord(CLine(0, 1, -5), square, chord));
	EXPECT_FALSE(GetChord(CLine(1, 0, -3), ZObj::CRect(0, 0, 0, 5), chord));
	ASSERT_TRUE(GetChord(CLine(1, 0, -3), ZObj::CRect(0, 0, 10, 5), chord));
	EXPECT_TRUE((chord.start.y == 0 && chord.end.y == 4) || (chord.start.y == 4 && chord.end.y == 0));
	EXPECT_EQ(chord.start.x, 3);
	ASSERT_TRUE(GetChord(CLine(0, 1, -1), integerPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), chord));
	expectPoint(chord.start, 2, 1);

	CDoublePolygon positive, other;
	EXPECT_TRUE(SplitByLine(CLine(1, 0, -1), square, positive, other));
	ASSERT_EQ(positive.Size(), 4);
	ASSERT_EQ(other.Size(), 4);
	expectPoint(positive[0], 1, 0);
	expectPoint(positive[1], 2, 0);
	expectPoint(positive[2], 2, 2);
	expectPoint(positive[3], 1, 2);
	expectPoint(other[0], 0, 0);
	expectPoint(other[1], 1, 0);
	expectPoint(other[2], 1, 2);
	expectPoint(other[3], 0, 2);
	// Outputs are appended to.
	EXPECT_FALSE(SplitByLine(CLine(1, 0, -5), ZObj::CRect(0, 0, 2, 2), positive, other));
	EXPECT_EQ(other.Size(), 8);

	CDoublePolygon result;
	EXPECT_TRUE(ClipToRectangle(square, CFRect(-1, -1, 5, 5), result));
	ASSERT_EQ(result.Size(), 4);
	expectPoint(result[2], 2, 2);
	EXPECT_FALSE(ClipToRectangle(square, CFRect(5, 5, 9, 9), result));
	EXPECT_EQ(result.Size(), 0);
	EXPECT_TRUE(ClipToRectangle(integerPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), ZObj::CRect(2, 2, 10, 10), result));
	ASSERT_EQ(result.Size(), 4);
	double sumX = 0, sumY = 0;
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE((result[i].x == 2 || result[i].x == 4) && (result[i].y == 2 || result[i].y == 4));
		sumX += result[i].x;
		sumY += result[i].y;
	}
	EXPECT_EQ(sumX, 12);
	EXPECT_EQ(sumY, 12);
	// A triangle cut by the rectangle's corner.
	EXPECT_TRUE(ClipToRectangle(doublePolygon({{0, 0}, {4, 0}, {0, 4}}), CFRect(1, 1, 5, 5), result));
	ASSERT_EQ(result.Size(), 3);
}

TEST(TwoDimensionalPolygonsTest, ContainmentBoundsAndOverlaps)
{
	const CIntegerPolygon square = integerPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
	const CDoublePolygon doubleSquare = doublePolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
	const struct {
		int x, y;
		bool inside;
	} cases[] = {{0, 2, false}, {4, 2, true}, {2, 0, false}, {2, 4, true}, {2, 2, true}, {5, 2, false}, {-1, 2, false}};
	for (const auto& item : cases) {
		EXPECT_EQ(IsPointInside(CPoint(item.x, item.y), square), item.inside) << item.x << "," << item.y;
		EXPECT_EQ(IsPointInside(CFPoint(item.x, item.y), doubleSquare), item.inside) << item.x << "," << item.y;
	}

	EXPECT_EQ(GetBoundingRect(doublePolygon({{1, 1}, {1, 3}})), ZObj::CRect(0, 0, 0, 0));
	EXPECT_EQ(GetBoundingRect(doublePolygon({{1.5, 1}, {2.2, 3.7}})), ZObj::CRect(1, 1, 3, 4));
	EXPECT_EQ(GetBoundingRect(integerPolygon({{1, 1}, {3, 5}})), ZObj::CRect(1, 1, 4, 6));
	EXPECT_EQ(GetBoundingRect(CIntegerPolygon()), ZObj::CRect());
	CFRect rect;
	GetBoundingRect(CDoublePolygon(), rect);
	EXPECT_EQ(rect, CFRect(0, 0, -1, -1));
	GetBoundingRect(doublePolygon({{1.5, 1}, {-2, 3.5}}), rect);
	EXPECT_EQ(rect, CFRect(-2, 1, 1.5, 3.5));

	EXPECT_EQ(DistanceToBoundary(CFPoint(1, 2), doubleSquare), 1);
	EXPECT_EQ(DistanceToBoundary(CFPoint(7, 8), doubleSquare), 5);
	EXPECT_EQ(DistanceToBoundary(CFPoint(7, 8), CDoublePolygon()), DBL_MAX);

	EXPECT_TRUE(QuadranglesOverlap(doubleSquare, doublePolygon({{3, 3}, {6, 3}, {6, 6}, {3, 6}})));
	EXPECT_FALSE(QuadranglesOverlap(doubleSquare, doublePolygon({{5, 1}, {6, 1}, {6, 6}, {5, 6}})));
	// Sides on one line count as meeting even when apart, so such quadrangles overlap by this test.
	EXPECT_TRUE(QuadranglesOverlap(doubleSquare, doublePolygon({{5, 0}, {6, 0}, {6, 6}, {5, 6}})));
	// Crossing without a vertex inside the other.
	EXPECT_TRUE(QuadranglesOverlap(doublePolygon({{-1, 1}, {5, 1}, {5, 3}, {-1, 3}}), doubleSquare));
	EXPECT_EQ(InternalErrorSource([&] {
				  QuadranglesOverlap(doubleSquare, doublePolygon({{0, 0}, {1, 0}, {0, 1}}));
			  }),
			  Source);
	EXPECT_EQ(InternalErrorSource([] { GetExtremePoints(doublePolygon({{0, 0}}), CFPoint(1, 0)); }), Source);
	const CSegment extremes = GetExtremePoints(doubleSquare, CFPoint(1, 0));
	// With d = (1, 0) the value is −y: the first of the highest points is the least.
	expectPoint(extremes.start, 4, 4);
	expectPoint(extremes.end, 0, 0);
}

TEST(TwoDimensionalPolygonsTest, ConvexityOrientationAndMinkowskiDifference)
{
	bool positive = true;
	EXPECT_TRUE(IsConvex(integerPolygon({{0, 0}, {1, 0}, {2, 0}}), &positive));
	EXPECT_TRUE(positive);
	positive = false;
	EXPECT_TRUE(IsConvex(integerPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), &positive));
	EXPECT_TRUE(positive);
	EXPECT_TRUE(IsConvex(integerPolygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), &positive));
	EXPECT_FALSE(positive);
	EXPECT_FALSE(IsConvex(integerPolygon({{0, 0}, {4, 0}, {2, 1}, {4, 4}, {0, 4}})));
	EXPECT_TRUE(IsConvex(integerPolygon({{0, 0}, {1, 0}})));

	CIntegerPolygon oriented;
	OrientPositively(integerPolygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), oriented);
	ASSERT_EQ(oriented.Size(), 4);
	EXPECT_EQ(oriented[0], CPoint(1, 0));
	EXPECT_EQ(oriented[3], CPoint(0, 0));
	CIntegerPolygon inPlace = integerPolygon({{0, 0}, {0, 1}, {1, 1}});
	OrientPositively(inPlace, inPlace);
	EXPECT_EQ(inPlace[0], CPoint(1, 1));
	EXPECT_EQ(InternalErrorSource([] {
				  CIntegerPolygon out;
				  OrientPositively(integerPolygon({{0, 0}, {4, 0}, {2, 1}, {4, 4}, {0, 4}}), out);
			  }),
			  Source);

	const CIntegerPolygon unit = integerPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
	CIntegerPolygon difference;
	ZObj::CArray<int> provenance;
	MinkowskiDifference(unit, unit, difference, provenance);
	const CPoint expected[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
	const int expectedProvenance[] = {0, 7, 1, 4, 2, 5, 3, 6};
	ASSERT_EQ(difference.Size(), 8);
	ASSERT_EQ(provenance.Size(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(difference[i], expected[i]) << i;
		EXPECT_EQ(provenance[i], expectedProvenance[i]) << i;
	}
	MinkowskiDifference(integerPolygon({{5, 5}}), unit, difference, provenance);
	ASSERT_EQ(difference.Size(), 4);
	EXPECT_EQ(difference[2], CPoint(4, 4));
	EXPECT_EQ(provenance[0], 1);

	const CIntegerPolygon far = integerPolygon({{10, 0}, {11, 0}, {11, 1}, {10, 1}});
	EXPECT_FALSE(ConvexPolygonsOverlap(unit, far));
	EXPECT_TRUE(ConvexPolygonsOverlap(integerPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
									  integerPolygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}})));
}

// Randomised: the difference polygon of two convex polygons has every vertex sum a − b inside or on it,
// its provenance names edges whose direction it follows, and overlap agrees with a brute-force test.
TEST(TwoDimensionalPolygonsTest, RandomMinkowskiDifferences)
{
	std::mt19937 random(43);
	std::uniform_real_distribution<double> angle(0, 2 * 3.14159265358979);
	std::uniform_int_distribution<int> count(3, 7);
	std::uniform_int_distribution<int> offset(-30, 30);
	auto regular = [&](int n, int cx, int cy, int r) {
		const double start = angle(random);
		CIntegerPolygon polygon;
		for (int i = 0; i < n; i++) {
			const CPoint p(cx + static_cast<int>(std::lround(r * std::cos(start + 2 * 3.14159265358979 * i / n))),
						   cy + static_cast<int>(std::lround(r * std::sin(start + 2 * 3.14159265358979 * i / n))));
			if (polygon.Size() == 0 || !(polygon.Last() == p)) {
				polygon.Add(p);
			}
		}
		return polygon;
	};
	auto cross = [](const CPoint& o, const CPoint& a, const CPoint& b) {
		return (long long)(a.x - o.x) * (b.y - o.y) - (long long)(a.y - o.y) * (b.x - o.x);
	};
	for (int round = 0; round < 300; round++) {
		CIntegerPolygon a = regular(count(random), 0, 0, 10);
		CIntegerPolygon b = regular(count(random), offset(random), offset(random), 10);
		if (!IsConvex(a) || !IsConvex(b) || a.Size() < 3 || b.Size() < 3) {
			continue;
		}
		CIntegerPolygon difference;
		ZObj::CArray<int> provenance;
		MinkowskiDifference(a, b, difference, provenance);
		const int n = difference.Size();
		ASSERT_EQ(n, a.Size() + b.Size());
		for (int i = 0; i < a.Size(); i++) {
			for (int j = 0; j < b.Size(); j++) {
				const CPoint sum(a[i].x - b[j].x, a[i].y - b[j].y);
				for (int k = 0; k < n; k++) {
					ASSERT_GE(cross(difference[k], difference[(k + 1) % n], sum), 0) << round;
				}
			}
		}
		for (int k = 0; k < n; k++) {
			const CPoint step(difference[(k + 1) % n].x - difference[k].x, difference[(k + 1) % n].y - difference[k].y);
			const int source = provenance[k];
			const CPoint edge =
				source < a.Size()
					? CPoint(a[(source + 1) % a.Size()].x - a[source].x, a[(source + 1) % a.Size()].y - a[source].y)
					: CPoint(b[source - a.Size()].x - b[(source - a.Size() + 1) % b.Size()].x,
							 b[source - a.Size()].y - b[(source - a.Size() + 1) % b.Size()].y);
			EXPECT_EQ(step, edge) << round << " vertex " << k;
		}
		// Overlap in area: a vertex of one strictly inside the other, or crossing sides.
		bool overlap = false;
		auto strictlyInside = [&](const CPoint& p, const CIntegerPolygon& polygon) {
			for (int i = 0; i < polygon.Size(); i++) {
				if (cross(polygon[i], polygon[(i + 1) % polygon.Size()], p) <= 0) {
					return false;
				}
			}
			return true;
		};
		for (int i = 0; i < a.Size() && !overlap; i++) {
			overlap = strictlyInside(a[i], b);
		}
		for (int j = 0; j < b.Size() && !overlap; j++) {
			overlap = strictlyInside(b[j], a);
		}
		for (int i = 0; i < a.Size() && !overlap; i++) {
			for (int j = 0; j < b.Size() && !overlap; j++) {
				const CPoint &p1 = a[i], &p2 = a[(i + 1) % a.Size()], &q1 = b[j], &q2 = b[(j + 1) % b.Size()];
				overlap = cross(p1, p2, q1) * cross(p1, p2, q2) < 0 && cross(q1, q2, p1) * cross(q1, q2, p2) < 0;
			}
		}
		bool onBoundary = false;
		for (int k = 0; k < n; k++) {
			const CPoint& s1 = difference[k];
			const CPoint& s2 = difference[(k + 1) % n];
			onBoundary =
				onBoundary || (cross(s1, s2, CPoint()) == 0 && std::min(s1.x, s2.x) <= 0 && 0 <= std::max(s1.x, s2.x) &&
							   std::min(s1.y, s2.y) <= 0 && 0 <= std::max(s1.y, s2.y));
		}
		if (!onBoundary) {
			EXPECT_EQ(ConvexPolygonsOverlap(a, b), overlap) << round;
		}
	}
}

} // namespace

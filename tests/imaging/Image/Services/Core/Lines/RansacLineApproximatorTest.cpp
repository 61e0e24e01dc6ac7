#include "../ImageModelTestTools.h"

#include <Image/Libraries/Algorithms/RandomInRange.h>
#include <Image/Services/Core/Lines/RansacLineApproximator.h>

#include <cfloat>
#include <cmath>

using Image::CRansacLineApproximator;
using Image::TRansacLineSettings;
using Image::TRansacPoint;

TEST(RansacLineApproximator, IterationsFollowTheInlierShare)
{
	const struct {
		int points;
		double ratio;
		int expected;
	} cases[] = {{10, 0.1, 1000}, {100, 0.1, 504}, {3, 0.8, 11}, {100, 0.0, 1000}, {10, 0.96, 1000}};
	for (const auto& test : cases) {
		TRansacLineSettings settings;
		settings.InlierRatio = test.ratio;
		EXPECT_EQ(test.expected, CRansacLineApproximator::GetIterationsCount(test.points, settings)) << test.points;
	}
	TRansacLineSettings bad;
	bad.InlierRatio = 1.0;
	EXPECT_INTERNAL_ERROR(CRansacLineApproximator::GetIterationsCount(10, bad));
	EXPECT_INTERNAL_ERROR(CRansacLineApproximator::GetIterationsCount(1, TRansacLineSettings()));
}

TEST(RansacLineApproximator, FindsALineAmongSeventyPercentOutliersWithAFixedSeed)
{
	// 30 points near y = 0.5 x + 3 (noise below a quarter pixel) and 70 points scattered over the plane.
	ZObj::uint64 scatter = 7;
	ZObj::CArray<TRansacPoint> points;
	for (int i = 0; i < 100; i++) {
		if (i % 10 < 3) {
			const double x = Image::RandomDoubleInRange(scatter, 0, 200);
			points.Add(TRansacPoint{x, 0.5 * x + 3 + Image::RandomDoubleInRange(scatter, -0.25, 0.25), 1.0});
		} else {
			points.Add(TRansacPoint{Image::RandomDoubleInRange(scatter, 0, 200), Image::RandomDoubleInRange(scatter, 0, 200), 1.0});
		}
	}
	TRansacLineSettings settings;
	settings.InlierRatio = 0.3;
	ZObj::uint64 state = 42;
	double score = 0;
	const Morvane::Geometry::CFloatLine line = CRansacLineApproximator::Approximate(state, points, settings, score);
	EXPECT_NE(42u, state);
	EXPECT_GE(score, 0.3);
	// The found line lies within a pixel of the true one at both ends of the range.
	for (double x : {0.0, 200.0}) {
		const double y = 0.5 * x + 3;
		EXPECT_LT(std::fabs(line.a * x + line.b * y + line.c), 1.0) << x;
	}
	// The same state gives the same line; the caller's state is the only random state.
	ZObj::uint64 again = 42;
	double secondScore = 0;
	const Morvane::Geometry::CFloatLine repeated = CRansacLineApproximator::Approximate(again, points, settings, secondScore);
	EXPECT_EQ(state, again);
	EXPECT_EQ(score, secondScore);
	EXPECT_EQ(line.c, repeated.c);
}

TEST(RansacLineApproximator, CollinearAndCoincidentPoints)
{
	ZObj::CArray<TRansacPoint> line;
	for (int i = 0; i < 5; i++) {
		line.Add(TRansacPoint{static_cast<double>(i), 2.0 * i, 1.0});
	}
	ZObj::uint64 state = 1;
	double score = 0;
	CRansacLineApproximator::Approximate(state, line, TRansacLineSettings(), score);
	EXPECT_EQ(1.0, score);

	ZObj::CArray<TRansacPoint> same;
	same.Add(TRansacPoint{3, 3, 1});
	same.Add(TRansacPoint{3, 3, 1});
	const Morvane::Geometry::CFloatLine none = CRansacLineApproximator::Approximate(state, same, TRansacLineSettings(), score);
	EXPECT_EQ(-DBL_MAX, score);
	EXPECT_EQ(1.0, none.a);

	ZObj::CArray<TRansacPoint> weightless;
	weightless.Add(TRansacPoint{0, 0, 0});
	weightless.Add(TRansacPoint{1, 0, 0});
	EXPECT_INTERNAL_ERROR(CRansacLineApproximator::Approximate(state, weightless, TRansacLineSettings(), score));
}

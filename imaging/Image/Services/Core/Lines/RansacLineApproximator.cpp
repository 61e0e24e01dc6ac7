#include "RansacLineApproximator.h"

#include <Image/Libraries/Algorithms/RandomInRange.h>

#include <cfloat>
#include <cmath>

namespace Image {

namespace {

// The count when the inlier share gives no estimate.
const int DefaultIterations = 1000;
// Points closer than this (in |dx| + |dy|) give no line.
const double SamePointTolerance = 1e-8;

int roundHalfAway(double value)
{
	return static_cast<int>(value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5));
}

} // namespace

int CRansacLineApproximator::GetIterationsCount(int pointCount, const TRansacLineSettings& settings)
{
	ZOBJ_ASSERT(pointCount >= 2);
	if (settings.InlierRatio <= 0) {
		return DefaultIterations;
	}
	ZOBJ_ASSERT(settings.InlierRatio < 1);
	ZOBJ_ASSERT(settings.SuccessProbability > 0 && settings.SuccessProbability < 1);
	const int inliers = roundHalfAway(pointCount * settings.InlierRatio);
	if (inliers <= 1) {
		return DefaultIterations;
	}
	// The products are formed in 64 bits: large point sets would wrap in 32.
	const double pairShare = static_cast<double>(static_cast<ZObj::int64>(inliers) * (inliers - 1)) /
		static_cast<double>(static_cast<ZObj::int64>(pointCount) * (pointCount - 1));
	const double iterations = std::log(1 - settings.SuccessProbability) / std::log(1 - pairShare);
	if (!(iterations < INT32_MAX)) {
		return DefaultIterations;
	}
	const int count = roundHalfAway(iterations);
	return count > 0 ? count : DefaultIterations;
}

Morvane::Geometry::CFloatLine CRansacLineApproximator::Approximate(ZObj::uint64& randomState,
	const ZObj::CArray<TRansacPoint>& points, const TRansacLineSettings& settings, double& score)
{
	const int count = points.Size();
	ZOBJ_ASSERT(count >= 2);
	const int iterations = GetIterationsCount(count, settings);
	Morvane::Geometry::CFloatLine best(1.0, 0.0, 0.0);
	double bestScore = -DBL_MAX;
	for (int iteration = 0; iteration < iterations; iteration++) {
		const TRansacPoint& p = points[RandomInRange(randomState, 0, count - 1)];
		const TRansacPoint& q = points[RandomInRange(randomState, 0, count - 1)];
		if (std::fabs(p.X - q.X) + std::fabs(p.Y - q.Y) <= SamePointTolerance) {
			continue;
		}
		double a = p.Y - q.Y;
		double b = q.X - p.X;
		const double length = std::sqrt(a * a + b * b);
		a /= length;
		b /= length;
		const double c = -(p.X * a + p.Y * b);
		double inlierWeight = 0;
		double outlierWeight = 0;
		for (const TRansacPoint& r : points) {
			if (std::fabs(a * r.X + b * r.Y + c) < settings.InlierDistance) {
				inlierWeight += r.Weight;
			} else {
				outlierWeight += r.Weight;
			}
		}
		ZOBJ_ASSERT(inlierWeight + outlierWeight > 0);
		const double lineScore = inlierWeight / (inlierWeight + outlierWeight);
		if (lineScore > bestScore) {
			best = Morvane::Geometry::CFloatLine(a, b, c);
			bestScore = lineScore;
		}
	}
	score = bestScore;
	return best;
}

} // namespace Image

#pragma once
// Fits one straight line to weighted points among many outliers: lines through random pairs of points are
// scored by the share of the weight lying within the inlier distance, and the best one is kept.
//
// The generator's state belongs to the caller and is advanced by every draw, so two calls never share
// random state and equal states give equal results.

#include <Morvane/Geometry/FloatLine.h>

#include <ZObj/Array.h>
#include <ZObj/Types.h>

namespace Image {

struct TRansacPoint {
	double X;
	double Y;
	double Weight;
};

struct TRansacLineSettings {
	// A point is an inlier of a line closer than this.
	double InlierDistance = 1.0;
	// The expected share of inliers; 0 or less when unknown.
	double InlierRatio = 0.8;
	// The wanted probability of drawing at least one pair of inliers.
	double SuccessProbability = 0.99;
};

class CRansacLineApproximator {
public:
	// The iterations that reach the success probability; 1000 when no estimate can be made.
	static int GetIterationsCount(int pointCount, const TRansacLineSettings& settings);
	// The best line (normalised: a*a + b*b = 1) and its score, the inliers' share of the total weight. At
	// least 2 points with a positive total weight are needed.
	static Morvane::Geometry::CFloatLine Approximate(ZObj::uint64& randomState, const ZObj::CArray<TRansacPoint>& points,
		const TRansacLineSettings& settings, double& score);
};

} // namespace Image

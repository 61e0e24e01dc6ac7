#pragma once
// Piecewise-linear curves: integer interpolation on a table of points (and its inverse), and a curve in
// doubles built point by point that keeps its end slopes beyond the last points.

#include <ZObj/FastArray.h>

namespace PAVO4 {

struct TIntPoint {
	int X;
	int Y;
};

// y at x on the polyline through `points` (x increasing), clamped to the end points' y; integer
// arithmetic anchored at the segment's left point. n >= 2.
int InterpolatePiecewiseLinear(int x, const TIntPoint* points, int n);
// x at which a table monotonic in y reaches y; a flat stretch at y gives its middle. Anchored at the
// segment's right point.
int InterpolatePiecewiseLinearInverse(int y, const TIntPoint* points, int n);

class CPiecewiseLinearFunction {
public:
	CPiecewiseLinearFunction() : finished(false) {}
	// Inserted behind every node with x not above the new x.
	void AddPoint(int x, double y);
	// Turns the points into segments; at least two points with strictly increasing x.
	void Finish();
	// Continues the first or last segment beyond the points.
	double Evaluate(int x) const;

private:
	struct TNode {
		int X;
		double Y;
		double Slope;
	};
	ZObj::CFastArray<TNode, 4> nodes;
	bool finished;
};

} // namespace PAVO4

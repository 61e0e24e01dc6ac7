#pragma once
// Least-squares line through a run of integer points, fitted along whichever axis the run spans more, so
// steep lines are as well conditioned as flat ones.

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace Barcodes_PAVO4 {

class CApproximatingLine {
public:
	// Kinds of fit.
	enum TState {
		S_Constant = 0,	  // the dependent coordinate is constant: v = B
		S_ZeroSpread = 1, // the independent coordinate does not spread: B is its mean
		S_General = 2,	  // v = K * u + B
		S_Degenerate = 3, // all points coincide along u: B and K unchanged
	};

	CApproximatingLine() : B(0), K(0), State(S_Degenerate), IsSteep(false) {}
	CApproximatingLine(const ZObj::CArray<ZObj::CPoint>& points, int first, int last);

	// Fits the points first..last (inclusive); bad indices are an internal error.
	void Approximate(const ZObj::CArray<ZObj::CPoint>& points, int first, int last);
	double DistanceToPoint(const ZObj::CPoint& point) const;
	// The limit is strictly greater than the point's distance.
	bool IsPointCloser(const ZObj::CPoint& point, int limit) const;

	// Intercept and slope in the fitted axis order: x = K * y + B when steep, else y = K * x + B.
	double B;
	double K;
	int State;
	bool IsSteep;
};

} // namespace Barcodes_PAVO4

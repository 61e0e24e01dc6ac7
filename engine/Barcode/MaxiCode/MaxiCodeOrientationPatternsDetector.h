#pragma once
// The orientation of a MaxiCode symbol, measured from the 18 orientation modules on three circles around
// its bull's-eye. Angles are in image coordinates (x right, y down), counted in 120 bins of 3 degrees.

#include <Barcode/Common/RleImage.h>

#include <vector>

namespace Barcodes_PAVO4 {

class CMaxiCodeOrientationPatternsDetector {
public:
	CMaxiCodeOrientationPatternsDetector(const CRLEImageHolder& image, const CRect& finder);

	// Always reaches a result: the turn that fits the template best, over five scales of the circles.
	bool Detect();
	// Degrees clockwise on the screen by which the symbol is turned; reading before Detect is an internal
	// error.
	double GetAngle() const;
	double GetScaleFactor() const;

	static const int BinCount = 120;
	// Black share of every bin along the circle of the given radius; -1 for bins without pixels.
	std::vector<double> CircleProfile(double radius) const;

private:
	CRLEImageHolder image;
	CRect finder;
	int cx;
	int cy;
	bool hasResult;
	double angle;
	double scale;
};

} // namespace Barcodes_PAVO4

#pragma once
// The two detectors of the MaxiCode preparer: the bull's-eye finder, six nested areas of alternating
// colour, and the orientation measured from the 18 orientation modules on three circles around it.
// Angles are in image coordinates (x right, y down), counted in 120 bins of 3 degrees.

#include <Barcode/Common/RleImage.h>
#include <Barcode/Matrix/MapOfHeights.h>

#include <vector>

namespace Barcodes_PAVO4 {

class CMaxiCodeFinderPatternDetector {
public:
	explicit CMaxiCodeFinderPatternDetector(const CRLEImageHolder& image) : image(image) {}

	// Looks on the image, then on copies whose narrow white gaps are closed. True with the rectangle of
	// the bull's-eye's outer boundary.
	bool Detect();
	const CRect& GetRect() const { return rect; }
	// Bounding rectangles of the areas found, the innermost first.
	const std::vector<CRect>& GetRings() const { return rings; }

private:
	bool detectOnce(const CRLEImageHolder& source);
	bool checkRing(int index) const;

	CRLEImageHolder image;
	std::vector<CRect> rings;
	CRect rect;
};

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

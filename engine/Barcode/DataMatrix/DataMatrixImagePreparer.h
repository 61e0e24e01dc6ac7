#pragma once
// Finds one Data Matrix symbol in a candidate image and brings it into the standard orientation: the solid
// finder edges (the L) on the left and at the bottom, the clock tracks at the top and on the right. The
// quiet zone is cut away, the L's angle is estimated from the four outer boundaries of the black pixels,
// the image is turned by it and the symbol rectangle is found again on the turned image.

#include <Barcode/Common/BarcodeImagePreparer.h>

#include <ZObj/Array.h>
#include <ZObj/Rational.h>

namespace Barcodes_PAVO4 {

// The outer boundary of the black pixels seen from one side: for every line with black, the point
// (boundary column, line), in line order; on a transposed image the points are (line, column) of the
// original. The first and last index of the point that lies farthest out are kept.
struct TBoundaryList {
	ZObj::CArray<CPoint> Points;
	int FirstExtreme = -1;
	int LastExtreme = -1;
};

// The left boundary (first black column) and the right one (end of the last run) of every line.
void CollectBoundaryPoints(const CRLEImageData& image, TBoundaryList& left, TBoundaryList& right);

class CDatamatrixImagePreparer : public CBarcodeImagePreparer {
public:
	CDatamatrixImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution);

	// The module size measured on the top clock track of the prepared symbol.
	int GetModuleSize() const;
	// The symbol rectangle of the work image with the residual shear of both finder edges removed.
	CRLEImageHolder MakeDeskewedSymbolImage() const;

	// Cuts the quiet columns and lines of the image away; the rectangle they leave, in the image's
	// coordinates before the cut. False when nothing was cut.
	static bool TrimToSymbol(CRLEImageHolder& image, int moduleSize, CRect& rect);
	// The angle in [0, 360) by which the symbol is turned clockwise from the standard orientation.
	static double EstimateFinderAngle(const CRLEImageData& image);
	// The length of the runs of the clock track that the first black lines hold.
	static int EstimateModuleSizeFromRuns(const CRLEImageData& image, int typicalRun);

	// Cuts the quiet columns at both sides; the columns kept come back. False when nothing was cut.
	static bool TrimQuietColumns(CRLEImageHolder& image, int moduleSize, int& left, int& right);
	// Drops the points whose distance across the edge from the mean is beyond the three-quarter mark:
	// spurs of the clock tracks and noise.
	static void RemoveOutlierPoints(ZObj::CArray<CPoint>& points);
	// How badly the points follow one straight edge: the sum of their distances to the fitted line over
	// the squared length of the edge (a fit that fails scores 2147483647). The edge's end points come back.
	static double FitEdge(const ZObj::CArray<CPoint>& points, CPoint& start, CPoint& end);
	// The same for the points first..last, whose end points are the fitted line's at their lines.
	static double FitEdgeSegment(const ZObj::CArray<CPoint>& points, int first, int last, CPoint& start, CPoint& end);

	// The best angle so far and its score; a hypothesis is taken only when it scores no worse.
	struct TAngleSearch {
		double BestScore = 2147483647.0;
		double Angle = 0;
	};
	// The L's corner between a vertical boundary and a horizontal one, `offset` degrees from upright.
	static void TryCornerHypothesis(const TBoundaryList& vertical, const TBoundaryList& horizontal, double offset,
									TAngleSearch& search);
	// A symbol turned near 45 degrees: one boundary runs along two sides, which meet at its extreme point.
	static void TryFoldedEdgeHypothesis(const TBoundaryList& list, int e, int f, TAngleSearch& search);
	// The average step of the left (or right) boundary from line to line, leaving the ends and jumps of 3
	// or more aside; 0/1 when nothing qualifies.
	static ZObj::rational MeasureEdgeSlope(const CRLEImageData& image, bool rightSide);
	// Shears the image line by line so that its black pixels span the fewest columns, trying shifts of the
	// last line around the one the slope asks for.
	static void ShearToNarrowest(CRLEImageHolder& image, const ZObj::rational& slope);

protected:
	int GetMinSymbolSize() const override { return 9; }
	int GetMaxImageArea() const override { return 2073600; }
	bool FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted) override;
	bool FindSymbolRect(CRLEImageHolder& image, int orientation, CRect& rect) override;
	ZObj::CUnicodeString GetClassName() const override;

private:
	double initialModuleSize;
};

} // namespace Barcodes_PAVO4

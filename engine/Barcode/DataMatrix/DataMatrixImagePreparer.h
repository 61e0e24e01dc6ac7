#pragma once
// Finds one Data Matrix symbol in a candidate image and brings it into the standard orientation: the solid
// finder edges (the L) on the left and at the bottom, the clock tracks at the top and on the right. The
// quiet zone is cut away, the L's angle is estimated from the four outer boundaries of the black pixels,
// the image is turned by it and the symbol rectangle is found again on the turned image.

#include <Barcode/Common/BarcodeImagePreparer.h>

#include <ZObj/Array.h>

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

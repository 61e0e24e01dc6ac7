#pragma once
// Finds a QR Code or Micro QR symbol in a candidate image and brings it upright: the corner finder pattern
// at the top left, the two other finder patterns right of it and below it, the left and top sides made
// axis-parallel by two shears. A quarter-turned symbol comes out mirrored (rows and columns exchanged); the
// decoder reads both ways.

#include "QRCodePatternsDetector.h"

#include <Barcode/Common/BarcodeImagePreparer.h>

namespace Barcodes_PAVO4 {

class CQRCodeImagePreparer : public CBarcodeImagePreparer {
public:
	CQRCodeImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask);

	const CQRCodeFinderPatterns& GetFinderPatterns() const { return FinderPatterns; }
	bool GetIsMicro() const { return IsMicro; }

	// The point (x, y) after the two shears of the work image: lines first, then columns; halves go up.
	static CPoint MapPointThroughShear(const CPoint& point, int a, int b, int c, int d, int shiftX, int shiftY);
	// Shears the image so that the left edge met by the lines [firstLine, endLine) at or left of x becomes
	// vertical; the slope a / b and the shift of the shear come back. False when no line meets an edge.
	static bool StraightenLeftEdge(CRLEImageHolder& image, int x, int firstLine, int endLine, int& a, int& b,
								   int& shift);
	// Scores 0 to 100 how well the band (read from its left end, or from its right end when fromStart is
	// false) holds a Micro QR timing pattern of 4, 6, 8 or 10 modules of moduleSize pixels, separator
	// first; 0 for any other count. length receives the pixels of the counted modules.
	static int ScoreTimingPattern(const CRLEImageData& image, const CRect& band, bool fromStart, double moduleSize,
								  int& length);

protected:
	int GetMinSymbolSize() const override { return 11; }
	int GetMaxImageArea() const override { return 3132900; }
	bool FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted) override;
	bool FindSymbolRect(CRLEImageHolder& image, int orientation, CRect& rect) override;
	ZObj::CUnicodeString GetClassName() const override;

private:
	bool FindFinderPatterns(const CRLEImageHolder& image);
	void OrientQRCode(CRLEImageHolder& image);
	bool CorrectQRGeometry(CRLEImageHolder& image);
	bool DeskewMicroQR(CRLEImageHolder& image);
	bool OrientMicroQR(CRLEImageHolder& image);
	// Straightens an oriented Micro QR symbol once more by its whole left and top edges; keeps the image
	// when the finder pattern is not found again in its corner.
	bool RefineMicroQRSkew(CRLEImageHolder& image);
	// The slope a / b (x per line) of the left edge of the black pixels of the lines from firstLine on:
	// the line touching the most first-black-pixels with none left of it. Returns how many it touches.
	static int MeasureLeftEdgeSlope(const CRLEImageData& image, int firstLine, int& a, int& b);

	CQRCodeFinderPatterns FinderPatterns;
	bool IsMicro;
};

} // namespace Barcodes_PAVO4

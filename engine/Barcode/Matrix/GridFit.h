#pragma once
// Two small tools that the linear and stacked decoders share with the matrix code: the count of pixels in
// which two lines of a run-length image differ inside a band of columns, and the shift of a regular grid
// of n cells that fits a sequence of element widths best.

#include <Barcode/Common/RleImage.h>

#include <ZObj/FastArray.h>

#include <vector>

namespace Barcodes_PAVO4 {

class CRleBandCounter {
public:
	CRleBandCounter(const CRLEImageHolder& image, const CRect& band);

	// Pixels of columns [band.left, band.right) that are black in exactly one of the two lines.
	int CountDifferences(int lineA, int lineB) const;

private:
	CRLEImageHolder image;
	CRect band;
	std::vector<const TRunWord*> lineStarts;
};

class CRegularGridFit {
public:
	typedef ZObj::CFastArray<int32, 32> CIntList;

	CRegularGridFit(const CIntList& widths, int cells);

	// The element borders, starting with 0, and their total.
	const CIntList& Positions() const { return positions; }
	int Total() const { return total; }
	int Cells() const { return cells; }
	// The grid shift with the smallest cost (|shift| plus the distance of every border to its grid line),
	// the most negative one among equals.
	int BestShift() const { return bestShift; }

private:
	CIntList positions;
	int total;
	int cells;
	int bestShift;
};

} // namespace Barcodes_PAVO4

#pragma once
// Geometry of a symbol in a run-length image: where the black pixels of each line begin and end, from
// which a caller estimates the symbol's rotation.

#include <Barcode/Common/RleImage.h>
#include <ZObj/Array.h>

namespace Barcodes_PAVO4 {

struct CRowEndPoint {
	int x;
	int y;
};

// Per non-empty line: the start of its first run and the end of its last run, with the line index as y.
struct CRowEnds {
	ZObj::CArray<CRowEndPoint> LeftEnds;
	ZObj::CArray<CRowEndPoint> RightEnds;
	// Indices into LeftEnds of the first and last point with the smallest x, -1 when none.
	int FirstLeftmost = -1;
	int LastLeftmost = -1;
	// Indices into RightEnds of the first and last point with the largest x, -1 when none.
	int FirstRightmost = -1;
	int LastRightmost = -1;
};

namespace BarcodeImageCorrectionTools {

// Fills `ends` (emptied first) in one pass over the runs; always true.
bool CollectRowEnds(const CRLEImageHolder& image, CRowEnds& ends);

} // namespace BarcodeImageCorrectionTools

} // namespace Barcodes_PAVO4

#pragma once
// The square position marks of QR Code and Micro QR symbols in a run-length image: finder patterns (a
// dark 7x7 square, light ring, dark 3x3 centre: 1:1:3:1:1 along any line) and alignment patterns (the
// light ring and dark centre inside a dark 5x5 ring). Lines of the image and of its transposed copy are
// scanned for run triples of the right proportions, stacked into candidates, and horizontal and vertical
// representatives that cross near their middles become pattern rectangles.

#include "QRCodeFinderPatterns.h"

#include <vector>

namespace Barcodes_PAVO4 {

// The detector's input: the image and its transposed copy, whose lines are the image's columns.
struct TQRDetectorImages {
	explicit TQRDetectorImages(const CRLEImageHolder& image_)
		: image(image_), transposed(CRLEImageData::Transpose(*image_))
	{}
	CRLEImageHolder image;
	CRLEImageHolder transposed;
};

class CQRCodePatternsDetector {
public:
	// Patterns of the kind inside the rectangle (right and bottom exclusive, inside the image); returns
	// their number.
	static int FindPatterns(const TQRDetectorImages& images, const CRect& rect, TQRCodePatternKind kind,
							std::vector<CQRCodePattern>& result);
};

} // namespace Barcodes_PAVO4

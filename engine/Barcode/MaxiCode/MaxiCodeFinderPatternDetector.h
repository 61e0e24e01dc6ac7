#pragma once
// The bull's-eye finder of the MaxiCode preparer: six nested areas of alternating colour around the
// symbol's centre.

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

	// One search on the given image, without closing gaps.
	bool DetectOnce(const CRLEImageHolder& source);
	// Ring `index` lies one ring width outside the ring within it on every side, within half a ring
	// width (a whole one around the centre). Ring 0 always holds.
	bool CheckRing(int index) const;

private:
	CRLEImageHolder image;
	std::vector<CRect> rings;
	CRect rect;
};

} // namespace Barcodes_PAVO4

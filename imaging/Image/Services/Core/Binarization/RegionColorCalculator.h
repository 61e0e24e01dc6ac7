#pragma once
// The median gray level of the pixels of a gray image inside a region. Attached once to a page, it keeps
// every row of the page taken, so that many regions (the thin strips on both sides of a document border
// hypothesis) are measured without touching the reader again.

#include "AdaBoostClassifier.h"

#include <Image/Image.h>
#include <Image/ImageRegion.h>

#include <vector>

namespace Image {

class IMAGEBINARIZATION_API CRegionColorCalculator {
public:
	CRegionColorCalculator() = default;
	~CRegionColorCalculator();
	CRegionColorCalculator(const CRegionColorCalculator&) = delete;
	CRegionColorCalculator& operator=(const CRegionColorCalculator&) = delete;

	// Once only; a null image or a second attach is an internal error, an image that is not gray is refused
	// by its reader.
	void Attach(const IImage* image);
	// The median level (0 to 255, the upper middle value for an even count) of the region's pixels inside
	// the image; -1 when none of them is inside. A null region or use before Attach is an internal error.
	int CalculateMedianColor(const IRegion* region) const;

private:
	ZObj::CPtr<IImage> image;
	ZObj::CPtr<IGrayImageReader> reader;
	std::vector<const unsigned char*> rows;
	ZObj::CRect imageRect;
	bool isAttached = false;
};

} // namespace Image

#pragma once
// The rows the background-colour search of the image services reads.

#include <Image/Image.h>
#include <Image/ImageRegion.h>

#include <vector>

namespace Image {

// Pairs (first row, end row) over the rows of the region's bounding rectangle, or of the whole image without
// a region: the whole range for a full scan or when the sample covers it; otherwise 11 bands spread evenly
// down it, the last one reaching its end. The sample is 300 rows, or three inches at the image's vertical
// resolution when that is more, and at least a tenth of the range.
std::vector<int> SelectHistogramRows(const IImageInfo& info, const IRegion* region, bool fullScan);

} // namespace Image

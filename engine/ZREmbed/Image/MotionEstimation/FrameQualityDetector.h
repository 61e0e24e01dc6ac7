#pragma once
// Sharpness of a camera frame as one integer: the difference level that only a small fraction of the
// sampled neighbour differences reaches, in four directions. Sharp frames score high, blurred ones low.

#include <Lectra/PavoRecords.h>

namespace Image_PAVO4 {

// Measured qualities run from -1 (flat) to 254. A window with too few samples to judge gets this value,
// below every measured one, so that a caller skipping frames under a threshold also skips unjudged ones.
const int FrameQualityUnmeasurable = -2;

class CFrameQualityDetector {
public:
	// `percentile` in thousandths (0 to 1000), `sparse` the sampling step (at least 1); the window is left,
	// top, right (exclusive), bottom (exclusive). Internal error unless the image has 8 bits per pixel.
	static int Measure(const CZeltImage& image, int percentile, int sparse, const TPavoRect& window);
};

// The whole image less a margin of `borderPercent` percent of its width and height on each side.
int PavoFrameQualityImpl(const CZeltImage& image, int percentile, int sparse, int borderPercent);
// The same measures on the luma plane of an NV21 frame: in a given window, or less a margin.
int PavoFrameQualityNv21Impl(const CNV21Image& frame, int percentile, int sparse, const TPavoRect& window);
int PavoFrameQualityNv21BorderImpl(const CNV21Image& frame, int percentile, int sparse, int borderPercent);

} // namespace Image_PAVO4

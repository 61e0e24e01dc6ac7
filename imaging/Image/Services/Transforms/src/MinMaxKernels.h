#pragma once
// The running maximum and minimum of gray bytes over a window of 2h + 1 pixels, the edge pixels repeated
// beyond the border, vectorised for the processor at hand (Highway dispatch). Both give exactly the
// extremes of the plain definition, whatever the window.

#include <vector>

namespace Image {

// Along a line of `length` bytes from `source` into `target` (which may be the same bytes). `scratch` is the
// caller's, grown as needed.
void RunningExtremeAlongLine(const unsigned char* source, unsigned char* target, int length, int halfWindow,
							 bool maximum, std::vector<unsigned char>& scratch);

// Down the columns of `height` rows of `width` bytes each, from `sourceRows` into `targetRows` (which may be
// the same rows). With a `lineHalfWindow` above 0 the rows are first filtered along the lines with it, as
// RunningExtremeAlongLine would, in the same pass: the rectangle's extreme in one read of the source.
void RunningExtremeDownColumns(const unsigned char* const* sourceRows, unsigned char* const* targetRows, int width,
							   int height, int halfWindow, int lineHalfWindow, bool maximum,
							   std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch);

// The closing (maximum first) or opening (minimum first) of the same rows: the extreme as
// RunningExtremeDownColumns gives it, then the opposite extreme over the same window and lines, as a
// second call on the result would give, in one read of the source and one write of the target.
void RunningExtremePairDownColumns(const unsigned char* const* sourceRows, unsigned char* const* targetRows, int width,
								   int height, int halfWindow, int lineHalfWindow, bool maximumFirst,
								   std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch);

} // namespace Image

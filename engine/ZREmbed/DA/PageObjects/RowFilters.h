#pragma once
// Filters of single run-length rows against their neighbour rows: one-pixel runs without support in the
// neighbouring row go, and run ends that stick out by one pixel beyond both neighbours are trimmed. Each
// writes one row with its terminator and returns the position just behind it; `out` may not overlap the
// inputs.

#include <ZREmbed/Rle/RleLines.h>

namespace DAEmbed_PAVO4 {

// Drops the one-pixel runs of `row` that have no black pixel of `neighbour` in the columns c - 1 to c + 1;
// without a neighbour row (or with an empty one) every one-pixel run goes.
PAVO4::TRleRun* FilterSinglePixelRuns(const PAVO4::TRleRun* row, const PAVO4::TRleRun* neighbour, PAVO4::TRleRun* out);

// Smooths the runs of `row` between the columns `from` and `to` against the rows above and below (either
// may be null): one-pixel runs hanging beside a neighbour's run go, and the ends of longer runs that stick
// out by one pixel beyond both neighbours are trimmed. Runs outside the columns are copied unchanged.
PAVO4::TRleRun* SmoothRowEdges(const PAVO4::TRleRun* row, int from, int to, const PAVO4::TRleRun* above,
							   const PAVO4::TRleRun* below, PAVO4::TRleRun* out);

} // namespace DAEmbed_PAVO4

#pragma once
// Column projections of run-length rows: how many separate vertical black runs each column crosses.

#include "RleLines.h"

#include <cstdint>

namespace PAVO4 {

// Fills profile[0, width) with the number of vertical black runs each column crosses in the `rowCount`
// rows that start at `rows` (white above the first row and below the last). The profile has width + 1
// entries: black beyond the width is not counted, and the closing entry must be 0 (an internal error
// otherwise). A column crosses at most (rowCount + 1) / 2 runs, which 16 bits hold for every row count a
// run-length image can have.
void RleLineToProjection(const TRleRun* rows, uint16_t* profile, int width, int rowCount);

} // namespace PAVO4

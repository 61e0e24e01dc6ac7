#pragma once
// The two passes of the tile-threshold binarizer over the pixels, as vector kernels chosen at run time for
// the processor (Highway dispatch): the sums a tile's statistics need, and the ink bits of a row. They give
// exactly the numbers of the plain loops in BinarizationFast.cpp, which stay the reference.

#include <cstddef>
#include <cstdint>

namespace PAVO4 {

namespace TileThreshold {

// Tiles are this many pixels wide and high; blocks, four by four.
const int Side = 32;

// Sums of a group of `count` (1..4) rows, `stride` bytes apart, of `width` pixels: `quadSums[q]` receives
// the sum of columns 4q .. 4q + 3 over the rows (for every whole quad), `columnSums[x]` that of column x,
// and the squares of the group's pixels are added to `squarePairs[x / 2]`.
void SumRowGroup(const uint8_t* rows, ptrdiff_t stride, int count, int width, uint16_t* columnSums, uint64_t* quadSums,
				 uint32_t* squarePairs);

// Ink bits of a row of `width` pixels: bit x % 32 of `bits[x / 32]` is set where the pixel (its complement
// when `complement`) is at most the limit of its tile, `limits[x / 32]`; a negative limit marks no ink.
// Bits past the width are clear.
void InkBitsOfRow(const uint8_t* row, int width, bool complement, const int* limits, uint32_t* bits);

} // namespace TileThreshold

} // namespace PAVO4

#pragma once
// The per-pixel weights behind a grey band's statistics, as vector kernels chosen at run time for the processor
// (Highway dispatch). Rows are 6-bit levels with one readable entry before and after them.

#include <cstdint>

namespace PAVO4 {

namespace GrayBand {

// Quad weights of the row pair `upper`/`lower` for columns 1 .. width - 1: the quad of columns x - 1 and x
// gives its pixels (upper left, upper right, lower left, lower right) `w00[x]`, `w01[x]`, `w10[x]`, `w11[x]`:
// -1 for the darkest and lightest, 1 + diagonal and 1 - diagonal for the middle two (diagonal 2 when the two
// darkest lie on one diagonal and differ from the others), times `mask[x]` (0 or 1).
void QuadWeights(const int16_t* upper, const int16_t* lower, const int16_t* mask, int width, int16_t* w00, int16_t* w01,
				 int16_t* w10, int16_t* w11);

struct TPixelWeightRows {
	const int16_t* Own;
	const int16_t* Up;
	const int16_t* Down;
	// 1 where the pair of columns x - 1 and x counts.
	const int16_t* PairMask;
	// 0 or 1 for the whole row: horizontal pairs, the pair above, the pair below.
	int Across;
	int Vertical;
	int Below;
	// Quads of the pair above (lower halves) and below (upper halves).
	const int16_t* W10;
	const int16_t* W11;
	const int16_t* W00;
	const int16_t* W01;
	int16_t* Flat;
	int16_t* Edge;
	int16_t* Contrast;
	int16_t* Euler;
};

// Each pixel's sums over its counted pairs (flat: level difference at most `flatDifference`; edge: the sign of
// the neighbour's level minus its own; contrast: that difference) and over its quads.
void PixelWeights(const TPixelWeightRows& rows, int width, int flatDifference);

// Bit x % 64 of `bits[x / 64]` set where `row[x]` is at least `thresholds[x]`; bits past the width clear.
// `bits` holds (width + 63) / 64 words.
void BitsAtLeast(const uint8_t* row, const uint8_t* thresholds, int width, uint64_t* bits);

} // namespace GrayBand

} // namespace PAVO4

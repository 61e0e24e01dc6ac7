#pragma once
// Transposition of page run-length images: the rows of the result are the columns of the source, so that
// code written for horizontal rows can work on columns. Pixel (x, y) of the source is pixel (y, x) of the
// result.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/Rle/RleLines.h>

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

// Appends to `out` the `width` rows of the transpose of `height` source rows of width `width` (each output
// row its runs, then the terminator); `rowEnds`[x] becomes the index in `out` just past output row x.
// Rows that are not increasing runs inside [0, width) raise an internal error.
void TransposeRleRows(const PAVO4::TRleRun* rows, int height, int width, ZObj::CArray<PAVO4::TRleRun>& out,
					  ZObj::CArray<int>& rowEnds);

// The transpose of a page image as a new image (height = source width, width = source height); the source
// is not changed. An empty handle is an internal error.
CHugeRLEImage TransposeHugeRLEImage(const CHugeRLEImage& source);

} // namespace DAEmbed_PAVO4

#pragma once
// The pixel moves of the right-angle turns of gray (one byte) and colour (three bytes) pixels, vectorised
// for the processor at hand (Highway dispatch). Each gives exactly the bytes of the plain pixel copy.

namespace Image {

// A quarter turn of the columns [firstColumn, firstColumn + columns) of `rows` source rows (`sourceRows[j]`,
// pixels of `pixelBytes` bytes, 1 or 3). Turned clockwise, source column firstColumn + c lands in
// `targetRows[c]`, its row j at pixel targetColumn + rows - 1 - j; counter-clockwise in
// `targetRows[columns - 1 - c]`, row j at pixel targetColumn + j. The same columns of the `nextCount` rows
// `nextRows` (the block turned next; may be none) are fetched into the cache meanwhile.
void TurnRowBlock(const unsigned char* const* sourceRows, int rows, const unsigned char* const* nextRows, int nextCount,
				  int firstColumn, int columns, int pixelBytes, bool clockwise, unsigned char* const* targetRows,
				  int targetColumn);

// `pixels` pixels of `pixelBytes` bytes (1 or 3) in reverse order: the half turn of a row.
void ReversePixels(const unsigned char* source, int pixels, int pixelBytes, unsigned char* target);

} // namespace Image

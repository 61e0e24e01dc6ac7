#pragma once
// Conversions between packed one-bit rows (most significant bit leftmost; rows `alignment`-byte aligned:
// ceil(width / (8 * alignment)) * alignment bytes apart) and run-length rows. Neither allocates: both
// write into buffers the caller sized.
//
// Foreground flag: 1 means runs are the set bits (background byte 0x00), 0 means runs are the clear bits
// (background byte 0xFF).

#include "RleLines.h"

namespace PAVO4 {

// Bytes from one packed row to the next.
int PackedRowStride(int width, int alignment);

// Returns the position just behind the last line written. Padding bits beyond the width are ignored.
TRleRun* PackedBitsToRleLines(const unsigned char* rows, int width, TRleRun* out, int foreground, int alignment,
							  int rowCount);
// Returns the position just behind the last line read. The whole stride of every row is written, padding
// bits with the background value.
const TRleRun* RleLinesToPackedBits(const TRleRun* lines, unsigned char* out, int width, int foreground, int alignment,
									int rowCount);

} // namespace PAVO4

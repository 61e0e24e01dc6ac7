#pragma once
// The orientation patterns of an Aztec symbol: three modules at each corner of the ring around the
// bull's-eye, read clockwise, whose codes tell how the symbol is turned and whether it is mirrored.

#include <vector>

namespace Barcodes_PAVO4 {

// Orientation indexes: 1 upright, 2 half turn, 3 quarter turn counter-clockwise, 4 quarter turn clockwise.
enum TAztecOrientation { AO_Upright = 1, AO_HalfTurn = 2, AO_QuarterCounterClockwise = 3, AO_QuarterClockwise = 4 };

// The four corner codes (top-left, top-right, bottom-right, bottom-left) of a sampled symbol (side x side
// flags, entry x + side * y); the first module read of a corner gives 4, the second 2, the third 1.
void ReadAztecCornerCodes(const std::vector<unsigned char>& modules, int side, bool full, int codes[4]);

// Brings a sampled symbol upright and unmirrored in place; false when its corner codes do not form the one
// valid arrangement (7, 3, 4, 0 clockwise, or its mirror image). On true `orientation` tells the turn that
// was undone.
bool NormalizeAztecOrientation(std::vector<unsigned char>& modules, int side, bool full, int& orientation,
							   bool& mirrored);

} // namespace Barcodes_PAVO4

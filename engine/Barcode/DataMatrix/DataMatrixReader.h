#pragma once
// Reading a sampled Data Matrix symbol: code words in placement order, error correction and data decoding,
// with a second reading as mirrored for square symbols.

#include <Barcode/Matrix/MatrixLetters.h>

#include <vector>

namespace Barcodes_PAVO4 {

class CDataMatrixModulePlacement;

// Decodes the filled placement object into letters; false when no reading decodes.
bool DecodeDataMatrixPlacement(CDataMatrixModulePlacement& placement, unsigned codePage, CMatrixLetters& letters);

// Decodes a whole sampled symbol (rows x columns flags, entry x + columns * y, finder and clock patterns
// included).
bool DecodeDataMatrixModules(const std::vector<unsigned char>& dark, int rows, int columns, unsigned codePage,
							 CMatrixLetters& letters);

} // namespace Barcodes_PAVO4

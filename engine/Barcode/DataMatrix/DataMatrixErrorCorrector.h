#pragma once
// Reed-Solomon correction of the interleaved blocks of a Data Matrix ECC 200 symbol.

#include "DataMatrix.h"

#include <vector>

namespace Barcodes_PAVO4 {

class CDataMatrixErrorCorrector {
public:
	// Corrects the code words (data words then check words, in placement order) in place. False when a
	// block cannot be corrected or the corrections of all blocks together exceed one block's capacity.
	static bool Correct(std::vector<int>& codeWords, const TDataMatrixSymbolAttributes& attributes,
						int* corrected = nullptr);
};

} // namespace Barcodes_PAVO4

#pragma once
// Samples a located, upright Aztec symbol: reads the mode message around the bull's-eye, finds the module
// row and column borders over the whole symbol (widening its rectangle where they fall short) and scores
// every data module into the candidate's module matrix.

#include "AztecImagePreparer.h"
#include "AztecSymbolInfo.h"

namespace Barcodes_PAVO4 {

class CAztecBodyRecognizer {
public:
	// True when the layer and data-word counts are known and the matrix is filled.
	static bool Recognize(CAztecSymbolInfo& symbol);

	static bool ReadModeMessage(CAztecSymbolInfo& symbol);
	static void SampleModeMessage(const CAztecSymbolInfo& symbol, std::vector<int>& bits);
	// Moves a module rectangle by k modules: 0 right, 1 down, 2 left, 3 up.
	static CRect StepModuleRect(const CRect& rect, int direction, int k, const ZObj::rational& width,
								const ZObj::rational& height);
	static bool FindModuleGrid(CAztecSymbolInfo& symbol, CAztecGridLines& rows, CAztecGridLines& columns);
	static void ExtendSymbolRect(CAztecSymbolInfo& symbol, const CAztecGridLines& rows, const CAztecGridLines& columns);
	static void TrimGridLines(const CAztecSymbolInfo& symbol, CAztecGridLines& rows, CAztecGridLines& columns);
	static void SampleModules(CAztecSymbolInfo& symbol, const CAztecGridLines& rows, const CAztecGridLines& columns);
};

} // namespace Barcodes_PAVO4

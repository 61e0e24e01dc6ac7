#include "AztecRecResult.h"

namespace Barcodes_PAVO4 {

namespace {

// Half-sizes of the core (bull's-eye and mode message ring) around the centre module.
const int CompactCoreRadius = 5, FullCoreRadius = 7;
const int ReferenceGridPeriod = 16;

} // namespace

void CSquare2DBarcodeRecResult::SetMatrixSize(int n)
{
	Matrix.resize(static_cast<size_t>(n > 0 ? n : 0));
	for (std::vector<int>& row : Matrix) {
		row.insert(row.end(), static_cast<size_t>(n), 0);
	}
	MarkFunctionModules();
}

void CSquareBarcodeAztecRecResult::MarkFunctionModules()
{
	const int n = RowCount();
	const int c = n / 2;
	const int r = IsFull ? FullCoreRadius : CompactCoreRadius;
	auto mark = [&](int i, int j) {
		if (i >= 0 && j >= 0 && i < n && j < static_cast<int>(Matrix[static_cast<size_t>(i)].size())) {
			Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = FunctionModule;
		}
	};
	for (int i = c - r; i <= c + r; i++) {
		for (int j = c - r; j <= c + r; j++) {
			mark(i, j);
		}
	}
	if (!IsFull) {
		return;
	}
	for (int k = 0; c + ReferenceGridPeriod * k < n; k++) {
		for (int sign = 1; sign >= (k == 0 ? 1 : -1); sign -= 2) {
			const int line = c + sign * ReferenceGridPeriod * k;
			for (int i = 0; i < n; i++) {
				mark(line, i);
				mark(i, line);
			}
		}
	}
}

} // namespace Barcodes_PAVO4

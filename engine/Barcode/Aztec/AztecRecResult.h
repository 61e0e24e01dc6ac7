#pragma once
// The sampled module matrix of a square two-dimensional symbol, and its Aztec form, which marks the
// modules that carry no data (the core around the bull's-eye and the reference grid) so that nothing
// samples or reads them.

#include <cstddef>
#include <vector>

namespace Barcodes_PAVO4 {

class CSquare2DBarcodeRecResult {
public:
	CSquare2DBarcodeRecResult() = default;
	virtual ~CSquare2DBarcodeRecResult() = default;
	CSquare2DBarcodeRecResult(const CSquare2DBarcodeRecResult&) = default;
	CSquare2DBarcodeRecResult& operator=(const CSquare2DBarcodeRecResult&) = default;

	// n rows; every row gets n more cells of value 0; then the function modules are marked.
	void SetMatrixSize(int n);
	int RowCount() const { return static_cast<int>(Matrix.size()); }

	// Row i is the module row i from the top, cell j of it the module column j from the left.
	std::vector<std::vector<int>> Matrix;

protected:
	virtual void MarkFunctionModules() {}
};

class CSquareBarcodeAztecRecResult : public CSquare2DBarcodeRecResult {
public:
	// Cells that are never sampled nor read.
	static constexpr int FunctionModule = -32768;

	bool IsFull = false;
	int LayerCount = -1;

	// A cell of 0 or more reads as a dark module.
	bool IsDark(int x, int y) const { return Matrix[static_cast<size_t>(y)][static_cast<size_t>(x)] >= 0; }

protected:
	void MarkFunctionModules() override;
};

} // namespace Barcodes_PAVO4

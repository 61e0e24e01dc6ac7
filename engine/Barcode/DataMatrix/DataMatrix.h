#pragma once
// Data Matrix ECC 200: the table of symbol sizes and the placement of code words in the mapping matrix
// (the data regions side by side, without their finder and clock patterns).

#include <string>
#include <vector>

namespace Barcodes_PAVO4 {

struct TDataMatrixSymbolAttributes {
	int SymbolRows;
	int SymbolColumns;
	int RegionRows;
	int RegionColumns;
	int RegionsAcross;
	int RegionsDown;
	int Blocks; // 0: a size that is recognised but not decodable
	int DataWords;
	int CheckWords;
	int CorrectablePerBlock;
	int CheckWordsPerBlock;

	int MappingRows() const { return RegionRows * RegionsDown; }
	int MappingColumns() const { return RegionColumns * RegionsAcross; }
};

// Rows 0 to 23 the square ECC 200 sizes, 24 to 29 the rectangular ones, 30 to 50 the odd square sizes of
// the older symbols (not decodable).
const int DataMatrixSizeCount = 51;
const TDataMatrixSymbolAttributes& GetDataMatrixSymbolAttributes(int index);
// The row of a symbol size, -1 when none.
int FindDataMatrixSize(int rows, int columns);

class CDataMatrixModulePlacement {
public:
	explicit CDataMatrixModulePlacement(const TDataMatrixSymbolAttributes& attributes);

	const TDataMatrixSymbolAttributes& Attributes() const { return attributes; }
	// Stores a mapping-matrix module (1 dark, 0 light); a position outside is an internal error.
	void SetModule(int row, int column, int value);
	void SetRegionModule(int regionColumn, int regionRow, int rowInRegion, int columnInRegion, int value);
	// Flips the reading to the matrix reflected in its anti-diagonal; square symbols only.
	bool ToggleMirror();
	bool IsMirrored() const { return mirrored; }
	// The data words followed by the check words, in placement order.
	bool ReadCodewords(std::vector<int>& codeWords);
	// The corner shapes the last reading took, bit k - 1 for corner k (for tests).
	int CornersTaken() const { return corners; }

private:
	int GetModuleIndex(int row, int column) const;
	int ReadModule(int row, int column);
	int ReadStandard(int row, int column);
	int ReadCorner(const int (*shape)[2]);

	TDataMatrixSymbolAttributes attributes;
	bool mirrored;
	struct TModule {
		unsigned char Used;
		unsigned char Value;
	};
	std::vector<TModule> modules;
	int corners;
};

// Reads the mapping matrix of a whole sampled symbol (rows x columns flags, entry x + columns * y, finder
// and clock patterns included) into a placement object; null when the size is not a decodable ECC 200 size.
CDataMatrixModulePlacement* CreateDataMatrixPlacement(const std::vector<unsigned char>& dark, int rows, int columns);

} // namespace Barcodes_PAVO4

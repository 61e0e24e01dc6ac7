#include "DataMatrix.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

#define DM_SIZE(rows, columns, regionRows, regionColumns, across, down, blocks, data, check)                           \
	{                                                                                                                  \
		rows, columns, regionRows, regionColumns, across, down, blocks, data, check,                                   \
			(blocks) > 0 ? (check) / (blocks) / 2 : 0, (blocks) > 0 ? (check) / (blocks) : 0                           \
	}
#define DM_OLD(size)                                                                                                   \
	{                                                                                                                  \
		size, size, (size)-2, (size)-2, 1, 1, 0, 0, 0, 0, 0                                                            \
	}

const TDataMatrixSymbolAttributes SymbolSizes[DataMatrixSizeCount] = {
	DM_SIZE(10, 10, 8, 8, 1, 1, 1, 3, 5),
	DM_SIZE(12, 12, 10, 10, 1, 1, 1, 5, 7),
	DM_SIZE(14, 14, 12, 12, 1, 1, 1, 8, 10),
	DM_SIZE(16, 16, 14, 14, 1, 1, 1, 12, 12),
	DM_SIZE(18, 18, 16, 16, 1, 1, 1, 18, 14),
	DM_SIZE(20, 20, 18, 18, 1, 1, 1, 22, 18),
	DM_SIZE(22, 22, 20, 20, 1, 1, 1, 30, 20),
	DM_SIZE(24, 24, 22, 22, 1, 1, 1, 36, 24),
	DM_SIZE(26, 26, 24, 24, 1, 1, 1, 44, 28),
	DM_SIZE(32, 32, 14, 14, 2, 2, 1, 62, 36),
	DM_SIZE(36, 36, 16, 16, 2, 2, 1, 86, 42),
	DM_SIZE(40, 40, 18, 18, 2, 2, 1, 114, 48),
	DM_SIZE(44, 44, 20, 20, 2, 2, 1, 144, 56),
	DM_SIZE(48, 48, 22, 22, 2, 2, 1, 174, 68),
	DM_SIZE(52, 52, 24, 24, 2, 2, 2, 204, 84),
	DM_SIZE(64, 64, 14, 14, 4, 4, 2, 280, 112),
	DM_SIZE(72, 72, 16, 16, 4, 4, 4, 368, 144),
	DM_SIZE(80, 80, 18, 18, 4, 4, 4, 456, 192),
	DM_SIZE(88, 88, 20, 20, 4, 4, 4, 576, 224),
	DM_SIZE(96, 96, 22, 22, 4, 4, 4, 696, 272),
	DM_SIZE(104, 104, 24, 24, 4, 4, 6, 816, 336),
	DM_SIZE(120, 120, 18, 18, 6, 6, 6, 1050, 408),
	DM_SIZE(132, 132, 20, 20, 6, 6, 8, 1304, 496),
	DM_SIZE(144, 144, 22, 22, 6, 6, 10, 1558, 620),
	DM_SIZE(8, 18, 6, 16, 1, 1, 1, 5, 7),
	DM_SIZE(8, 32, 6, 14, 2, 1, 1, 10, 11),
	DM_SIZE(12, 26, 10, 24, 1, 1, 1, 16, 14),
	DM_SIZE(12, 36, 10, 16, 2, 1, 1, 22, 18),
	DM_SIZE(16, 36, 14, 16, 2, 1, 1, 32, 24),
	DM_SIZE(16, 48, 14, 22, 2, 1, 1, 49, 28),
	DM_OLD(9),
	DM_OLD(11),
	DM_OLD(13),
	DM_OLD(15),
	DM_OLD(17),
	DM_OLD(19),
	DM_OLD(21),
	DM_OLD(23),
	DM_OLD(25),
	DM_OLD(27),
	DM_OLD(29),
	DM_OLD(31),
	DM_OLD(33),
	DM_OLD(35),
	DM_OLD(37),
	DM_OLD(39),
	DM_OLD(41),
	DM_OLD(43),
	DM_OLD(45),
	DM_OLD(47),
	DM_OLD(49),
};

#undef DM_SIZE
#undef DM_OLD

} // namespace

const TDataMatrixSymbolAttributes& GetDataMatrixSymbolAttributes(int index)
{
	if (index < 0 || index >= DataMatrixSizeCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Data Matrix size index out of range", index);
	}
	return SymbolSizes[index];
}

int FindDataMatrixSize(int rows, int columns)
{
	for (int i = 0; i < DataMatrixSizeCount; i++) {
		if (SymbolSizes[i].SymbolRows == rows && SymbolSizes[i].SymbolColumns == columns) {
			return i;
		}
	}
	return -1;
}

CDataMatrixModulePlacement::CDataMatrixModulePlacement(const TDataMatrixSymbolAttributes& attributes_)
	: attributes(attributes_), mirrored(false),
	  modules(static_cast<size_t>(attributes_.MappingRows()) * attributes_.MappingColumns(), TModule{0, 0}), corners(0)
{}

void CDataMatrixModulePlacement::SetModule(int row, int column, int value)
{
	const int rows = attributes.MappingRows(), columns = attributes.MappingColumns();
	if (row < 0 || row >= rows || column < 0 || column >= columns) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Data Matrix module outside the mapping matrix", row);
	}
	modules[row * columns + column].Value = static_cast<unsigned char>(value);
}

void CDataMatrixModulePlacement::SetRegionModule(int regionColumn, int regionRow, int rowInRegion, int columnInRegion,
												 int value)
{
	SetModule(regionRow * attributes.RegionRows + rowInRegion, regionColumn * attributes.RegionColumns + columnInRegion,
			  value);
}

bool CDataMatrixModulePlacement::ToggleMirror()
{
	if (attributes.SymbolRows != attributes.SymbolColumns) {
		return false;
	}
	mirrored = !mirrored;
	return true;
}

int CDataMatrixModulePlacement::GetModuleIndex(int row, int column) const
{
	const int rows = attributes.MappingRows(), columns = attributes.MappingColumns();
	if (row < 0 || row >= rows || column < 0 || column >= columns) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Data Matrix module outside the mapping matrix", row);
	}
	return mirrored ? (columns - 1 - column) * rows + (rows - 1 - row) : row * columns + column;
}

int CDataMatrixModulePlacement::ReadModule(int row, int column)
{
	const int rows = attributes.MappingRows(), columns = attributes.MappingColumns();
	// Positions beyond an edge wrap to the opposite edge.
	if (row < 0) {
		row += rows;
		column += 4 - ((rows + 4) % 8);
	}
	if (column < 0) {
		column += columns;
		row += 4 - ((columns + 4) % 8);
	}
	TModule& module = modules[GetModuleIndex(row, column)];
	module.Used = 1;
	return module.Value;
}

int CDataMatrixModulePlacement::ReadStandard(int row, int column)
{
	const int shape[8][2] = {{row - 2, column - 2}, {row - 2, column - 1}, {row - 1, column - 2}, {row - 1, column - 1},
							 {row - 1, column},		{row, column - 2},	   {row, column - 1},	  {row, column}};
	return ReadCorner(shape);
}

int CDataMatrixModulePlacement::ReadCorner(const int (*shape)[2])
{
	int word = 0;
	for (int i = 0; i < 8; i++) {
		word = (word << 1) | ReadModule(shape[i][0], shape[i][1]);
	}
	return word;
}

bool CDataMatrixModulePlacement::ReadCodewords(std::vector<int>& codeWords)
{
	const int rows = attributes.MappingRows(), columns = attributes.MappingColumns();
	const size_t total = static_cast<size_t>(attributes.DataWords + attributes.CheckWords);
	codeWords.clear();
	codeWords.reserve(total);
	for (TModule& module : modules) {
		module.Used = 0;
	}
	corners = 0;
	const int r = rows, c = columns;
	const int corner1[8][2] = {{r - 1, 0}, {r - 1, 1}, {r - 1, 2}, {0, c - 2},
							   {0, c - 1}, {1, c - 1}, {2, c - 1}, {3, c - 1}};
	const int corner2[8][2] = {{r - 3, 0}, {r - 2, 0}, {r - 1, 0}, {0, c - 4},
							   {0, c - 3}, {0, c - 2}, {0, c - 1}, {1, c - 1}};
	const int corner3[8][2] = {{r - 3, 0}, {r - 2, 0}, {r - 1, 0}, {0, c - 2},
							   {0, c - 1}, {1, c - 1}, {2, c - 1}, {3, c - 1}};
	const int corner4[8][2] = {{r - 1, 0}, {r - 1, c - 1}, {0, c - 3}, {0, c - 2},
							   {0, c - 1}, {1, c - 3},	   {1, c - 2}, {1, c - 1}};
	auto used = [&](int row, int column) { return modules[GetModuleIndex(row, column)].Used != 0; };
	int row = 4, column = 0;
	do {
		// At most one corner shape per pass.
		if (row == r && column == 0 && !(corners & 1)) {
			codeWords.push_back(ReadCorner(corner1));
			corners |= 1;
		} else if (row == r - 2 && column == 0 && c % 4 != 0 && !(corners & 2)) {
			codeWords.push_back(ReadCorner(corner2));
			corners |= 2;
		} else if (row == r - 2 && column == 0 && c % 8 == 4 && !(corners & 4)) {
			codeWords.push_back(ReadCorner(corner3));
			corners |= 4;
		} else if (row == r + 4 && column == 2 && c % 8 == 0 && !(corners & 8)) {
			codeWords.push_back(ReadCorner(corner4));
			corners |= 8;
		}
		// Sweep up and to the right.
		do {
			if (row < r && column >= 0 && !used(row, column)) {
				codeWords.push_back(ReadStandard(row, column));
			}
			row -= 2;
			column += 2;
		} while (row >= 0 && column < c);
		row += 1;
		column += 3;
		// Sweep down and to the left.
		do {
			if (row >= 0 && column < c && !used(row, column)) {
				codeWords.push_back(ReadStandard(row, column));
			}
			row += 2;
			column -= 2;
		} while (row < r && column >= 0);
		row += 3;
		column += 1;
	} while (row < r || column < c);
	codeWords.resize(total, 0);
	return true;
}

CDataMatrixModulePlacement* CreateDataMatrixPlacement(const std::vector<unsigned char>& dark, int rows, int columns)
{
	const int index = FindDataMatrixSize(rows, columns);
	if (index < 0 || dark.size() != static_cast<size_t>(rows) * columns) {
		return nullptr;
	}
	const TDataMatrixSymbolAttributes& attributes = GetDataMatrixSymbolAttributes(index);
	if (attributes.Blocks == 0) {
		return nullptr;
	}
	CDataMatrixModulePlacement* placement = new CDataMatrixModulePlacement(attributes);
	// Each region is framed by one module of finder or clock pattern on every side.
	for (int regionRow = 0; regionRow < attributes.RegionsDown; regionRow++) {
		for (int regionColumn = 0; regionColumn < attributes.RegionsAcross; regionColumn++) {
			for (int y = 0; y < attributes.RegionRows; y++) {
				for (int x = 0; x < attributes.RegionColumns; x++) {
					const int symbolRow = regionRow * (attributes.RegionRows + 2) + 1 + y;
					const int symbolColumn = regionColumn * (attributes.RegionColumns + 2) + 1 + x;
					placement->SetRegionModule(regionColumn, regionRow, y, x, dark[symbolColumn + columns * symbolRow]);
				}
			}
		}
	}
	return placement;
}

} // namespace Barcodes_PAVO4

#pragma once
// The measurements and judgements of the texture search that work on plain records: short runs and gaps
// per cell, the grade of a cell, the record of an accepted candidate and the removal of areas that others
// cover.

#include "SimpleConnArea.h"
#include "TextureRecords.h"

#include <ZObj/Array.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// The grid the counts go to: cells row-major, `gridWidth` per row, CellIndex[x] the cell row or column of
// coordinate x.
struct CTextureGrid {
	int CellSize;
	int GridWidth;
	int TinyRunMax;
	const int16_t* CellIndex;
};

// Adds every black run and white gap of at most TinyRunMax pixels that starts and ends (exclusive) in one
// cell to that cell's TinyRuns (pass 0) or TinyRunsClosed (pass 1).
void CountTinyRuns(const CRleRowsView& image, const CTextureGrid& grid, CTextureCellArray& cells, int pass);

// Texture grade of a cell: 0 and 1 dense short-range texture, 2 and 3 speckled, 4 none.
int ClassifyCell(const CTextureCell& cell);

// The record of an accepted candidate of `kind` (0 to 3) with typical speck pixels and size `pixels` and
// `size`, when they are small enough for the kind; false otherwise.
bool MakeTextureArea(const ZObj::CRect& rect, int kind, int pixels, int size, const CTextureSizes& sizes,
					 CTextureArea& area);

// Sorts the records by top, then left, and removes every record that is empty or lies inside an earlier
// one, unless it is of a higher kind and at least a sixteenth of its area.
void RemoveCoveredAreas(CTextureAreaArray& areas);

} // namespace DAEmbed_PAVO4

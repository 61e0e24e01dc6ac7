#pragma once
// Cuts the run-length image of a matrix symbol of known size into module cells whose borders follow the
// black/white edges the image shows (so modules printed with uneven widths are still sampled one by
// one), and counts each cell's black pixels.

#include "RleImage.h"
#include "Segments.h"

#include <ZObj/FastArray.h>

#include <vector>

namespace Barcodes_PAVO4 {

// One module cell: its rectangle (right and bottom exclusive), a one-pixel margin in each direction wider
// than two pixels, and the black pixels counted inside the margins.
class CModuleCell {
public:
	CRect Rect;
	int HorizontalMargin = 0;
	int VerticalMargin = 0;
	int BlackCount = 0;

	void SetRect(const CRect& rect);
	// Counts the segment's pixels inside the cell's inner rectangle; an empty cell or a vertical segment
	// is an internal error.
	void AddSegment(const CHorizontalOrVerticalSegment& segment);
	bool IsBlack() const;
};

class CRLEImageBinarizator {
public:
	explicit CRLEImageBinarizator(const CRLEImageHolder& image);

	// The cells of a grid of columns x rows over the rectangle; false (no cells) when the rectangle is
	// outside the image or empty, the grid empty, or a cell narrower or lower than one pixel.
	bool Binarize(const CRect& rect, int columns, int rows);
	// Entry (n + 1) i + j: the column at which grid line j was found on line i of the rectangle, -1 when
	// undecided.
	static void FindGridEdges(const CRLEImageData& image, const CRect& rect, ZObj::CFastArray<int, 1000>& table, int n);

	int Columns() const { return columns; }
	int Rows() const { return rows; }
	// Cell of a column and row, row by row.
	const CModuleCell& Cell(int column, int row) const { return cells[row * columns + column]; }
	const ZObj::CFastArray<int, 1000>& HorizontalEdges() const { return horizontalEdges; }
	const ZObj::CFastArray<int, 1000>& VerticalEdges() const { return verticalEdges; }

private:
	CRLEImageHolder image;
	CRLEImageHolder transposed;
	std::vector<CModuleCell> cells;
	ZObj::CFastArray<int, 1000> horizontalEdges;
	ZObj::CFastArray<int, 1000> verticalEdges;
	int columns;
	int rows;
};

// Writes cells into a caller's grid of module cells: SetCell adds the offset, swaps x and y when transposed and
// stores at x + y * width; an index beyond the matrix is an internal error.
class CModuleGridWriter {
public:
	CModuleGridWriter(std::vector<CModuleCell>& matrix, const CRect& rect) : matrix(matrix), rect(rect) {}

	void SetCell(int x, int y, const CModuleCell& cell);

	int OffsetX = 0;
	int OffsetY = 0;
	bool Transposed = false;

private:
	std::vector<CModuleCell>& matrix;
	CRect rect;
};

} // namespace Barcodes_PAVO4

#pragma once
// Records shared by the texture search, the speck processors, the shadow expansion of cells and the texture
// cleaning: the square cells of the analysis grid (later grown into candidate rectangles), the texture
// areas the search reports, and the sizes that every texture step derives from the page resolution.

#include "SimpleConnArea.h"

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>
#include <ZObj/Rect.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// floor(resolution * k / 300), exact for every resolution: the texture lengths are given at 300 dpi.
int ScaleTextureLength(int resolution, int k);

// One square of the grid, or a candidate rectangle grown from several (its counters are then the sums of
// its parts'). Right and bottom are exclusive.
class CTextureCell {
public:
	CTextureCell() : SpeckCount(0), TinyRuns(0), TinyRunsClosed(0), Gain2(0), Gain4(0) {}
	explicit CTextureCell(const ZObj::CRect& rect)
		: Rect(rect), SpeckCount(0), TinyRuns(0), TinyRunsClosed(0), Gain2(0), Gain4(0)
	{}
	CTextureCell(const CTextureCell&) = delete;
	CTextureCell& operator=(const CTextureCell&) = delete;

	// A new cell with the rectangle and the five counters; its Specks list is empty.
	CTextureCell* CopyCounters() const;

	ZObj::CRect Rect;
	// Specks counted in the cell.
	int SpeckCount;
	// Short black runs and short white gaps of the analysed page inside the cell.
	int TinyRuns;
	// The same on the page whose gaps up to ClosingReach are closed.
	int TinyRunsClosed;
	// Black pixels that closing gaps of 2 (respectively 4) pixels adds inside the rectangle.
	int Gain2;
	int Gain4;
	// Copies of the first specks counted in the cell, kept until its cell row is finalised.
	CSimpleConnAreaList Specks;
};

// Cells by owning pointer: deleting a cell from the array deletes it with its specks.
class CTextureCellArray {
public:
	CTextureCellArray() {}
	~CTextureCellArray() { DeleteAll(); }
	CTextureCellArray(const CTextureCellArray&) = delete;
	CTextureCellArray& operator=(const CTextureCellArray&) = delete;

	int Size() const { return cells.Size(); }
	bool IsEmpty() const { return cells.Size() == 0; }
	CTextureCell* operator[](int index) const { return cells[index]; }
	CTextureCell* const* GetPtr() const { return cells.GetPtr(); }

	// Takes ownership.
	void Add(CTextureCell* cell);
	void SetBufferSize(int size) { cells.SetBufferSize(size); }
	// Removes the cell at `index` from the array without deleting it; the caller owns it.
	CTextureCell* Detach(int index);
	void DeleteAt(int index, int count = 1);
	void DeleteAll();
	// Moves every cell of `other` to the end of this array.
	void TakeAll(CTextureCellArray& other);
	// The owning pointers themselves, for algorithms that reorder, take and give back cells.
	ZObj::CArray<CTextureCell*>& Pointers() { return cells; }

private:
	ZObj::CArray<CTextureCell*> cells;
};

// A rectangle of the page covered by texture, as the search reports it.
struct CTextureArea {
	ZObj::CRect Rect;
	// 0 and 1: found with the weak short-range closing gain (8- and 4-connected specks); 2 and 3: with the
	// strong one.
	int Kind;
	// Typical pixel count and typical larger side of the small areas inside (end of the main peak of
	// their histograms): the largest areas the cleaning removes.
	int SpeckPixels;
	int SpeckSize;
};

typedef ZObj::CArray<CTextureArea> CTextureAreaArray;

// The sizes of the texture steps at one page resolution, each k at 300 dpi.
struct CTextureSizes {
	explicit CTextureSizes(int resolution);

	// Side of the square cells (72 at 300 dpi).
	int CellSize;
	// Reach of the first closing of white gaps.
	int ClosingReach;
	// A speck has at most this many black pixels and is at most SpeckMaxSize wide and high.
	int SpeckMaxPixels;
	int SpeckMaxSize;
	// Black runs and white gaps at most this long are short.
	int TinyRunMax;
	// Typical object size below which a cleaned area still counts as dotted.
	int PropertyLimit;
};

// CellIndex[x] = x / CellSize for x = 0 .. max(width, height), both ends included. A cell size below 1 (a
// resolution under 5 dpi) is an internal error.
void BuildCellIndex(int cellSize, int width, int height, ZObj::CArray<int16_t>& cellIndex);

} // namespace DAEmbed_PAVO4

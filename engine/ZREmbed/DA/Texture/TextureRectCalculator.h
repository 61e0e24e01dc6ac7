#pragma once
// Tightens the coarse rectangle of a texture area (grown cells plus half a cell of margin) to its texture:
// projection profiles over columns and rows are built either from the very short black runs inside the
// rectangle (areas of kinds 2 and 3) or from the area's specks (kinds 0 and 1), sparse stretches at their
// ends that hold less than an eighth of the mass behind a gap are cut off, and the ends are pulled in to
// the first and last position above a threshold.

#include "SimpleConnArea.h"
#include "TextureRecords.h"

#include <ZREmbed/DA/Core/DAHistogram.h>
#include <ZREmbed/DA/PageObjects/Histogram.h>

#include <ZObj/Rect.h>

namespace DAEmbed_PAVO4 {

class CTextureRectCalculator {
public:
	CTextureRectCalculator(const ZObj::CRect& rect, bool objectMode, int cellSize);

	// The tightened rectangle; right and bottom are the last column and row that passed (inclusive).
	ZObj::CRect CalculateRect();

	CDAHistogram HistX;
	CDAHistogram HistY;
	ZObj::CRect Rect;
	bool ObjectMode;
	int CellSize;

protected:
	// Weights 1, 2, 1 over the stretches before, on and after [from, to), of its length each.
	static void AddFootprint(CDAHistogram& histogram, int from, int to);
};

// [lo, hi] of a prefix-summed profile after cutting sparse ends within `reach` of each end that are set
// apart by at least `gap` empty positions; the range unchanged when its mass is 7 or less.
void TrimRange(const CDAHistogram& histogram, int reach, int gap, bool objectMode, int& lo, int& hi);

// Profiles from the short black runs (at most RunLimit pixels) of the page inside the rectangle.
class CTextureRunRectCalculator : public CTextureRectCalculator {
public:
	CTextureRunRectCalculator(const ZObj::CRect& rect, int cellSize) : CTextureRectCalculator(rect, false, cellSize) {}

	void Fill(const CRleRowsView& page);

	// Runs longer than this are strokes, not texture, at any resolution.
	static const int RunLimit = 3;
};

// Profiles from the specks of the area, fed by a labelling of the rectangle (Run of the area tracker).
class CTextureObjectRectCalculator : public CTextureRectCalculator,
									 public CConnectedObjectsDestructor,
									 public CSmallObjectDeterminant {
public:
	CTextureObjectRectCalculator(const CTextureArea& area, int cellSize);

	void ProcessObjects(CSimpleConnAreaList& areas) override;
};

} // namespace DAEmbed_PAVO4

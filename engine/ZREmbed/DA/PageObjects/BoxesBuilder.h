#pragma once
// Boxes drawn by ruling lines on a block: frames around figures, framed notes, single cells. The lines are
// laid out as a grid, the grid sides covered by a line are walked clockwise to find closed rectangles, and
// the rectangles that stand alone or in small touching groups come out as boxes; larger touching groups
// (tables) come out separately.

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace DAEmbed_PAVO4 {

// One covered segment of a separator line, in line coordinates: across is y for a horizontal line and x
// for a vertical one, along the other coordinate.
struct CBBSeparatorRect {
	int AcrossMin;
	int AcrossMax;
	int AlongMin;
	int AlongMax;
};

// The segments of one line.
using CBBSeparatorRectList = ZObj::CArray<CBBSeparatorRect>;

// One separator line: its extent across its direction and its covered segments.
class CBBSeparatorLine {
public:
	CBBSeparatorLine() : AcrossMin(0), AcrossMax(0) {}
	// A horizontal line takes (top, bottom) as its across range and the segment (top, bottom, left, right);
	// a vertical one (left, right) and the segment (left, right, top, bottom).
	CBBSeparatorLine(const ZObj::CRect& rect, bool horizontal);

	int AcrossMin;
	int AcrossMax;
	CBBSeparatorRectList Segments;
};

// The lines of one direction.
using CBBSeparatorLineList = ZObj::CArray<CBBSeparatorLine>;

// Centres of the merged lines of one axis and which gaps between neighbouring lines one line covers.
struct CBBPosition {
	int Min;
	int Max;
	int Centre() const { return (Min + Max) / 2; }
};

// Flag i tells whether `segments` (sorted by along-minimum) cover the gap between positions i and i + 1.
// Positions that overlap raise an internal error.
void ComputeGapCoverage(const ZObj::CArray<CBBPosition>& positions, const CBBSeparatorRectList& segments,
						ZObj::CArray<bool>& covered);

class CBoxesBuilder {
public:
	// The rectangles of the block's horizontal and vertical lines; the arrays must outlive the builder.
	CBoxesBuilder(const ZObj::CArray<ZObj::CRect>& horizontal, const ZObj::CArray<ZObj::CRect>& vertical);

	// Finds the boxes (standalone rectangles and groups of fewer than four touching ones) and the rectangles
	// of larger touching groups. Both outputs must be empty on entry.
	void Run(ZObj::CArray<ZObj::CRect>& boxes, ZObj::CArray<ZObj::CRect>& groups);

private:
	const ZObj::CArray<ZObj::CRect>& horizontalInput;
	const ZObj::CArray<ZObj::CRect>& verticalInput;
	CBBSeparatorLineList horizontalLines;
	CBBSeparatorLineList verticalLines;

	void BuildLines();
	// Sorts the lines by their across range and joins lines whose ranges overlap.
	static void MergeLines(CBBSeparatorLineList& lines);
	// Sorts each line's segments along the line.
	static void SortSegments(CBBSeparatorLineList& lines);
	void FindBoxes(ZObj::CArray<ZObj::CRect>& boxes, ZObj::CArray<ZObj::CRect>& groups);
};

} // namespace DAEmbed_PAVO4

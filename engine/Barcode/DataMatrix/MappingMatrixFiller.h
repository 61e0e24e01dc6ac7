#pragma once
// Turns the image of one upright Data Matrix symbol (finder edges on the left and at the bottom, clock
// tracks at the top and on the right) into module values: the module borders are found on the clock
// tracks, followed through the whole symbol so that slightly curved or skewed borders are still met, and
// counted to choose the symbol size; then the darkness of every data module is measured between them.

#include "DataMatrix.h"

#include <Barcode/Common/RleImage.h>

#include <memory>
#include <utility>
#include <vector>

namespace Barcodes_PAVO4 {

// One module border followed along the symbol: (position along the border, offset across it) points.
class CBorderLine {
public:
	CBorderLine(int tolerance, int offset);

	// The offset at a position: that of the first confirmed point at or after it, else the last one.
	int OffsetAt(int position) const;
	int FirstOffset() const { return confirmed.front().second; }
	int LastOffset() const { return confirmed.back().second; }
	int MinOffset() const;
	int MaxOffset() const;
	// An edge met at (position, offset). Edges are averaged in groups before they move the border, so a
	// single stray edge cannot pull it away.
	void AddEdgePoint(int position, int offset);
	// Reverses the points and maps every position p to extent - p.
	void Mirror(int extent);
	const std::vector<std::pair<int, int>>& Points() const { return confirmed; }

private:
	int tolerance;
	int pendingSum;
	std::vector<std::pair<int, int>> confirmed;
	std::vector<std::pair<int, int>> pending;
};

typedef std::vector<CBorderLine> CBorderLines;

class CMappingMatrixFiller {
public:
	// Works on a copy of the rectangle of the image.
	CMappingMatrixFiller(const CRLEImageData& image, const CRect& rect);

	// The mapping matrix of the symbol; null when the borders match no decodable symbol size, also with
	// modules a pixel narrower than measured.
	std::unique_ptr<CDataMatrixModulePlacement> CreatePlacement(int moduleSize) const;

	// Border offsets of the first lines of the image, ascending: the edges of the clock track's modules
	// (direction 0: the track read from white on the left; direction 1: from black).
	static std::vector<int> FindInitialBorders(const CRLEImageData& image, int startLine, int moduleSize,
											   int direction);
	// The mean gap between borders near the median gap.
	static double GetTypicalPitch(const std::vector<int>& borders);
	// Splits gaps wider than 1.8 pitches evenly; borders crowded next to such a gap are placed anew.
	static void RegularizeBorders(std::vector<int>& borders, double pitch);
	// Where the clock track's first lines are read from: the first line holding nearly as much of the track as
	// the fullest of the first module's lines, or, for a symbol still turned a little, the band of those
	// lines (at least half as full) in which the most track edges are seen.
	enum TTrackBand { TB_FirstFull, TB_MostEdges };
	static void FindBorderLines(const CRLEImageData& image, CBorderLines& lines, int moduleSize, int direction,
								TTrackBand band = TB_FirstFull);
	// The border an edge at x belongs to, at or around the cursor, which moves right over borders that lie
	// left of x.
	static int FindNearestLine(const CBorderLines& lines, int& cursor, int x);
	// The rows of the size table whose module counts give these border counts.
	static std::vector<int> FindMatchingSizes(int rowBorders, int columnBorders);

private:
	std::unique_ptr<CDataMatrixModulePlacement> CreatePlacementFor(int moduleSize, TTrackBand band) const;
	// Measures the darkness of every data module between the borders into the placement.
	void FillModules(const CBorderLines& rows, const CBorderLines& columns,
					 CDataMatrixModulePlacement& placement) const;
	// Adds the darkness of the modules of one mapping row, between two row borders, to its entries.
	void SampleModuleRow(const CBorderLine& topBorder, const CBorderLine& bottomBorder, const CBorderLines& columns,
						 const std::vector<int>& columnBorder, double* darkness) const;

	CRLEImageHolder image;
	std::vector<const TRunWord*> lineIndex;
};

} // namespace Barcodes_PAVO4

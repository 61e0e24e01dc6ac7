#pragma once
// The grey-cluster binarizer: the page is read top to bottom in bands whose height follows the resolution;
// every band is cut into cells; each cell's statistics (a histogram of flat surroundings, the contrast and
// count of neighbour pairs and an Euler-type count per threshold level) give grey-level clusters labelled
// paper or ink and one threshold level; the cells' levels become a threshold per column. Only three bands
// live at a time. Levels are ink-scale bytes (255 minus grey) divided by 4.

#include "BinarizerOutput.h"
#include "LinearApproximation.h"
#include "ZeltImageToGreyConverter.h"

#include <ZREmbed/EngineBase/ProgressCallback.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

#include <cstdint>

namespace PAVO4 {

const int GrayLevelCount = 64;
const int GrayEdgeEntries = 65;

enum TClusterLabel { CL_None = 0, CL_Paper = 1, CL_Ink = 2 };

struct CCluster {
	int Flags = 0;
	int Start = 0;
	int End = 0;
	int OuterStart = 0;
	int OuterEnd = 0;
	int Mass = 0;
	int Centre = 0;
	int PeakLevel = 0;
	int PeakValue = 0;
	int Label[5] = {0, 0, 0, 0, 0};

	int Width() const { return End - Start; }
};

struct TEdgeInterval {
	int First;
	int Last;
};

// Statistics and decisions of one cell of a band.
struct CGrayCell {
	int GreyHistogram[GrayLevelCount];
	int FlatHistogram[GrayLevelCount];
	// One entry more than the levels: difference arrays need index 65 while they are accumulated.
	int EdgeCount[GrayEdgeEntries + 1];
	int EdgeContrast[GrayEdgeEntries + 1];
	int EulerCount[GrayEdgeEntries + 1];
	// Second counters the odd columns add to while rows are loaded: neighbours of one level then update
	// different memory and need not wait for each other. Added to the ones above by FoldCounters.
	int OddGreyHistogram[GrayLevelCount];
	int OddFlatHistogram[GrayLevelCount];
	int OddEdgeCount[GrayEdgeEntries + 1];
	int OddEdgeContrast[GrayEdgeEntries + 1];
	int OddEulerCount[GrayEdgeEntries + 1];

	int Level;
	int ClusterCount;
	CCluster Clusters[4];
	int IntervalCount;
	TEdgeInterval Intervals[4];

	void Reset();
	void FoldCounters();
	int TotalMass() const;
	bool Exists() const { return Level >= 0 || ClusterCount > 0 || IntervalCount > 0; }
	bool HasEdgeContrast() const;
};

class CGraySource {
public:
	// `rect.left` already a multiple of 8; the rectangle inside the image. 2, 4, 8, 24 and 32 bits.
	CGraySource(const CZeltImage& image, int resolution, const ZObj::CRect& rect);

	// Row `row` of the rectangle as W ink-scale bytes.
	void GetRow(int row, unsigned char* out) const;

	int Width() const { return width; }
	int Height() const { return height; }
	int CellWidth() const { return cellWidth; }
	int BandHeight() const { return bandHeight; }
	int CellArea() const { return cellArea; }
	int CellSide() const { return cellSide; }
	int CellCount() const { return cellCount; }
	int LastCellWidth() const { return lastCellWidth; }

private:
	const CZeltImage& image;
	ZObj::CRect rect;
	int width;
	int height;
	int cellWidth;
	int bandHeight;
	int cellArea;
	int cellSide;
	int cellCount;
	int lastCellWidth;
};

class CGrayBand {
public:
	int FirstRow = 0;
	int RowCount = 0;
	int RowsDone = 0;
	bool Analysed = false;
	bool ClustersFound = false;
	ZObj::CArray<CGrayCell> Cells;
	ZObj::CArray<unsigned char> Thresholds;

	void Init(int cellCount, int width);
	void Reset();
	// Adds the windows and pairs of `count` consecutive rows (`stride` bytes apart); `firstOfBand` also
	// counts the horizontal pairs of the first row, which no earlier batch holds.
	void AccumulateRows(const unsigned char* rows, int stride, int count, bool firstOfBand, const CGraySource& source);
	// The same sums, every pair and quad added where it is met: the reference the faster form is checked with.
	void AccumulateRowsPlain(const unsigned char* rows, int stride, int count, bool firstOfBand,
							 const CGraySource& source);
	// Adds each cell's second counters to its first (FinishStatistics starts with it).
	void FoldCounters();
	void FinishStatistics();

private:
	// Per-pixel weights of the rows in hand (see AccumulateRows).
	ZObj::CArray<short> scratch;
	int scratchWidth = 0;
};

// Smooths a 65-entry edge profile: 1, 2, 1 over entries 1 .. 63, then a 5-entry mean; ends become 0.
void SmoothEdgeProfile(int* values);

// Clusters, edge intervals and initial labels of a cell.
void FindClusters(CGrayCell& cell, const CGraySource& source);
// Index of the neighbour's cluster that matches cluster `index` of `cell`, or -1.
int MatchCluster(const CGrayCell& neighbour, const CGrayCell& cell, int index);

class CGrayAnalyzer {
public:
	CGrayAnalyzer(const CGraySource& source, bool checkPlausibility);

	bool CheckPlausibility = true;
	bool FillUndecided = true;
	bool UseNeighbours = true;
	bool Interpolate = true;

	CGrayBand* Previous;
	CGrayBand* Current;
	CGrayBand* Next;

	// Rotates the slots and loads rows first .. first + count - 1 into the new next band.
	void LoadBand(int first, int count);
	// Levels and threshold row of the current band.
	void AnalyseBand();
	bool WriteCurrentBand(CBinarizerOutput& sink);
	void WritePreviousTail(CBinarizerOutput& sink);

	// One round of label sweeps over the current band, from stage `source` into stage `target`.
	void PropagateLabels(int sourceStage, int targetStage);
	// The level a cell's own statistics give (-1: undecided).
	int ChooseLevel(const CGrayCell& cell) const;

private:
	const CGraySource& source;
	CGrayBand bands[3];
	CPiecewiseLinearFunction eulerWeight;
	CPiecewiseLinearFunction edgeWeight;
	ZObj::CArray<unsigned char> row;
	ZObj::CArray<unsigned char> blended;
	ZObj::CArray<unsigned char> batch;
	ZObj::CArray<uint64_t> rowBits;

	void ensureClusters(CGrayBand& band);
	void deriveLabel4();
	int fallbackLevel(const CGrayCell& cell, bool secondPass) const;
	int neighbourLevel(int index, bool afterDecided) const;
	bool similar(const CGrayCell& cell, const CGrayCell* other) const;
	void buildThresholdRow(CGrayBand& band) const;
	void writeRows(CGrayBand& band, int count, const unsigned char* thresholds, CBinarizerOutput& sink);
};

// Binarizes `rect` of `image` with the grey-cluster binarizer into a full-size image in `output`.
void BinarizeAdaptive(const CZeltImage& image, int resolution, CRleImage& output, const ZObj::CRect& rect,
					  CProgressStage& progress);

} // namespace PAVO4

#pragma once
// The records of a stacked symbol while it is read: rows with their symbol positions, two readings per
// symbol (the whole band of the row and its central part), the candidate code words of each reading per
// cluster, and the decisions taken on them: a symbol's merged candidates, a row's cluster, its row
// indicators and row number, and the symbol's dimensions voted from all rows' indicators.

#include "Pdf417ClusterTables.h"
#include "Pdf417Decoder.h"

#include <Barcode/Linear/BarcodeRecVariants.h>
#include <ZObj/Array.h>
#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>

namespace Barcodes_PAVO4 {

struct CPdf417Rect {
	int Left = 0;
	int Top = 0;
	int Right = 0;
	int Bottom = 0;
};

// The segmentation of one reading into bars and spaces.
struct CPDF417SymbolElements {
	int HighThreshold = -1;
	int LowThreshold = -1;
	ZObj::CFastArray<int, 32> Transitions;
	// Bar first, in sixteenths of a pixel; empty while the reading is not segmented.
	ZObj::CFastArray<int, 32> Widths;
	ZObj::CFastArray<int, 32> RunBounds;
};

// One reading of a symbol: its rectangle, its segmentation, and its candidates per cluster from the
// element widths and from sampling the image.
struct CPDF417SymbolVariantsSet {
	CPdf417Rect Rect;
	CPDF417SymbolElements Elements;
	CBarcodeSymbolVariants WidthVariants[Pdf417ClusterCount];
	CBarcodeSymbolVariants SampledVariants[Pdf417ClusterCount];
};

class CBarcodePDF417Symbol {
public:
	CPDF417SymbolVariantsSet Full;
	CPDF417SymbolVariantsSet Narrow;

	// One of the twelve candidate lists; cluster 0..2.
	CBarcodeSymbolVariants& Variants(int cluster, bool narrow, bool sampled);
	const CBarcodeSymbolVariants& Variants(int cluster, bool narrow, bool sampled) const;
	void SetVariants(const CBarcodeSymbolVariants& variants, int cluster, bool narrow, bool sampled);
	// The symbol's merged candidates for the cluster: width candidates of both readings, combined with
	// the sampled ones when there are any.
	void GetVariants(int cluster, CBarcodeSymbolVariants& out) const;

	// Relocates `count` symbols from `source` to the uninitialised (or already vacated) `destination`,
	// which may overlap it: each symbol is moved into its new place and the old one destroyed, from the
	// last symbol down when the destination lies above the source, else from the first.
	static void MoveSymbols(CBarcodePDF417Symbol* destination, CBarcodePDF417Symbol* source, int count);
};

class CBarcodePDF417Row {
public:
	CBarcodePDF417Row(int top, int bottom, int symbolCount);

	// The cluster with the most best-candidate votes over the row's symbols; ties to the lower index;
	// -1 without votes.
	void DetectCluster();
	// Invalidates an indicator that disagrees with the expected value (-1: not checked).
	void CheckLeftIndicator(int rowsValue, int levelValue, int columnsValue);
	void CheckRightIndicator(int rowsValue, int levelValue, int columnsValue);
	// Both checks; a row with an invalid indicator loses its row number.
	void CheckIndicators(int rowsValue, int levelValue, int columnsValue);
	// The left and right indicators from the end symbols' candidates (the cheapest pair that agrees on the
	// row's group of three), and the row number from them.
	void ReadIndicators();

	int Top;
	int Bottom;
	int InnerTop;
	int InnerBottom;
	ZObj::CArray<CBarcodePDF417Symbol> Symbols;
	int RowNumber;
	int Cluster;
	int LeftIndicator;
	int RightIndicator;

private:
	static bool agrees(int indicator, int expected) { return expected < 0 || indicator % 30 == expected; }
};

// The dimensions of a symbol from its rows' indicators.
class CPdf417Dimensions {
public:
	// The rows, top to bottom (not owned), and the number of column separators found in the image.
	ZObj::CArray<CBarcodePDF417Row*> Rows;
	int SeparatorCount = 0;

	int RowCount = -1;
	int ColumnCount = -1;
	int ErrorCorrectionLevel = -1;
	ZObj::rational AverageRowHeight = ZObj::rational(-1, 1);

	// Reads all indicators, decides the dimensions, checks the rows; true when they agree with the image.
	bool AnalyzeRowIndicators();
	// Every row's indicators from its end symbols, top to bottom.
	void ReadRowIndicators();
	// The values the rows' left (right) indicators carry, by the row's cluster, added to the four lists.
	void CollectLeftIndicatorValues(ZObj::CArray<int>& levels, ZObj::CArray<int>& columns,
									ZObj::CArray<int>& rowTriples, ZObj::CArray<int>& rowRemainders) const;
	void CollectRightIndicatorValues(ZObj::CArray<int>& levels, ZObj::CArray<int>& columns,
									 ZObj::CArray<int>& rowTriples, ZObj::CArray<int>& rowRemainders) const;
	bool CalculateDimensions();
	void CheckRowIndicators();
	bool CalculateAverageRowHeight();
	// The value (0..30) with at least half of the votes, the earliest to reach its count on ties; or -1.
	static int MajorityValue(const ZObj::CArray<int>& values);

private:
	void collectIndicatorValues(bool right, ZObj::CArray<int>& levels, ZObj::CArray<int>& columns,
								ZObj::CArray<int>& rowTriples, ZObj::CArray<int>& rowRemainders) const;
};

// The code-word matrix of the rows for the decoder: per row its data symbols' best candidates for the
// row's cluster; a row without cluster, or a symbol without candidates, gives erasures.
void ReadCodeWordMatrix(const ZObj::CArray<CBarcodePDF417Row*>& rows, int errorCorrectionLevel,
						CPDF417CodeWordMatrix& matrix);

} // namespace Barcodes_PAVO4

#pragma once
// Row separators of a stacked or matrix symbol from line differences alone: inside a row neighbouring
// lines are nearly equal, across a row boundary they differ.

#include "Histogram.h"
#include "RleImage.h"

#include <ZObj/FastArray.h>

namespace Barcodes_PAVO4 {

typedef ZObj::CFastArray<int32, 32> CSeparatorList;

// A row height not given.
inline ZObj::rational UnknownRowHeight()
{
	return ZObj::rational(-1, 1);
}

// Fills the list with the lines at which rows begin, in increasing order. With includeEnds the
// rectangle's top and bottom are part of the list and the end rows may be corrected too. The options
// byte is passed down unread.
void FindRowSeparators(bool options, const CRLEImageData& image, CSeparatorList& separators, const CRect& rect,
					   bool includeEnds, const ZObj::rational& rowHeight);
void addRowSepsByOrHistogram(bool options, CSeparatorList& separators, const CRect& rect, const CHistogram& band,
							 const CHistogram& smoothed, int distance, const ZObj::rational& rowHeight,
							 bool includeEnds);
void SplitSeparatorRegion(CSeparatorList& separators, const CHistogram& band, const ZObj::rational& rowHeight, int half,
						  int from, int to);
int FindNearestPosition(const CSeparatorList& positions, const ZObj::rational& value);
ZObj::rational EstimateRowHeight(const CSeparatorList& separators);
ZObj::rational EstimateRowHeightRobust(const CSeparatorList& separators);
void CorrectRows(CSeparatorList& separators, bool includeEnds, const ZObj::rational& rowHeight);
void MergeThinRows(const ZObj::rational& rowHeight, CSeparatorList& separators, bool includeEnds);

// Number of columns within [left, right) in which the two lines differ.
int CountLineDifference(const TRunWord* a, const TRunWord* b, int left, int right);

} // namespace Barcodes_PAVO4

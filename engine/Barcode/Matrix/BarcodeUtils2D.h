#pragma once
// Small operations on run-length images, rectangles, sorted grid-line arrays and histograms that the
// preparers of the two-dimensional symbologies share.

#include <Barcode/Common/Histogram.h>
#include <Barcode/Common/RleImage.h>
#include <Barcode/Common/RowSeparators.h>

#include <ZObj/Rational.h>

namespace Barcodes_PAVO4 {

typedef CSeparatorList CGridLineList;

namespace Barcode2D {

// Replaces the held image by a copy with white margins of the given sizes (each >= 0).
void AddMargins(CRLEImageHolder& holder, int top, int bottom, int left, int right);
// The slope dy/dx of the horizontal grid lines of the rectangle, from the grid lines found in a left and a
// right band of width `bandWidth`, matched with the shift that fits them best.
ZObj::rational EstimateGridSlope(const CRLEImageData& image, const CRect& rect, int bandWidth,
								 const ZObj::rational& moduleSize, bool flag);
// The cost of matching X[xs..xe] shifted by s against Y[ys..ye]: the distance of each shifted entry to its
// nearest entry of Y, the two end terms counted twice.
int SumOfNearestDistances(const CGridLineList& x, int xs, int xe, const CGridLineList& y, int ys, int ye, int shift);
// histogram[y] := black pixels of line y within columns [c0, c1), for every y of the histogram's range.
void CountBlackInCell(const CRLEImageData& image, int c0, int c1, CHistogram& histogram);
// The position where the profile first rises above the threshold, from the start or from the end, after
// skipping the slope that falls from the edge inwards; -1 when there is none.
int FindProfileEdge(const CHistogram& histogram, bool fromEnd, int threshold);
// The typical black run length, taken as the module size: at least 2.
int GetTypicalRunLength(const CRLEImageData& image);

} // namespace Barcode2D

// left := W - right, right := W - left.
void MirrorRectHorizontally(CRect& rect, int frameWidth);
// Index of the entry nearest to v (ties to the lower index); 0 for an empty array.
int FindNearestLineIndex(int v, const CGridLineList& lines);
// The rectangle spanned by two corners, ordered.
CRect NormalizeRect(int x0, int y0, int x1, int y1);

} // namespace Barcodes_PAVO4

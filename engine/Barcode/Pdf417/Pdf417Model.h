#pragma once
// The model of one stacked symbol inside the prepared, upright image: the column separators found by
// stepping one code-word width at a time across the data rectangle, the rows found between row separator
// lines with their bands adjusted to the bars, the rectangles of both readings of every symbol, and the
// replacement of a range of rows by freshly found rows when the row structure is repaired. The dimensions
// voted from the row indicators come from the base class.

#include "Pdf417Rows.h"

#include <Barcode/Common/Histogram.h>
#include <Barcode/Common/RleImage.h>
#include <Barcode/Common/RowSeparators.h>

namespace Barcodes_PAVO4 {

class CBarcodePDF417 : public CPdf417Dimensions {
public:
	typedef ZObj::CArray<CBarcodePDF417Row*> CRowArray;

	// The four references belong to the image preparer, which outlives the model: the upright symbol
	// image, the whole symbol's rectangle, the rows' rectangle between the start and the stop pattern,
	// and the width in pixels of one code word.
	CBarcodePDF417(const CRLEImageHolder& image, const CRect& imageRect, const CRect& dataRect,
				   const ZObj::rational& codewordWidth);
	virtual ~CBarcodePDF417();
	// The model owns its rows.
	CBarcodePDF417(const CBarcodePDF417&) = delete;
	CBarcodePDF417& operator=(const CBarcodePDF417&) = delete;

	// The column separators, then the rows of the whole data rectangle.
	bool FindGeometry();
	// True when more than three separators (two indicator columns and a data column) are found.
	bool FindSeparators();
	// The start of the first bar of the code word whose left edge lies in the window [from, to].
	int FindSeparator(int from, int to);
	// Removes the separators of too narrow columns and splits too wide ones.
	void CorrectSeparators();
	// Finds the rows between rows `begin` and `end` (-1: open), puts them in place of the rows from begin
	// to end and returns their number; -1 when the whole rectangle holds fewer than three row lines.
	int FindRows(int begin, int end);
	CRect GetRowsSearchRect(int begin, int end) const;
	// One new row per pair of consecutive lines; the rows held in `out` are deleted first.
	void BuildRows(const CSeparatorList& lines, CRowArray& out) const;
	// Moves each row's inner bounds onto where its bars begin and end.
	void AdjustRowBands(CRowArray& rows);
	int AdjustRowBoundary(int a, int b, int c, bool isTop);
	// Vertical run edges inside [a, c] over the columns of the symbol rectangle.
	void CountRunEdges(int a, int c, CHistogram& ends, CHistogram& starts);
	static int FindNearestPeak(const CHistogram& histogram, int position, int back, int forward);
	// The rectangles of both readings of every symbol of the rows.
	void PlaceSymbols(CRowArray& rows) const;
	// Moves the rectangle's left and right edges onto the starts of the bars within 1.5 modules of them.
	void SnapReadingEdges(int width, int modules, CPdf417Rect& rect) const;
	// Deletes rows begin..end (-1: from the first, to the last) and takes over `rows` in their place.
	void ReplaceRows(int begin, int end, CRowArray& rows);
	// Weights the histogram down linearly towards both ends, by a/b at the very ends.
	static void TaperHistogram(CHistogram& histogram, int a, int b);

	const CRLEImageHolder& Image;
	const CRect& ImageRect;
	const CRect& DataRect;
	const ZObj::rational& CodewordWidth;
	CSeparatorList Separators;

private:
	// The image with lines and columns exchanged, made on first use: column profiles and vertical runs.
	const CRLEImageData& transposed();
	static void deleteRows(CRowArray& rows, int first, int count);

	CRLEImageHolder transposedImage;
};

} // namespace Barcodes_PAVO4

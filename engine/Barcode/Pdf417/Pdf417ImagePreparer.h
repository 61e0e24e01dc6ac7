#pragma once
// Turns the run-length image of a stacked-symbol candidate into an upright, straightened image whose rows
// run horizontally with the start pattern at the left, and measures the start and stop patterns and the
// width of a code word there. The symbol is searched in the image and in its quarter turn, read forwards
// and mirrored, in the image and in its negative; the bars' slant and the rows' skew are sheared away.

#include <Barcode/Common/BarcodeImagePreparer.h>
#include <Barcode/Common/Histogram.h>

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>

namespace Barcodes_PAVO4 {

// A pattern pair is accepted up to this total penalty.
const int Pdf417MaxPatternPenalty = 150;

class CPDF417ImagePreparer : public CBarcodeImagePreparer {
public:
	typedef ZObj::CArray<int32> CElementList;

	// The bars' area of an image, its aligned column profile and the line shifts: the same at every
	// threshold of one pattern search.
	struct CPatternArea {
		CHistogram Profile;
		ZObj::CArray<int32> Shifts;
		CRect Rect;

		CPatternArea(int width) : Profile(0, width), Rect(0, 0, 0, 0) {}
	};

	CPDF417ImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution, int rectGap);

	// After a successful preparation: the area between the start and the stop pattern, and the width in
	// pixels of one 17-module code word.
	const CRect& GetDataRect() const { return DataRect; }
	const ZObj::rational& GetCodewordWidth() const { return CodewordWidth; }

	// One orientation's work; the holder is replaced only on success.
	bool StraightenSymbol(CRLEImageHolder& image, bool& inverted, bool& mirrored);
	bool CorrectByPatterns(CRLEImageHolder& image, bool& inverted, bool& mirrored);
	bool CorrectByRows(CRLEImageHolder& image);

	// Pattern search (a penalty of INT_MAX means nothing was found).
	bool FindPatternsWithInversion(CRLEImageHolder& image, bool& inverted, bool& mirrored, CRect& start, CRect& stop);
	bool FindPatternsBothDirections(const CRLEImageHolder& image, bool& mirrored, CRect& start, CRect& stop);
	int FindStartStopPatterns(const CRLEImageHolder& image, CRect& start, CRect& stop, ZObj::rational& codewordWidth);
	static bool CollectThresholds(const CRLEImageHolder& image, ZObj::CFastArray<int32, 4>& thresholds);
	void FindPatternArea(const CRLEImageHolder& image, CPatternArea& area) const;
	static void FindPatternsAtThreshold(const CRLEImageHolder& image, const CPatternArea& area, int threshold,
										CRect& start, int& startPenalty, CRect& stop, int& stopPenalty, bool& stopHead);
	static int MatchStartPattern(const CElementList& measured, const CElementList& centres, const CElementList& widths,
								 const ZObj::rational& scale, CRect& rect);
	static int MatchStopPattern(const CElementList& measured, const CElementList& centres, const CElementList& widths,
								const ZObj::rational& scale, CRect& rect, bool& stopHead);
	static ZObj::rational InterpolateCodewordWidth(const CRect& start, int startPenalty, const CRect& stop,
												   int stopPenalty, bool stopHead);

	// Slant and skew measurements (0/1 means no correction).
	static ZObj::rational SlantFromPatterns(const CRLEImageHolder& image, const CRect& start, const CRect& stop);
	static ZObj::rational RowSlopeFromPatterns(const CRLEImageHolder& image, const CRect& start, const CRect& stop);
	// The widest bar inside a pattern rectangle with its vertical extent (bottom = its last line); all zero
	// when there is none.
	static CRect FindBigBlackBar(const CRLEImageHolder& image, const CRect& rect);
	// Shrinks the rectangle to the lines with at least `limit` black pixels inside it (-1: half its width).
	static void TrimRectToCoveredRows(const CRLEImageHolder& image, CRect& rect, int limit);

protected:
	int GetMinSymbolSize() const override { return 7; }
	int GetMaxImageArea() const override { return 1311750; }
	bool FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted) override;
	bool FindSymbolRect(CRLEImageHolder& image, int orientation, CRect& rect) override;
	ZObj::CUnicodeString GetClassName() const override { return L"CPDF417ImagePreparer"; }

private:
	CRect DataRect;
	ZObj::rational CodewordWidth;
};

} // namespace Barcodes_PAVO4

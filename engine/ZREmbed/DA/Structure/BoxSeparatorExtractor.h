#pragma once
// Ruling lines on the page run-length image: the solid black lines that frame boxes, tables and page
// areas. The record holds the parameters and the operations of line finding (a row scan that labels line
// candidates, short pieces and long bars; shape filters; joins of broken lines; removal of bars crossed
// by lines); the extraction pass runs them in a fixed order. Every operation works on horizontal lines;
// vertical lines are found on transposed input.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Segmentation/SeparatorBuilder.h>

#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

class CBoxSeparatorExtractor {
public:
	// Defaults at resolution r (lengths r x n / d rounded down).
	explicit CBoxSeparatorExtractor(int r);
	CBoxSeparatorExtractor(const CBoxSeparatorExtractor&) = delete;
	CBoxSeparatorExtractor& operator=(const CBoxSeparatorExtractor&) = delete;

	int GapClose;
	int MinRun;
	int MinLineRun;
	int LineGapClose;
	int MinPieceRun;
	int PieceLength;
	int MinLength;
	int MinLength2;
	int MinAspect;
	int Limit9;
	int Limit30;
	int MinShortLength;
	int MinJoinedLength;
	ZObj::rational QuarterRatio;
	ZObj::rational RunRatio;
	CSeparatorBuilderParams JoinParams;
	CSeparatorBuilderParams PieceJoinParams;
	int MaxThickness;
	int ThicknessScale;
	int LengthSquareScale;
	CHugeRLEImage Image;
	int Resolution;
	int CallerWords[2];
	CImageObject* GivenSeparators;
	CImageObject* GivenSeparators2;
	// Areas whose columns the scan ignores, sorted by position.
	CImageObject Masks;

	// The extraction pass: lines to lineTarget, long candidates not elongated enough to rejectTarget (or
	// destroyed when null), solid bars to barTarget (not collected when null). Each target ends sorted by
	// position. Null given-separator containers are an internal error.
	void ExtractLines(CImageObject* givenSeparators, CImageObject* givenSeparators2, const CImageObject* maskSource,
					  CImageObject* lineTarget, CImageObject* rejectTarget, CImageObject* barTarget);

	void ScanLines(CImageObject* lineTarget, CImageObject* pieceTarget, CImageObject* longTarget);
	// The run counts of a candidate fit a straight solid line.
	bool IsLineLike(const CImageObject* c, bool wide) const;
	void FilterLongLines(CImageObject* container, CImageObject* rejectTarget);
	void FilterShortLines(CImageObject* container);
	void JoinLinePieces(CImageObject* container);
	void JoinPiecesLoosely(CImageObject* container);
	void FilterPieces(CImageObject* container);
	void RemoveCrossedBars(CImageObject* bars, CImageObject* lines);
	// Too thick, too short for its thickness or too sparse to be a line.
	bool IsSparsePiece(const CImageObject* k) const;
	// IsSparsePiece, and a long line needs ten times as many vertical runs as horizontal ones.
	bool IsSparseLine(const CImageObject* k) const;

private:
	// 0: keeps the piece; otherwise the decisive rule's verdict (1 sparse, 2 dense long).
	int sparseRule(const CImageObject* k) const;
	bool isLongLineReject(const CImageObject* c) const;
	void removeDuplicates(CImageObject* lines) const;
};

struct CBoxSideParams {
	CBoxSideParams();
	int MinSideLength;
	int MaxSideGap;
	int SideTolerance;
};

// Extra candidates become separators when both their ends meet a perpendicular line, as the sides of a box
// do. Null containers are an internal error.
void ConfirmBoxSides(const CBoxSideParams& params, CImageObject* horizontalCandidates, CImageObject* verticalCandidates,
					 CImageObject* horizontalSeparators, CImageObject* verticalSeparators);

} // namespace DAEmbed_PAVO4

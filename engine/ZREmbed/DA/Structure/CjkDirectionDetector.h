#pragma once
// Decides in which direction the text of one block of a CJK page runs. The
// block's letters are grown into lines both ways with the general line builder;
// each set of lines is scored by how well the letters line up along them, and
// when the scores do not decide, the gaps between letters inside the lines are
// compared with the letter size. Answers horizontal, vertical or undecided.

#include "CJKLineImageObject.h"

#include <ZObj/Array.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

class CRXYCBlock;

enum TCjkTextDirection { CTD_Horizontal = 0, CTD_Vertical = 1, CTD_Undecided = 2 };

class CCjkDirectionDetector {
public:
	// Builds both line sets from the block's Words and VertWords; the block's
	// containers are not changed.
	CCjkDirectionDetector(CRXYCBlock* block, int resolution);
	CCjkDirectionDetector(const CCjkDirectionDetector&) = delete;
	CCjkDirectionDetector& operator=(const CCjkDirectionDetector&) = delete;

	// Leaves each line's score in the line.
	TCjkTextDirection Decide();

	// Mean of the line scores weighted by line area, in [0, 1]; 0 without lines.
	ZObj::rational ScoreLines(CImageObject& lines);
	// Median length of the uncovered runs between the letters along the lines; -1
	// with fewer than 3.
	int MedianLetterGap(const CImageObject& lines) const;
	// Heights (horizontal) or widths of the text letters of a well-scored line.
	void CollectLetterSizes(ZObj::CArray<int>& sizes, const CCJKLineImageObject* line, bool horizontal) const;

	CImageObject& HorizontalLines() { return horizontalLines; }
	CImageObject& VerticalLines() { return verticalLines; }

private:
	CRXYCBlock* block;
	int resolution;
	CImageObject horizontalLines;
	CImageObject verticalLines;

	ZObj::rational scoreLine(const CCJKLineImageObject* line, const CImageObject& lines) const;
};

} // namespace DAEmbed_PAVO4

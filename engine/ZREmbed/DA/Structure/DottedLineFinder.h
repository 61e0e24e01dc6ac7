#pragma once
// Dotted and dashed rules. Such a rule is not one connected component, so the
// separator search sees only small letter-like blobs. The finder takes small,
// solid, simple components out of the letter container, finds columns in which
// many of them line up at a regular spacing and turns each such column into one
// separator whose children are the dots. Rows are found by the same search on
// transposed geometry.

#include <ZREmbed/DA/Core/DAHistogram.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

struct CDottedLineFinderParams {
	// Lengths at the current resolution; TextHeight is left for the caller.
	CDottedLineFinderParams();

	ZObj::rational MinDensitySmall;
	int MinChainLength;
	int MaxDotWidth;
	ZObj::rational MinShapeSmall;
	ZObj::rational MaxShapeSmall;
	int MaxTextHeight;
	int FlatHeight;
	ZObj::rational MinDensity;
	ZObj::rational MinShape;
	ZObj::rational MaxShape;
	// Typical text height of the page, at most MaxTextHeight.
	int TextHeight;
	ZObj::rational MaxSpread;
	ZObj::rational MaxTextOverlap;
	int MinHeightClassGap;
};

class CDottedLineFinder {
public:
	// `letters`: the extractor's letter container (not owned); the histogram
	// spans [0, max(width, height)] of the page rectangle.
	CDottedLineFinder(CImageObject* letters, const CRect& page, CDottedLineFinderParams* params);
	CDottedLineFinder(const CDottedLineFinder&) = delete;
	CDottedLineFinder& operator=(const CDottedLineFinder&) = delete;

	// The whole search: lines go to `separators`, copies of their dots to
	// `swallowedLetters`, every other candidate back to the letters. Both targets
	// stay sorted by position.
	void Run(CImageObject* separators, CImageObject* swallowedLetters);

	// A small solid blob with at most one hole and about one run per row and per
	// column.
	bool IsDotCandidate(const CImageObject* blob) const;
	// Exchanges the axes of the object and of its whole subtree.
	static void Transpose(CImageObject* object);

	// Chains of regularly spaced dots whose dot complexity varies little.
	bool IsRegularChain(const CImageObject* chain) const;

	// Work containers, exposed for the tests of the single steps.
	CImageObject& Candidates() { return candidates; }
	CImageObject& Lines() { return lines; }

	void FindDenseRanges();
	void BuildLines();
	void CheckDashedBands();
	void ValidateLines();

private:
	struct TRange {
		int Start;
		int End;
	};
	struct TBand;
	typedef ZObj::CFastArray<CImageObject*, 32> CLineList;

	CDottedLineFinderParams* params;
	bool transposed;
	CImageObject* letters;
	CImageObject lines;
	CImageObject candidates;
	CDAHistogram histogram;
	ZObj::CFastArray<TRange, 10> ranges;

	void SplitAtGaps(CImageObject& work);
	void SplitByHeight(CImageObject& work);
	// The heights at which the classes after the first start, from the height histogram: classes are
	// separated by empty runs longer than MinHeightClassGap.
	void FindHeightClasses(ZObj::CFastArray<int, 8>& bounds) const;
	int FilterGroup(CImageObject* group);
	int MedianGap(const CImageObject* group);
	void KeepRegularlySpaced(CImageObject* group, int lo, int hi);
	void MakeLines(CImageObject* group, int gap);
	int median(const CImageObject* group, bool widths);
	void MeasureBand(TBand& band) const;
	// Adds the lines of the band whose dashes are clearly shorter and gaps longer
	// than the band's.
	void MarkOddLines(const TBand& band, CLineList& removed) const;
	// Gives a line's dots back to the candidates and deletes it.
	void dissolveLine(CImageObject* line);
	void returnToCandidates(CImageObject* child);
};

// The lower median of a histogram holding `count` values: the smallest v whose
// count of values at or below it exceeds count / 2.
int HistogramMedian(const CDAHistogram& histogram, int count);
// The first run of non-empty positions from the top (with the empty position
// below it) that holds at least `share` of all counts with a variance of at
// most maxVariance; false when there is none.
bool FindTopCluster(const CDAHistogram& histogram, const ZObj::rational& share, int maxVariance, int& lo, int& hi);
// The same walking up from the smallest value, each run ending at the empty
// position above it.
bool FindBottomCluster(const CDAHistogram& histogram, const ZObj::rational& share, int maxVariance, int& lo, int& hi);

} // namespace DAEmbed_PAVO4

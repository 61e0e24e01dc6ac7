#pragma once
// Paragraphs from the words and lines of a block. Each seed (word, line or paragraph, in position order)
// collects the fragments of its own line and of the line above; when the two lines belong together they
// become one paragraph, or the lower line joins the paragraph above. A paragraph so grows one line at a
// time until a line no longer matches. The match is judged against six tolerance ranges that start from
// the parameters and narrow while candidates are examined, so that each paragraph settles on the line
// height and spacing of its own first lines.

#include <ZREmbed/DA/Core/ImageObject.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// Rationals start at 0/1 and lengths at 0; the caller fills them in.
struct CParagraphBuilderParams {
	CParagraphBuilderParams();

	// Relative difference of two line heights.
	ZObj::rational LineHeightRatio;
	// Relative difference of two line spacings; spacing margin of the line-pair trimming.
	ZObj::rational SpacingRatio;
	// Overlap and spacing difference relative to the line height.
	ZObj::rational OverlapRatio;
	// Line pitch relative to the line height.
	ZObj::rational PitchRatio;
	// Horizontal margin of the separator test.
	int32_t SeparatorMargin;
	// Callers derive the wide-gap floor from it.
	int32_t BaseWideGapFloor;
	// Separator margin relative to the line height.
	ZObj::rational SeparatorRatio;
	// Callers derive the wide-gap ratio from it.
	ZObj::rational BaseWideGapRatio;
	// Smallest and largest distance between two line middles.
	int32_t MinimumPitch;
	int32_t MaximumPitch;
	// Distance from the container's sides that marks a column gutter, and the container width from which
	// gutters count.
	int32_t GutterMargin;
	int32_t WideContainer;
	// Horizontal gap allowance: floor and ratio to the line height; the wider second allowance likewise.
	int32_t GapFloor;
	ZObj::rational GapRatio;
	int32_t WideGapFloor;
	ZObj::rational WideGapRatio;
};

// A tolerance band: values up to Lo pass, from Hi on fail, in between the band learns (Mid = (Lo + Hi) / 2).
template <class T> struct TLearnedRange {
	T Lo;
	T Hi;
	T Mid;
};

class CParagraphBuilder {
public:
	typedef ZObj::CFastArray<CImageObject*, 32> CLineSet;

	// Both containers are required (internal error otherwise); the source's children are sorted by position.
	CParagraphBuilder(CImageObject* source, CImageObject* separators, const CParagraphBuilderParams* params);

	// Builds every paragraph of the source container in place.
	void Build();

	// The line searches and tests.
	void CollectLinePair(CLineSet& upper, CLineSet& lower, CImageObject* seed);
	bool AcceptLinePair(CLineSet& upper, CLineSet& lower);
	bool ContinuesParagraph(const CImageObject& paragraph, const CImageObject& object);
	void AddSameLineNeighbours(CLineSet& set, CImageObject* x);
	void AddLinesAbove(CLineSet& set, CImageObject* x);
	void AddLinesBelow(CLineSet& set, CImageObject* x);
	void UpdateWordGap(const CLineSet& lower, const CLineSet& upper);
	void UpdateLineGap(const CLineSet& upper, const CLineSet& lower);
	void TrimLinePair(CLineSet& upper, CLineSet& lower);
	bool CanJoin(const CImageObject& x, const CImageObject& n);
	int32_t PairLineHeight(const CImageObject& x, const CImageObject& n) const;
	bool IsHorizontallyNear(const CImageObject& p, const CImageObject& q, int32_t gap) const;
	bool NoSeparatorBetween(const CImageObject& x, const CImageObject& y, bool strict) const;
	bool IsNextLine(const CImageObject& upper, const CImageObject& lower);
	bool SpacingMatches(int32_t spacing, int32_t lineHeight, int32_t pitch);
	bool CheckLinePieces(const CLineSet& x, const CLineSet& y, bool loose);
	bool CheckNextLineSpacing(const CLineSet& upper, const CLineSet& lower);

	// The learned measures of the pair being collected.
	int32_t WordGap() const { return wordGap; }
	int32_t LineGap() const { return lineGap; }

private:
	struct TRanges {
		TLearnedRange<ZObj::rational> LineHeight;
		TLearnedRange<int32_t> MinimumPitch;
		TLearnedRange<int32_t> MaximumPitch;
		TLearnedRange<ZObj::rational> PitchRatio;
		TLearnedRange<ZObj::rational> Overlap;
		TLearnedRange<ZObj::rational> Spacing;
	};

	CImageObject* source;
	CImageObject* separators;
	const CParagraphBuilderParams* params;
	TRanges initial;
	TRanges working;
	// While set, the ranges are only consulted; while clear they learn.
	bool fixed;
	int32_t wordGap;
	int32_t lineGap;
	int32_t largestSeedHeight;

	template <class T> bool passesSmaller(TLearnedRange<T>& range, const T& value) const;
	bool passesLarger(TLearnedRange<int32_t>& range, int32_t value) const;
	CImageObject* CreateParagraph(CLineSet& upper, CLineSet& lower);
	void addLines(CLineSet& set, CImageObject* x, bool below);
};

} // namespace DAEmbed_PAVO4

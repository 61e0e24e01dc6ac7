#pragma once
// Text lines from the words of one container. The first word of a group absorbs its neighbours (the line is
// not a new object) and becomes a line once it has grown long and thin. A pair joins when the two are close
// along the text and aligned across it, when a dotted leader runs between them, or when the candidate is a
// small mark (dot, comma, quote, dash) beside the word. A vertical rule or a white-space column between two
// words keeps them apart.

#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Structure/Build.h>

#include <ZObj/Rational.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// Thresholds of the line builder at the current analysis resolution. Callers adapt WordGap and GapRatio
// before building; MinGap and BaseRatio keep the defaults they adapt from.
struct CLineBuilderParams {
	explicit CLineBuilderParams(uint8_t lineMode);

	// 1/12 inch: the base of WordGap.
	int32_t MinGap;
	// 1/2 inch: no join across an along gap of this size or more.
	int32_t MaxGap;
	// The base of GapRatio.
	ZObj::rational BaseRatio;
	// Gap ratio for thick lines.
	ZObj::rational ThickLineRatio;
	// Across alignment ratios: the loose one, and the tight one for like strokes.
	ZObj::rational LooseAlignment;
	ZObj::rational TightAlignment;
	// Kept for other users of the record; the line builder does not read them.
	ZObj::rational FurtherRatio1;
	int32_t FurtherLength;
	ZObj::rational FurtherRatio2;
	ZObj::rational FurtherRatio3;
	ZObj::rational FurtherRatio4;
	// Across overlap of a mark with its word.
	ZObj::rational OverlapRatio;
	// 0 switches the mark rules off.
	int32_t UseMarkRules;
	// 1/6 inch: thickness from which ThickLineRatio applies.
	int32_t ThickLineHeight;
	// Gap factor of the mark rules.
	ZObj::rational MarkGapFactor;
	// Length / thickness a seed needs.
	ZObj::rational SeedElongation;
	// Base gap allowance and the gap ratio of the joins.
	int32_t WordGap;
	ZObj::rational GapRatio;
	uint8_t LineMode;
};

class CLineBuilder : public CAbstractLineBuilder {
public:
	// `separators` and `whiteSeparators` are containers of the page's separators in position order (either
	// may be empty); `horizontal` builds horizontal lines (false: vertical ones). Nothing is owned.
	CLineBuilder(CImageObject* source, CImageObject* separators, CImageObject* whiteSeparators,
				 const CLineBuilderParams* params, bool horizontal);

	// Sorts the children along the text direction, then runs the common walk: afterwards the source's
	// children are the lines and the words that joined nothing.
	void Build() override;

	bool IsSeed(CImageObject* child) override;
	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
	bool IsNextInRange(CImageObject* current, CImageObject* next) override;
	bool IsPreviousInRange(CImageObject* current, CImageObject* previous) override;

	bool SimilarStrokes(const CImageObject& a, const CImageObject& b) const;
	int32_t AdjustGap(const CImageObject& a, const CImageObject& b, int32_t base) const;
	bool AlignedAcross(const CImageObject& c, const CImageObject& x, const ZObj::rational& ratio) const;
	bool JoinWords(const CImageObject& c, const CImageObject& x) const;
	bool LeaderJoin(const CImageObject& c, const CImageObject& x) const;
	bool NoVerticalBarrier(const CImageObject& c, const CImageObject& x) const;
	bool NoWhiteBarrier(const CImageObject& c, const CImageObject& x) const;
	bool AttachMark(const CImageObject& c, const CImageObject& x) const;
	bool MarkRules(const CImageObject& c, const CImageObject& x) const;
	bool MarkRulesWithDots(const CImageObject& c, const CImageObject& x) const;
	bool RoundMarkRule(const CImageObject& c, const CImageObject& x) const;
	bool SideMarkRule(const CImageObject& c, const CImageObject& x) const;
	bool DashRule(const CImageObject& c, const CImageObject& x) const;
	bool DotRule(const CImageObject& c, const CImageObject& x) const;

private:
	const CLineBuilderParams* params;
	CImageObject* separators;
	CImageObject* whiteSeparators;
	bool horizontal;
	ZObj::rational overlapRatio;

	// An object seen in the builder's orientation.
	struct TOriented;
	TOriented orient(const CImageObject& object) const;
	// What the mark rules read of a word and a mark.
	struct TMark;
	TMark markOf(const CImageObject& c, const CImageObject& x) const;
	// Thickness that the gap ratio multiplies.
	int32_t referenceThickness(const CImageObject& c, const CImageObject& x) const;
};

} // namespace DAEmbed_PAVO4

#pragma once
// Joins small text blocks of a band of the page to a larger text block beside them when their lines run on
// at the same heights: a narrow block of words that continues the lines of its neighbour, or a block that
// overlaps another. The merge goes through the neighbour graph's links.

#include <ZREmbed/DA/Core/DocumentObject.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

typedef ZObj::CFastArray<CImageObject*, 32> CImageObjectSet;

// Appends the line-like objects of a block in position order: the block itself for a word block, the
// word, line or paragraph children of a paragraph, the lines of every child of a container.
void CollectLines(CImageObjectSet& set, CDocumentObject* block);
// True when no other word, paragraph or picture of the target's container stands between the candidate
// and the target.
bool IsNothingBetween(const CDocumentObject& candidate, const CDocumentObject& target);

// Lengths in pixels at the current analysis resolution.
struct CNeighbourBlockMergerParams {
	CNeighbourBlockMergerParams();

	int32_t MaxCandidateWidth;
	int32_t MinTargetWidth;
	int32_t MinTargetHeight;
	int32_t GapAllowanceCap;
	// A candidate times this is narrower than the target.
	ZObj::rational WidthRatio;
	// Line heights may differ by this part of the larger; line pitches are compared with this part of the
	// larger.
	ZObj::rational LineHeightRatio;
	ZObj::rational LinePitchRatio;
};

class CNeighbourBlockMerger {
public:
	// `pageRect` is the content area of the page.
	CNeighbourBlockMerger(const CRect& pageRect, const CNeighbourBlockMergerParams* params);

	// Merges within the children of one container (a band of a column).
	void Run(CDocumentObject* container);
	// Merges the target's neighbours that lie in the given direction (seen from them); true when any was
	// merged.
	bool MergeNeighbours(CDocumentObject* target, int direction);

	bool SharesNeighbour(CDocumentObject* block, CDocumentObject* target, int direction) const;
	bool AreLinesAligned(CDocumentObject* candidate, CDocumentObject* target) const;
	bool CanJoinBlocks(CDocumentObject* candidate, CDocumentObject* target) const;
	bool AreCompatible(const CDocumentObject& candidate, const CDocumentObject& target) const;

private:
	CRect pageRect;
	const CNeighbourBlockMergerParams* params;
	CDocumentObject* current;
};

} // namespace DAEmbed_PAVO4

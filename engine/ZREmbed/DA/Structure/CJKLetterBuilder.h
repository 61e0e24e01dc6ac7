#pragma once
// Joins the pieces of one CJK character (strokes stacked above each other or
// standing side by side) into one letter before words and lines are built.
// Pieces are marked as letter candidates first; a candidate joins the current
// letter when the product of fuzzy memberships of gap, overlap and shape, in
// exact fractions, exceeds one half.

#include "Build.h"

#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

class CCJKLetterBuilder : public CAbstractLineBuilder {
public:
	// `source`: the letter container (null: internal error). The caller sorts it
	// by position afterwards.
	CCJKLetterBuilder(int resolution, CImageObject* source);

	bool IsSeed(CImageObject* child) override;
	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
	bool IsNextInRange(CImageObject* current, CImageObject* next) override;
	bool IsPreviousInRange(CImageObject* current, CImageObject* previous) override;
	// Marks the candidates, runs the walk and clears the working marks.
	void Build() override;

	void MarkLetterCandidates();
	bool IsSameLetter(const CImageObject* a, const CImageObject* b, bool mark) const;
	// Pieces side by side are judged like pieces above each other, on transposed
	// copies.
	bool IsSameLetterSideBySide(const CImageObject* a, const CImageObject* b, bool mark) const;
	ZObj::rational GapMembership(const CImageObject* a, const CImageObject* b, bool mark) const;
	ZObj::rational OverlapMembership(const CImageObject* a, const CImageObject* b, bool mark) const;
	ZObj::rational ShapeMembership(const CImageObject* a, const CImageObject* b, bool mark) const;

private:
	int minLetterSize;
	int letterReach;
	int resolution;
};

} // namespace DAEmbed_PAVO4

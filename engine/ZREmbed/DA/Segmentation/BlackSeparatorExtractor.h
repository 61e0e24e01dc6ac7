#pragma once
// The black-separator extraction of a page: rules found on the working page image and its transposed copy,
// marked with their kind bits, and taken out of the page image.

#include "BlackSeparators.h"

#include <ZREmbed/DA/Core/HugeRLEImageCreator.h>

namespace DAEmbed_PAVO4 {

// Finds the solid rules of the working page image, horizontal ones on the image and vertical ones on its
// transposed copy, turns candidates that form box sides into rules, and rebuilds the working image without
// the rules and with the dark areas filled (its transposed copy is released).
class CBlackSeparatorExtractor {
public:
	// The record's working resolution must be that of the current analysis parameters.
	explicit CBlackSeparatorExtractor(CHugeRLEPageImages* pageImages);

	// Extract, then merges the horizontal and then the vertical rules into `target` in position order.
	void Run(CImageObject* target, CImageObject* darkAreas);
	void Extract();

	CHugeRLEPageImages* PageImages;
	CImageObject VertLines;
	CImageObject HorzLines;
	// Long candidates that were not elongated enough, per pass, and the solid bars of the horizontal pass.
	CImageObject VertSecondary;
	CImageObject HorzSecondary;
	CImageObject HorzTertiary;
	CImageObject* DarkAreas;

private:
	void FindHorizontalLines();
	void FindVerticalLines();
	void EraseHorizontalLinesFromTransposed();
	void CleanPageImage();
	static void MarkRules(CImageObject& rules, uint32_t flags);
};

} // namespace DAEmbed_PAVO4

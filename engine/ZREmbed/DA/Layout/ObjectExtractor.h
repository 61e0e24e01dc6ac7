#pragma once
// The first stage of page-layout analysis: sorts what is on the page into the typed containers of
// CImageSourceObjects (separators, letters and words, specks, raw components, inverted text) and glues,
// classifies and groups letters on the way. The steps below are those that work on the containers alone.

#include "SourceObjects.h"

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

class CObjectExtractor : public CImageSourceObjects {
public:
	CObjectExtractor(CHugeRLEPageImages* pageImages, bool useCjkLetters, bool buildVerticalWords);
	~CObjectExtractor() override;

	// Specks (at most 1 x 1) and letters out of the raw components, cloned or moved.
	void DistributeRawComponents();
	// Every separator gains the orientation bit of its shape (width < height: vertical).
	void OrientSeparators();
	// Classified separators move from the letters to the separators.
	void CollectSeparators();
	// Letters lying within 1/110 inch of a separator become part of it, along the rows for the letters
	// and along the columns for the vertical letters.
	void SwallowLetters(CImageObject* letters, bool alongRows);
	// Clones of the inverted letters join the letters.
	void MergeInvertedLetters();
	// Width-weighted mean height of the words among the letters (0 without words).
	int32_t MeanWordHeight() const;
	// Separators shorter than this go back to the classifier: min(twice the mean word height, 1/3 inch).
	int32_t ShortSeparatorLimit() const;

	CImageObject MarginObjects;
	bool DoReclassifyShortSeparators;
	bool DoAfterDottedLines;
	bool DoFindDottedLines;
	bool DoCropToContent;
	bool CloneDistributed;
	bool DoReadInvertedText;
	bool DoFindFrameLines;
	bool DoRemoveTextures;
	bool BuildVerticalWords;
	bool UseCjkLetters;
	CRect ContentRect;
	ZObj::CArray<CRect> TextureRects;
};

} // namespace DAEmbed_PAVO4

#pragma once
// The first stage of page-layout analysis: sorts what is on the page into the typed containers of
// CImageSourceObjects (separators, letters and words, specks, raw components, inverted text) and glues,
// classifies and groups letters on the way. Extract runs a fixed sequence of virtual steps inside a
// parameter frame at the working resolution; a subclass may replace any step.

#include "SourceObjects.h"

#include <ZREmbed/DA/PageObjects/ImageObjectClassifier.h>
#include <ZREmbed/DA/Segmentation/ShadowCalculator.h>

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

class CObjectExtractor : public CImageSourceObjects {
public:
	// `classifierMode`: the wider classifier thresholds (the analyses pass their Flag20).
	CObjectExtractor(CHugeRLEPageImages* pageImages, bool classifierMode, bool useCjkLetters, bool buildVerticalWords);
	~CObjectExtractor() override;

	// The whole extraction; the containers are the result.
	virtual void Extract();
	virtual void RemoveTextures();
	virtual void CropIfEnabled();
	virtual void CropToContent();
	virtual void GetHorizontalShadowParams(CShadowCalculatorParams& params);
	virtual void GetVerticalShadowParams(CShadowCalculatorParams& params);
	virtual void ReadInvertedText();
	virtual void ExtractObjects();
	virtual void ExtractRawComponents();
	virtual void BuildLetters();
	virtual void BuildWords();
	virtual void FindDottedLines();
	virtual void AfterDottedLines() {}
	virtual void ReclassifyShortSeparators();
	virtual void BeforeInvertedMerge() {}
	virtual void SplitCrossedSeparators();
	virtual void AfterObjects() {}
	virtual void BuildSeparators();
	virtual void ClassifyObjects();
	virtual void ClassifyObjectsSteps();
	virtual void SortAndClassify();

	// Specks (at most 1 x 1) and letters out of the raw components, cloned or moved.
	virtual void DistributeRawComponents();
	// Every separator gains the orientation bit of its shape (width < height: vertical).
	virtual void OrientSeparators();
	// Classified separators move from the letters to the separators.
	virtual void CollectSeparators();
	// Letters lying within 1/110 inch of a separator become part of it, along the rows for the letters
	// and along the columns for the vertical letters.
	void SwallowLetters(CImageObject* letters, bool alongRows);
	// Clones of the inverted letters join the letters.
	virtual void MergeInvertedLetters();
	// Drops the letter bits of plain letters whose run counts are too high for their size (scribbles,
	// hatching) after the line-stack check had its say; not part of Extract.
	virtual void CheckLetterShapes();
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
	// Over the address of the working page-image handle, so that later replacements are seen.
	CImageObjectClassifier Classifier;
	CRect ContentRect;
	ZObj::CArray<CRect> TextureRects;
};

} // namespace DAEmbed_PAVO4

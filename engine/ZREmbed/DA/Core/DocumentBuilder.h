#pragma once
// The first builder of the European analyser: cleans the objects of the XY-cut tree and gathers them into
// text lines, paragraphs and pictures in the root block's text object, handing everything that is not text
// to the analyser's leftover container. The shared stages come from CBuilder; the collaborators it asks
// for (paragraphs, word merge) are supplied here from the layout code.

#include "DropCaps.h"

#include <ZREmbed/DA/Structure/DocBuild.h>

namespace DAEmbed_PAVO4 {

class CRXYCBlock;

// Paragraphs of a leaf block from its lines, by the paragraph builder.
class CParagraphSteps : public IParagraphSteps {
public:
	void BuildParagraphs(CImageObject* text, CImageObject* separators, const TParagraphParamValues& values) override;
};

// Words stacked on one line of a paragraph fused into one object per line.
class CWordMergeStep : public IWordMergeStep {
public:
	void MergeWords(CImageObject* paragraph) override;
};

class CDocumentBuilder : public CBuilder {
public:
	// `tree` and `target` must not be null (internal error).
	CDocumentBuilder(CRXYCBlock* tree, CImageObject* target, const CImageObject* invertedAreas, uint8_t builderFlag);

	// The document builder's own final steps over the root block's contents.
	void FinishDocument() override;

	void MovePictureStrips();
	void RemoveSeparatorsInText();
	void BuildLines();
	void MoveMarkedObjects();
	void SeparateNonText();
	void BuildBlocks();
	void SplitParagraphs();

private:
	CParagraphSteps paragraphSteps;
	CDropCapFinder dropCaps;
};

} // namespace DAEmbed_PAVO4

#pragma once
// The layout analyser of European pages: drives the builders of the layout and page-structure code in a
// fixed order over the objects that the object extraction found, and hands the resulting document tree
// over as an engine text layout. All lengths are pixels of the reduced page image, scaled from fractions of
// an inch at the reduced resolution, which the analyser installs as a nested parameter frame.

#include "DocumentObject.h"
#include "HugeRLEImageCreator.h"

#include <ZREmbed/TextLayout/TextLayout.h>

#include <memory>

namespace DAEmbed_PAVO4 {

class CImageSourceObjects;
class CRXYCBlock;

// What the analyser reads of the page's extracted objects (the object extraction's holder).
struct CAnalysisSource {
	// The extraction's containers, which the XY cut reads (separators, horizontal and vertical text).
	CImageSourceObjects* Objects = nullptr;
	// The image object whose children are the extracted objects.
	CImageObject* PageObject = nullptr;
	// The page images of the run (reduced resolution, factor, reduced image).
	CHugeRLEPageImages* PageImages = nullptr;
	// Text objects read horizontally (for the after-all merger) and the dark areas of inverted text (for the
	// block region former).
	CImageObject* TextObjects = nullptr;
	CImageObject* InvertedAreas = nullptr;
	// Letters and non-text objects offered to the line cutter.
	CImageObject* Letters = nullptr;
	CImageObject* NonText = nullptr;
};

class CDocumentAnalyzer {
public:
	// `givenBlocks` (request-image pixels) are copied; `leftovers` receives the objects that leave the
	// document tree.
	CDocumentAnalyzer(const CAnalysisSource& source, const ZObj::CArray<ZObj::CRect>& givenBlocks,
					  CImageObject* pageObject, CImageObject* leftovers, bool builderFlag);
	virtual ~CDocumentAnalyzer();
	CDocumentAnalyzer(const CDocumentAnalyzer&) = delete;
	CDocumentAnalyzer& operator=(const CDocumentAnalyzer&) = delete;

	// Runs the whole analysis; the caller owns the layout.
	PAVO4::CTextLayout* Analyze();

	// The document tree (null before the tree is built) and the leftovers.
	CDocumentObject* DocumentRoot() const { return documentRoot; }
	void SetDocumentRoot(CDocumentObject* root);
	// Given blocks' bounding box in reduced coordinates (empty without given blocks).
	ZObj::CRect GivenBlockBox() const;

	// Block-level steps of the analyser's own.
	// Text found inside pictures becomes blocks of its own: by the strict rules, or (processing bit 0x20)
	// every word or paragraph of a least size.
	void PromotePictureText();
	void PromotePictureTextLoose();
	void MoveNarrowBlocks();
	void CleanLeftovers();
	void ClipToGivenBlocks();
	void DeletePictures();
	// A text block between four ruling lines (a table cell or a framed note) takes the box inside the rules
	// as its rectangle and region, unless another block lies in that box: a rule above and one below that
	// span the block's width, each at most one line height (or the block's height) away, and the nearest
	// rules left and right that span its height.
	static void FitBlocksToRuledCells(CImageObject* root, const CImageObject& rules);
	// Blocks side by side in one row (table cells, columns that start together) are read from left to
	// right: a run of consecutive children that share a row with the first of them and lie apart from each
	// other horizontally is ordered by left edge.
	static void OrderRowsLeftToRight(CImageObject* root);
	// Clips an object (and its subtree) to the region; true when nothing of it is left.
	static bool ClipObjectToRegion(CImageObject* object, const PAVO4::CRectRegion& region);

private:
	CAnalysisSource source;
	CImageObject* pageObject;
	CImageObject separators;
	CRXYCBlock* blockTree;
	CDocumentObject* documentRoot;
	CImageObject* leftovers;
	bool builderFlag;
	ZObj::CArray<ZObj::CRect> givenBlocks;
	CImageObject setAside;

	void Prepare();
	void RunSteps();
	void BuildDocument();
	void CleanPageFrame();
	void BuildDocumentTree();
	void FormColumns();
	void FormBlockRegions();
	int32_t factor() const;
	template <class TRule> void promoteFromPictures(TRule rule);
};

} // namespace DAEmbed_PAVO4

#pragma once
// The layout analyser of Chinese, Japanese and Korean pages, where text set in horizontal lines and text set
// in vertical columns share one page. The page is cut once into XY-cut blocks; each region is judged
// horizontal or vertical, and laid out by the European analyser: horizontal regions on the page as it is,
// vertical regions on a transposed copy of the page's objects, where their columns read as lines. The
// regions' layouts are turned back into page coordinates and joined, horizontal regions first.

#include "DocumentAnalyzer.h"

#include <ZREmbed/DA/Layout/SourceObjects.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

#include <unordered_map>

namespace DAEmbed_PAVO4 {

// What the European analyser reads of an extraction holder: its letters are the page object.
CAnalysisSource AnalysisSourceOf(CImageSourceObjects& objects);

// Text direction of an XY-cut block while the page is classified.
enum TBlockDirection {
	BD_Horizontal = 0,
	BD_Vertical = 1,
	// Too small or ambiguous; laid out horizontally.
	BD_Undecided = 2,
	// Only inner blocks whose children disagree.
	BD_Mixed = 3
};

class CCjkDocumentAnalyzer {
public:
	// `givenBlocks` are in request-image pixels. An internal error unless the current frame is a CJK one.
	CCjkDocumentAnalyzer(CImageSourceObjects* source, CImageObject* pageObject,
						 const ZObj::CArray<ZObj::CRect>& givenBlocks);
	virtual ~CCjkDocumentAnalyzer();
	CCjkDocumentAnalyzer(const CCjkDocumentAnalyzer&) = delete;
	CCjkDocumentAnalyzer& operator=(const CCjkDocumentAnalyzer&) = delete;

	// The layout of the whole page (the caller owns it); call once.
	PAVO4::CTextLayout* Analyze();

	// The XY-cut tree of the page, vertical words included.
	void Prepare();
	// Splits the leaves of the tree into the horizontal and vertical sets; blocks whose subtree agrees are
	// collapsed into one leaf.
	void ClassifyBlocks(CRXYCBlock* root);
	// Lays out one block with the European analyser; a vertical block on the transposed holder.
	static PAVO4::CTextLayout* AnalyzeDirection(const CRXYCBlock& block, CImageSourceObjects* source,
												CImageObject* pageObject, bool vertical);

	CRXYCBlock* BlockTree() const { return blockTree; }
	const ZObj::CArray<CRXYCBlock*>& HorzBlocks() const { return horzBlocks; }
	const ZObj::CArray<CRXYCBlock*>& VertBlocks() const { return vertBlocks; }
	CImageSourceObjects* TransposedSource() const { return transposedSource; }

private:
	CImageSourceObjects* source;
	CImageObject* pageObject;
	CImageSourceObjects* transposedSource;
	CHugeRLEPageImages pageImages;
	CImageObject separators;
	CRXYCBlock* blockTree;
	ZObj::CArray<ZObj::CRect> givenBlocks;
	ZObj::CArray<CRXYCBlock*> horzBlocks;
	ZObj::CArray<CRXYCBlock*> vertBlocks;
	std::unordered_map<const CRXYCBlock*, int32_t> codes;

	TBlockDirection ClassifyNode(CRXYCBlock* block);
	TBlockDirection ClassifyLeaf(CRXYCBlock* block);
	void record(const CRXYCBlock* block, TBlockDirection code);
	void forgetSubtree(const CRXYCBlock* block);
	void CollectLeaves(CRXYCBlock* block);
	ZObj::CRect givenBlockBox() const;
};

} // namespace DAEmbed_PAVO4

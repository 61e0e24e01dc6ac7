#pragma once
// Scanned and photographed pages carry noise along their edges: dark borders, the shadow of a book's
// gutter, punched holes, pieces of the facing page. The cleaner finds the text frame (where the main text
// lies, widened to page-spanning border lines) and the content frame (where everything meaningful lies),
// moves the margin noise of an XY-cut block's text into the leftovers and deletes the block's non-text
// objects outside the content frame.

#include "HugeRLEImageCreator.h"
#include "ImageObject.h"

namespace DAEmbed_PAVO4 {

class CRXYCBlock;

struct CPageFrameCleanerParams {
	// Fills the analyser's values at the current resolution.
	CPageFrameCleanerParams();
	// More overlapping noise pieces than this make a leftover a margin area.
	int32_t MinCount;
	// The ratio k by which text sizes are multiplied.
	int32_t RatioNumerator;
	int32_t RatioDenominator;
	// The margin m (4/72 inch).
	int32_t Margin;
};

class CPageFrameCleaner {
public:
	// Nothing is owned; `leftovers` receives the noise.
	CPageFrameCleaner(const CPageFrameCleanerParams* params, CImageObject* leftovers, const CHugeRLEPageImages* images);
	CPageFrameCleaner(const CPageFrameCleaner&) = delete;
	CPageFrameCleaner& operator=(const CPageFrameCleaner&) = delete;

	void Run(CRXYCBlock* block);

	const CRect& TextFrame() const { return textFrame; }
	const CRect& ContentFrame() const { return contentFrame; }
	int32_t WideText() const { return wideText; }
	// The margin bands beside the content frame and the leftovers that mark margin noise.
	const CImageObject& MarginAreas() const { return marginAreas; }

	bool IsAtSideEdge(const CImageObject& object) const;
	bool IsMarginNoise(const CImageObject& object) const;
	static bool AreaChildOverlaps(const CImageObject& area, const CImageObject& object);

private:
	const CPageFrameCleanerParams* params;
	CImageObject* leftovers;
	const CHugeRLEPageImages* images;
	CImageObject marginAreas;
	CRect contentFrame;
	CRect textFrame;
	int32_t wideText;
	CRXYCBlock* block;
	// The bounding box of the block's text objects.
	CRect objectsRect;

	int64_t k(int64_t value) const;
	int32_t pageWidth() const { return images->ReducedWidth; }
	int32_t pageHeight() const { return images->ReducedHeight; }
	bool isParagraphNoise(const CImageObject& o, int64_t w, int64_t h) const;
	void BuildTextFrame();
	void WidenTextFrame();
	void BuildContentFrame();
	void CollectMarginAreas();
	void MoveMarginObjects();
	void DeleteOuterObjects();
};

} // namespace DAEmbed_PAVO4

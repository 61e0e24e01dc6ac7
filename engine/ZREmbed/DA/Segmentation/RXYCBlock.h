#pragma once
// The node of the recursive XY-cut tree of a page: a block whose children are its sub-blocks (a block
// without children is a leaf). Each block holds the words that lie in it (horizontal and vertical), the
// non-text objects that lie in it (separators, white-space separators, frames), measured text statistics,
// and the cut that splits it once one was chosen.

#include <ZREmbed/DA/Core/DAHistogram.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

// Set on a page letter when the XY cut copies it into its tree, so the letters that no block took can be
// told from those it did.
const uint32_t IOF_CopiedToBlocks = IOF_Bit200000;

enum TXYCutDirection {
	// Cut along a horizontal line at y = CutPosition: upper and lower part.
	XYCD_Horizontal = 0,
	// Cut along a vertical line at x = CutPosition: left and right part.
	XYCD_Vertical = 1,
	XYCD_None = 2
};

// A word belongs to a part when at most Numerator / Denominator of its area lies outside the part.
struct TInsideShare {
	int32_t Numerator;
	int32_t Denominator;
};

class CRXYCBlock : public CImageObject {
public:
	// An empty block with the given rectangle as its rectangle and limits.
	explicit CRXYCBlock(const ZObj::CRect& rect);
	// An empty block with the parent's current rectangle and extended right edge.
	explicit CRXYCBlock(const CRXYCBlock* parent);
	~CRXYCBlock() override;

	// 1 when the block must not be cut any further.
	int32_t Final;
	// 1 when trimming found no word inside the block.
	int32_t Empty;
	int32_t CutPosition;
	// Width of the empty band (or of the separator) at the cut.
	int32_t CutGap;
	int32_t CutDirection;
	// Horizontal words, in top-then-left order.
	CImageObject Words;
	// Vertical words, in the order of their source.
	CImageObject VertWords;
	// Slope of the block's text, accumulated by the skew correction and copied to both parts of a split.
	ZObj::rational Slope;
	// Non-text objects: black separators, white-space separators and others.
	CImageObject Objects;
	// Smallest horizontal gap that separates text, mean word height and typical gap between lines (pixels).
	int32_t HorzGapThreshold;
	int32_t TextHeight;
	int32_t LineGap;
	// The rectangle the block was created with, narrowed at the cut sides by later splits.
	ZObj::CRect Limits;
	// Right edge used instead of the rectangle's when words are shared out (never left of it).
	int32_t ExtendedRight;
	int32_t WordCount;

	CRXYCBlock* ParentBlock() const { return static_cast<CRXYCBlock*>(GetParentObject()); }
	CRXYCBlock* FirstSubBlock() const { return static_cast<CRXYCBlock*>(GetFirstChild()); }
	CRXYCBlock* NextSubBlock() const { return static_cast<CRXYCBlock*>(GetNextSibling()); }

	// Measurements (each sets the field and returns it where it has a value).
	int32_t ComputeTextHeight(int32_t defaultHeight);
	ZObj::rational FillVertGapHistogram(CDAHistogram& histogram) const;
	ZObj::rational FillHorzGapHistogram(CDAHistogram& histogram) const;
	void ComputeLineGap(int32_t defaultGap);
	void ComputeHorzGapThreshold(int32_t defaultThreshold);
	void ApplyWhiteSeparatorWidth();

	// True when the block is one of several equal-width text columns of its tree.
	bool IsRegularColumn() const;
	// Splits a leaf at its chosen cut; true when at least one part was attached.
	bool SplitAtCut(const TInsideShare& share);
	// Splits a leaf into the box and the rest; true when at least one part was attached.
	bool SplitOutBox(const ZObj::CRect& box, const TInsideShare& share);

	// Leaf walk over the subtree of `root`: the first leaf (the root itself when it has no children) and
	// the leaf after `leaf`, or null.
	static CRXYCBlock* FirstLeafOf(CRXYCBlock* root);
	static CRXYCBlock* NextLeafOf(CRXYCBlock* leaf, const CRXYCBlock* root);

private:
	void shareOutWords(CRXYCBlock* a, CRXYCBlock* b, bool preferFirst, const TInsideShare& share);
	void shareOutObjects(CRXYCBlock* a, CRXYCBlock* b, bool insideOnly);
	bool attachParts(CRXYCBlock* a, CRXYCBlock* b);
	bool holdsWords() const { return Words.HasChildren() || VertWords.HasChildren(); }
};

// The rectangle of an object with x and y exchanged.
ZObj::CRect TransposedRect(const CImageObject& object);
// Called with the root when the tree is finished; nothing to do.
void OnTreeComplete(CRXYCBlock* root);

} // namespace DAEmbed_PAVO4

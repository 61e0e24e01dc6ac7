#pragma once
// The column hierarchy of a page: the flat list of blocks under the page object
// becomes page halves (a two-page spread is cut at its gutter), horizontal
// bands (a half is cut at wide empty row runs) and column chains (blocks that
// continue one another downwards, wrapped in one container). Every container is
// a document object of kind code 0 with the flags IOF_Paragraph. Flatten
// removes the hierarchy again, leaving the blocks as children of the page
// object in the hierarchy's depth-first order.
//
// The neighbour graph must be current when Build runs; Build drops every link
// that crosses a half or band boundary, so the caller rebuilds the graph after
// Flatten before the next Build.

#include <ZREmbed/DA/Core/DocumentObject.h>

namespace DAEmbed_PAVO4 {

class CGraphLink;

struct CColumnBuilderParams {
	// Filled from the current resolution.
	CColumnBuilderParams();

	// Largest vertical gap between two blocks of one column when their sizes are
	// not compared (2/3 inch).
	int MaxVerticalGap;
	// Floor of every gap threshold (1/15 inch).
	int MinGap;
};

class CColumnBuilder {
public:
	CColumnBuilder(const CColumnBuilderParams* params, CDocumentObject* root);

	// Halves, then bands per half, then chains per band.
	void Build();
	// Dissolves every container under the page object and links overlapping
	// blocks.
	void Flatten();

	void SplitSpread(CDocumentObject* page);
	void SplitBands(CDocumentObject* half);
	void ChainBlocks(CDocumentObject* band);
	// The link to the block that continues p downwards, or null.
	CGraphLink* FindContinuationBelow(CDocumentObject* p) const;
	// Seen from the lower end q of the link: p is q's only upper neighbour.
	bool IsOnlyUpperNeighbour(CDocumentObject* p, CGraphLink* link) const;
	// The bottom rows of the upper object and the top rows of the lower one
	// overlap horizontally by more than half the narrower of the two.
	bool EdgeBandsOverlap(const CDocumentObject* a, const CDocumentObject* b) const;
	bool AreVerticallyCompatible(const CDocumentObject* p, const CDocumentObject* q) const;
	// A horizontal rule that touches a vertical rule (one that does not run
	// through text).
	bool IsBlockedBySeparator(const CDocumentObject* q) const;
	CDocumentObject* MergeIntoColumn(CDocumentObject* p, CGraphLink* link);
	void AppendToColumn(CDocumentObject* column, CGraphLink* link);
	void AbsorbIntoColumn(CDocumentObject* column, CDocumentObject* object);
	static void LinkOverlappingChildren(CImageObject* parent);
	// Small objects overlapping a text block disappear into it.
	static void AbsorbSmallOverlaps(CImageObject* parent);
	static void DissolveColumn(CDocumentObject* object);

	// A new column container: kind code 0, flags IOF_Paragraph.
	static CDocumentObject* NewColumnContainer();

private:
	const CColumnBuilderParams* params;
	CDocumentObject* root;
};

// Re-homes every link of `from` onto `to`; a link between the two is deleted.
// Null is an internal error.
void MoveGraphLinks(CDocumentObject* from, CDocumentObject* to);
// Deletes every link of a child of `container` whose other end is not a child
// of `container`.
void DropOuterLinks(CImageObject* container);

// Splits the text blocks (kinds 1 and 2) under `root`, descending into every
// document object, at the vertical white channels of `separators`
// (IOF_VertWhiteSeparator) that run through a block's whole height with each
// of its children wholly on one side: the part right of the channel becomes a
// new block just after the left part, and is split again at further channels.
// New blocks have no graph links; the caller flattens and relinks.
void SplitBlocksAtSeparators(CImageObject* root, const CImageObject& separators);

// The document object behind an image object (null for plain image objects).
inline CDocumentObject* DocumentOf(CImageObject* object)
{
	return object == nullptr ? nullptr : object->GetDocumentObject();
}

} // namespace DAEmbed_PAVO4

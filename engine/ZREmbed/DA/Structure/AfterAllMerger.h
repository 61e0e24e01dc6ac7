#pragma once
// Joins text blocks that continue one another in a column chain after every
// other merge has run: two consecutive paragraph or word blocks of one chain
// become one paragraph block when the gap between them is small for their width
// or their line height. Separators left between two blocks of a chain go, and
// small text blocks that lie inside the innermost objects of another block of
// the band are destroyed.
//
// Works on the column hierarchy of CColumnBuilder (page -> halves -> bands ->
// blocks and chains), between CColumnBuilder::Build and
// CColumnBuilder::Flatten.

#include <ZREmbed/DA/Core/DocumentObject.h>

namespace DAEmbed_PAVO4 {

class CAfterAllMerger {
public:
	// `root`: the page object (not null: internal error); `letters`: the
	// extractor's letter container, searched for pictures between two blocks (may
	// be null: no picture is found).
	CAfterAllMerger(CImageObject* root, const CImageObject* letters);

	void Run();

	void MergeChain(CDocumentObject* chain);
	// Nothing else of the band reaches well into the space spanned by a and b.
	bool IsGapClear(const CDocumentObject* a, const CDocumentObject* b, const CDocumentObject* chain) const;
	bool ShouldMerge(const CDocumentObject* a, const CDocumentObject* b, bool clear) const;
	bool IsNearPicture(const CDocumentObject* x, const CDocumentObject* chain) const;
	// A picture of the letter container, larger than the blocks' mean line
	// height, lies between them.
	bool PictureInGap(const CDocumentObject* a, const CDocumentObject* b) const;
	// The block that results: a, b or a new paragraph block.
	CDocumentObject* MergeBlocks(CDocumentObject* a, CDocumentObject* b);
	void RemoveContainedBlocks(CDocumentObject* band);
	bool IsContained(const CImageObject* x, const CImageObject* container) const;

private:
	CImageObject* root;
	const CImageObject* letters;

	static void AddWordBlock(CDocumentObject* paragraph, CDocumentObject* word);
	static CDocumentObject* MakeParagraph(CDocumentObject* a, CDocumentObject* b);
};

// s, or one of the leaves under it, overlaps r by more than t on both axes.
bool TreeOverlapsRect(const CImageObject* s, const CRect& r, int t);

} // namespace DAEmbed_PAVO4

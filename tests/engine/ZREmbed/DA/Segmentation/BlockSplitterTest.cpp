#include <ZREmbed/DA/Segmentation/BlockSplitter.h>

#include "SegmentationTestSupport.h"

#include <ZREmbed/DA/PageObjects/ImagePar.h>

#include <vector>

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::CRect;

namespace {

const int Dpi = 100;

std::vector<CRect> rectsOf(const CImageObject& container)
{
	std::vector<CRect> rects;
	for (const CImageObject* c = container.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		rects.push_back(c->Rect());
	}
	return rects;
}

// A text block of lines that runs beside a picture (narrow lines) and then under it (wide lines).
CImageParagraph* besidePicture(int narrowLines, int wideLines)
{
	std::vector<CImageObject*> lines;
	int y = 0;
	for (int i = 0; i < narrowLines; i++, y += 20) {
		lines.push_back(Box(300, y, 600, y + 15, IOF_Word | IOF_HorzLine));
	}
	for (int i = 0; i < wideLines; i++, y += 20) {
		lines.push_back(Box(0, y, 600, y + 15, IOF_Word | IOF_HorzLine));
	}
	CImageParagraph* block = new CImageParagraph(lines[0], lines[1]);
	for (size_t i = 2; i < lines.size(); i++) {
		block->AppendLine(lines[i]);
	}
	return block;
}

} // namespace

TEST(BlockSplitterTest, WordsOnOneLineMergeAndOverlappedBlocksSplit)
{
	RunInAnalysis(Dpi, [] {
		// Middles strictly inside each other's extent merge; touching an edge exactly does not.
		CImageObject line;
		line.AddChildLast(Box(0, 10, 20, 30, IOF_Word));  // middle 20
		line.AddChildLast(Box(30, 12, 50, 28, IOF_Word)); // middle 20
		line.AddChildLast(Box(60, 20, 80, 40, IOF_Word)); // middle 30: the first's bottom edge
		CWordMerger(&line).Build();
		EXPECT_EQ(rectsOf(line), (std::vector<CRect>{CRect(0, 10, 50, 30), CRect(60, 20, 80, 40)}));

		const CBlockSplitParams params{Dpi, Dpi, Dpi * Dpi, ZObj::rational(4, 5), 2 * Dpi / 3};
		// A picture-like paragraph over the left part of the block's upper half.
		CImageObject page;
		page.AddChildLast(besidePicture(10, 10));
		CImageObject* picture = new CImageParagraph(Box(0, 0, 280, 110, IOF_Word), Box(0, 5, 250, 105, IOF_Word));
		page.AddChildLast(picture);
		CBlockSplitter(&params, &page).SplitBlocks();
		std::vector<CRect> parts;
		for (const CImageObject* c = page.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			if (c != picture) {
				parts.push_back(c->Rect());
			}
		}
		// The cut falls at the last narrow line's top: the parts' areas sum to the least below 4/5 of the block.
		EXPECT_EQ(parts, (std::vector<CRect>{CRect(300, 0, 600, 175), CRect(0, 180, 600, 395)}));

		// Without an overlapping object a ragged block stays whole.
		CImageObject alone;
		alone.AddChildLast(besidePicture(10, 10));
		CBlockSplitter(&params, &alone).SplitBlocks();
		EXPECT_EQ(alone.ChildCount(), 1);
	});
}

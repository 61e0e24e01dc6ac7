#pragma once
// Two operations on text blocks (objects with IOF_Paragraph): the word merger, which fuses the words of a
// block that sit on one line, and the block splitter, which cuts a block that another large object
// overlaps at the line where its upper and lower parts differ in horizontal extent.

#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Structure/Build.h>

#include <ZObj/Rational.h>

#include <vector>

namespace DAEmbed_PAVO4 {

// Fuses every chain of words whose vertical middles fall inside each other into one object per line.
class CWordMerger : public CAbstractLineBuilder {
public:
	explicit CWordMerger(CImageObject* block) : CAbstractLineBuilder(block) {}
	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
};

struct CBlockSplitParams {
	// Smallest height and width of an overlapping object that counts.
	int32_t MinHeight;
	int32_t MinWidth;
	// Overlap area of the other object's children with the block above which the block is examined.
	int32_t MinOverlapArea;
	// The two parts' bounding areas must sum to less than this share of the block's area.
	ZObj::rational MaxAreaShare;
	// Smallest shift of the left or right edge between the parts.
	int32_t MinEdgeShift;
};

class CBlockSplitter {
public:
	CBlockSplitter(const CBlockSplitParams* params, CImageObject* container) : Params(params), Container(container) {}

	// Examines every IOF_Paragraph child of the container once; parts that replace a block are not examined.
	void SplitBlocks();
	// The y of the cut, 0 for none.
	int32_t FindSplitLine(CImageObject* block) const;
	// Replaces the block by its parts above and below y.
	void SplitBlock(CImageObject* block, int32_t y);
	// One object from a list of detached objects.
	static CImageObject* MakePart(std::vector<CImageObject*>& list);

	const CBlockSplitParams* Params;
	CImageObject* Container;
};

} // namespace DAEmbed_PAVO4

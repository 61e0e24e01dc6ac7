#pragma once
// Gives every block of the page its own region: a vertical stack of rectangles
// that follows the outline of the block's content more closely than the block
// rectangle. A paragraph block keeps clear of what reaches into its rectangle
// (neighbouring blocks, separators, set-aside objects) and swallows what lies
// mostly inside it; a picture block is cut back where it runs into text;
// light-on-dark text takes the dark areas under it. Finally every region is
// made connected from band to band, blocks covered by a text block are dropped
// and overlapping pictures merge.
//
// Blocks and objects the former takes off the page are kept in `Discarded` and
// destroyed with the former, so nothing outside may keep a pointer to them
// after the step.

#include <ZREmbed/DA/Core/DocumentObject.h>

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

using PAVO4::CRectRegion;

// The work record of one paragraph or picture block.
struct CBlockRegionItem {
	CDocumentObject* Block = nullptr;
	// Working copy of the block region widened by a tolerance; decides which
	// obstacles the block swallows.
	CRectRegion Region;
	// Hull per band of the block's children.
	CRectRegion ContentRegion;
	// Per band of the content: the strips between the block's edges and the
	// content.
	CRectRegion LeftBays;
	CRectRegion RightBays;
	CRectRegion LeftObstacles;
	CRectRegion RightObstacles;
	ZObj::CArray<CImageObject*> Obstacles;
	// Free space of the block rectangle between the left and the right obstacles.
	CRectRegion Corridor;
};

class CBlockRegionFormer {
public:
	// `root`: its children are the blocks; `setAside`: objects of no block
	// (sorted here by top, then left); `darkAreas`: the dark areas that hold
	// inverted text (may be null: no dark area).
	CBlockRegionFormer(CImageObject* root, CImageObject* setAside, const CImageObject* darkAreas);
	~CBlockRegionFormer();
	CBlockRegionFormer(const CBlockRegionFormer&) = delete;
	CBlockRegionFormer& operator=(const CBlockRegionFormer&) = delete;

	void Form();

	void InitRegions();
	void FormTextRegions();
	void FormPictureRegions();
	void Finish();

	// Makes consecutive bands overlap horizontally. A vertical gap between two
	// bands (regions taken from dark areas as they come) is bridged first instead
	// of failing.
	static void ConnectBands(CRectRegion& region);
	void ResolveOverlaps();
	void FormDarkAreaRegion(CDocumentObject* block);

	const CImageObject& Discarded() const { return discarded; }
	int ItemCount() const { return items.Size(); }
	CBlockRegionItem& Item(int index) { return *items[index]; }

private:
	CImageObject* root;
	CImageObject* SetAside;
	const CImageObject* darkAreas;
	ZObj::CArray<CBlockRegionItem*> items;
	CImageObject discarded;
	int TextMargin;
	int OtherMargin;
	int resolution;

	void AddItem(CDocumentObject* block);
	void BuildContentRegion(CBlockRegionItem& item);
	static void BuildBays(CBlockRegionItem& item);
	void CollectOverlappingObjects(CBlockRegionItem& item);
	void CollectOverlappingBlocks(CBlockRegionItem& item);
	void ClassifyObstacles(CBlockRegionItem& item);
	void ClassifyObstacleRect(CBlockRegionItem& item, const CRect& r, bool textLike, CRectRegion& left,
							  CRectRegion& right);
	static void BuildCorridor(CBlockRegionItem& item, const CRectRegion& left, const CRectRegion& right);
	static void RebuildRegion(CBlockRegionItem& item);
	bool AbsorbCoveredObstacles(CBlockRegionItem& item);
	void ClassifyBlockObstacles(CBlockRegionItem& item);
	bool DropCoveredObstaclesAndChildren(CBlockRegionItem& item);
	bool isOnPage(const CDocumentObject* block) const;
	void discard(CImageObject* object);
};

// Area of a region: the sum of its rectangles' areas.
long long RegionArea(const CRectRegion& region);
// FillNotches with the first and the last band treated as notches too.
void FillNotchesAndEnds(CRectRegion& region, int maxHeight);

} // namespace DAEmbed_PAVO4

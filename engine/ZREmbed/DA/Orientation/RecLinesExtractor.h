#pragma once
// Cuts one text block of the analysed page into text lines for recognition. Black runs and pixels are
// counted per row inside the block, the share of objects that are not line text is taken off, the run
// profile is cut at its valleys into candidate lines, the layout objects of the block are attached to
// them, and candidates are merged, dropped and re-bounded by fixed rules until the set is stable; each
// line's rectangle finally comes from its objects. Integer arithmetic on page-image rows throughout.
//
// Coordinates are pixels of the page image of the analysis, which may be the page reduced by an integer
// factor: the block region is given in page coordinates and reduced on entry, the line rectangles come out
// in page-image pixels.

#include <ZREmbed/DA/Texture/SimpleConnArea.h>
#include <ZREmbed/UnSup/RectRegion.h>

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>
#include <ZObj/List.h>
#include <ZObj/Rect.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// What the extractor reads of a layout object.
struct CRecLineObject {
	ZObj::CRect Rect;
	int Pixels;
	int Runs;
	uint32_t Flags;
};

// Object flags the extractor tests.
const uint32_t RecLineTextPartFlags = 0x900;
const uint32_t RecLineRunsOutsideLine = 0x100000;
const uint32_t RecLineContainerOnly = 0x40;

class CRecLineDescription : public ZObj::CListNode<CRecLineDescription> {
public:
	CRecLineDescription()
		: End(0), Start(0), SegmentStart(0), SegmentEnd(0), Peak(0), PeakRow(0), RunTotal(0), Frozen(false)
	{}
	int Height() const { return End - Start; }

	// First row below the line, and its first row.
	int End;
	int Start;
	// Rows inside which the line may grow.
	int SegmentStart;
	int SegmentEnd;
	// The line rectangle (empty when the line has no text objects inside its segment).
	ZObj::CRect Rect;
	// Largest smoothed run count of the line and its row.
	int Peak;
	int PeakRow;
	int RunTotal;
	// Objects of the block that reach the line's rows, by left edge.
	ZObj::CFastArray<const CRecLineObject*, 32> Objects;
	// The line kept the bounds of a merge instead of re-deriving them from the profile.
	bool Frozen;
};

class CRecLineList : public ZObj::CList<CRecLineDescription> {};

// The analysis flags of the current parameter frame the extractor reads.
struct CRecLinesSettings {
	// Lines reach the block's inner edges and take smaller margins; shared-object merges freeze lines.
	bool FirstFlag;
	// No drop-cap marks.
	bool ThirdFlag;
};

class CRecLinesExtractor {
public:
	// `page`: the run-length page image of the analysis (resolution in dots per inch, reduction factor
	// against the page at least 1); `blockRegion` in page coordinates. The page rows must outlive the
	// extractor.
	CRecLinesExtractor(const CRleRowsView& page, int resolution, int scale, bool oneLine,
					   const PAVO4::CRectRegion& blockRegion, const CRecLinesSettings& settings);
	CRecLinesExtractor(const CRecLinesExtractor&) = delete;
	CRecLinesExtractor& operator=(const CRecLinesExtractor&) = delete;

	// Offers an object the letter builders made of the page's components, in container order: it is
	// collected when it belongs to the block.
	void OfferLetter(const CRecLineObject& object);
	// An object that is not line text (pictures, separators, ...) whose runs are taken off the profiles:
	// those of containers 3 and 4 come before the collected objects, the leaves of container 0 after them.
	void AddNonTextObject(const CRecLineObject& object, bool afterCollected = false);
	// Runs the pipeline; Lines() then holds the lines top to bottom.
	void Extract();

	const CRecLineList& Lines() const { return lines; }
	int CollectedCount() const { return collected.Size(); }

	struct CMark {
		ZObj::CRect Rect;
		int Line;
	};

private:
	const CRleRowsView& page;
	bool oneLine;
	int resolution;
	CRecLinesSettings settings;
	ZObj::CArray<CRecLineObject> collected;
	ZObj::CArray<CRecLineObject> nonText;
	ZObj::CArray<CRecLineObject> nonTextAfter;
	ZObj::CArray<CMark> marks;
	PAVO4::CRectRegion region;
	PAVO4::CRectRegion grownRegion;
	ZObj::CRect box;
	ZObj::CRect grownBox;
	ZObj::CArray<int32_t> runProfile;
	ZObj::CArray<int32_t> pixelProfile;
	int minLineHeight;
	int pageHeight;
	CRecLineList lines;

	// Steps of Extract.
	void buildProfiles();
	void cutCandidates();
	void attachObjects();
	void mergeAndFilter();
	void limitSegments();
	void mergeIntoOne();
	void makeMarks();
	void computeRects();

	// Rules.
	void bounds(int peakRow, int peak, int lo, int hi, int& start, int& end) const;
	void merge(CRecLineDescription* p, CRecLineDescription* n, bool flag);
	bool profileAllows(const CRecLineDescription& p, const CRecLineDescription& n) const;
	bool isSatellite(const CRecLineDescription& p, const CRecLineDescription& n) const;
	int sharedObjectsScore(const CRecLineDescription& p, const CRecLineDescription& n) const;
	bool isWeak(const CRecLineDescription& line) const;
	bool touchingPass();
	bool closePass();
	bool sharedObjectsPass();
	void removeWeakLines();
	void removeThinLines();
	void referenceHeightPass();
	void gapPass();
	bool matchesReference(const CRecLineDescription& p, const CRecLineDescription& n,
						  const CRecLineDescription* reference) const;

	int minRun(int from, int to) const;
	int maxPixels(int from, int to) const;
	int minPixels(int from, int to) const;
};

class CImageObject;

// The extractor's record of an image object.
CRecLineObject RecLineObjectOf(const CImageObject& object);
// Feeds the extractor from the object containers of the page: the children of the letters container
// (container 1) are offered in order; the children of containers 3 and 4 and, for every child of container
// 0 without flag 0x40, the child itself or else its children are taken off the profiles (objects with flag
// 0x100000 of container 0 are skipped; flag 0x40 below container 0 is an internal error). A null container
// counts as empty.
void FeedRecLinesExtractor(CRecLinesExtractor& extractor, const CImageObject* const containers[5]);
// The analysis flags of the current parameter frame.
CRecLinesSettings CurrentRecLinesSettings();

} // namespace DAEmbed_PAVO4

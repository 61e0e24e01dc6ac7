#pragma once
// The recursive XY-cut of an area of the page: the words and separators found by object extraction become
// a tree of CRXYCBlock by cutting leaves along empty bands of their projection profiles, along separators,
// at changes of text size, or around framed boxes, with skew correction between the passes and white-space
// separators per final leaf.

#include "RXYCBlock.h"

#include <ZREmbed/DA/Core/DAHistogram.h>
#include <ZREmbed/DA/Core/HugeRLEImage.h>

namespace DAEmbed_PAVO4 {

// Thresholds for cut lines of one direction (pixels).
struct CRXYCCutParams {
	int32_t BaseMinGap;
	// Normal smallest gap of a cut (derived per leaf).
	int32_t MinGap;
	// A gap wider than this (times the factor below) cuts without further tests.
	int32_t WideGap;
	int32_t BaseEdgeMargin;
	// Distance a cut must keep from both ends of the leaf for the normal test (derived per leaf).
	int32_t EdgeMargin;
	int32_t BaseLongCut;
	// A cut line longer than this needs no factor (derived per leaf).
	int32_t LongCut;
	// Factor on MinGap and WideGap for cut lines not longer than LongCut.
	int32_t ShortCutFactorNumerator;
	int32_t ShortCutFactorDenominator;
};

struct CRXYCParams {
	// Fills the analysers' defaults at the current resolution.
	void SetDefaultXYCutParams();

	// Thresholds for horizontal cut lines (cuts at a y position) and vertical ones (at an x position).
	CRXYCCutParams HorzCut;
	CRXYCCutParams VertCut;
	int32_t BaseMinLeafWidth;
	int32_t BaseMinLeafHeight;
	// A leaf narrower than this is not cut by a vertical line; one lower than this is not cut.
	int32_t MinLeafWidth;
	int32_t MinLeafHeight;
	// Two text sizes differ when one exceeds the other by more than this ratio.
	int32_t TextSizeRatioNumerator;
	int32_t TextSizeRatioDenominator;
	// The share of a word outside a part up to which it still belongs to the part.
	int32_t InsideShareNumerator;
	int32_t InsideShareDenominator;
	int32_t RunSkewCorrection;
	int32_t RunWhiteSpaceSeparators;
};

class CImageSourceObjects;

// What the cut reads of object extraction: separators, horizontal words, vertical words and the working
// page image (tall words are split into lines on it; without it they stay whole).
struct TRXYCSource {
	CImageObject* Separators;
	CImageObject* Letters;
	CImageObject* VerticalLetters;
	const CHugeRLEImage* PageImage;
};

// The white-space separators of a block (white channels between text columns) as a new container that the
// caller owns: `withHorzSeparators` lets horizontal rules interrupt them, `lineMode` goes to the line
// building.
typedef CImageObject* (*TWhiteSeparatorExtraction)(const CRXYCBlock* block, bool withHorzSeparators, bool lineMode);

// A cut candidate.
struct TXYCut {
	int32_t Position;
	int32_t Gap;
	int32_t Direction;
};

// The state of one XY-cut run. The root goes to the caller; the context frees only its profiles.
class CRXYCContext {
public:
	CRXYCContext();
	~CRXYCContext();
	CRXYCContext(const CRXYCContext&) = delete;
	CRXYCContext& operator=(const CRXYCContext&) = delete;

	CRXYCParams* Params;
	ZObj::CRect Rect;
	TRXYCSource Source;
	bool IncludeVertWords;
	bool HasInverted;
	CRXYCBlock* Root;
	// Per row, the summed widths of the words covering it; per column, the summed heights.
	CDAHistogram* YProfile;
	CDAHistogram* XProfile;
	// The white-space separator extraction run on the root and on the final leaves when the parameters
	// ask for it (ExtractWhiteSpaceSeparators unless the caller sets another; null skips those steps).
	TWhiteSeparatorExtraction WhiteSeparatorExtraction;

	// The search of one leaf.
	void BuildProfiles(CRXYCBlock* leaf);
	void TrimToContent(CRXYCBlock* leaf);
	bool ChooseCut(CRXYCBlock* leaf);
	bool FindFramedBox(CRXYCBlock* leaf, ZObj::CRect& box);

	TXYCut FindBestProjectionCut(CRXYCBlock* leaf, const CDAHistogram& profile, int32_t direction,
								 const ZObj::CRect& extent, const CRXYCCutParams& thresholds);
	bool ValidateCut(TXYCut& candidate, const ZObj::CRect& extent, CRXYCBlock* leaf, const CRXYCCutParams& thresholds);
	bool FindVertSeparatorCut(CRXYCBlock* leaf, TXYCut& cut);
	bool FindHorzSeparatorCut(CRXYCBlock* leaf, TXYCut& cut);
	bool FindStyleChangeCut(CRXYCBlock* leaf, TXYCut& cut);
	bool HasTextSizeChange(CRXYCBlock* leaf, int32_t y, const CImageObject*& cursor);
	bool WhiteSeparatorEndsAtCut(CRXYCBlock* leaf, int32_t y);

	bool TryCutLeaf(CRXYCBlock* leaf);
	void BuildRXYCRoot(CImageObject* target);

private:
	bool narrowSideAccepts(CRXYCBlock* leaf, int32_t a, int32_t b);
	bool runCutPasses();
	void splitRootByInversion();
	void splitTallWords();
	void correctSkew();
	void addWhiteSeparatorsToLeaves();
	friend void ProcessRXYCLeaves(CRXYCContext& context);
};

// Summed area of the children with a kind bit of 0x41200 that lie inside rect, over rect's area.
ZObj::rational ContentCoverage(const CImageObject& container, const ZObj::CRect& rect);

// Initialises the context and builds the root over `rect`; white-space separators of the whole area go to
// `target`.
void BuildRXYCBlocks(CRXYCContext& context, const TRXYCSource& source, CImageObject* target, CRXYCParams* params,
					 const ZObj::CRect& rect, bool includeVertWords);
// The same over the object extractor's containers and its working page image.
void BuildRXYCBlocks(CRXYCContext& context, CImageSourceObjects* source, CImageObject* target, CRXYCParams* params,
					 const ZObj::CRect& rect, bool includeVertWords);
// Cuts the tree; afterwards every leaf is final or has no acceptable cut.
void ProcessRXYCLeaves(CRXYCContext& context);
// The root; an internal error when there is none.
CRXYCBlock* GetRXYCRoot(CRXYCContext& context);

} // namespace DAEmbed_PAVO4

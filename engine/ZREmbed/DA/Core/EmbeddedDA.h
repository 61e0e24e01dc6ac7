#pragma once
// The page-analysis session: the only door into document analysis. A request builds one session per
// analysis of a page, calls one entry, copies the layout out and destroys the session. Each entry runs in
// a frame of the calling thread: the session's own page heap is the current memory manager, the root
// analysis parameter frame is installed and a fresh component pool serves the connected components; the
// frame is taken down on every exit. Everything the analysis allocates dies with the session's heap.

#include "DocumentObject.h"
#include "HugeRLEImageCreator.h"

#include <Barcode/FrontEnd/BarcodeEntry.h>
#include <ZREmbed/DA/Orientation/OrientationLayoutsBuilder.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/TextLayout/TextLayout.h>
#include <ZeltObj/src/FastHeapManager.h>

namespace DAEmbed_PAVO4 {

// A caller's block for the analysis of given blocks.
struct CGivenBlock {
	// Banded rectangles in full-resolution page coordinates.
	PAVO4::CRectRegion Region;
	// 0x2: light-on-dark text; 0x4: decide the inversion by detection (0x2 is then ignored).
	int32_t Attributes = 0;
	bool LineOption = false;
};

// Orientation codes of the page: quarter turns the request applies.
enum TPageOrientation { PO_Upright = 0, PO_QuarterTurn = 1, PO_HalfTurn = 2, PO_QuarterTurnBack = 3 };

class CEmbeddedDA : private IOrientationPageAnalysis {
public:
	CEmbeddedDA(const PAVO4::CRleImage& image, int32_t resolution, bool isCjk, bool noCjkAnalyzer, bool flag20);
	~CEmbeddedDA() override;
	CEmbeddedDA(const CEmbeddedDA&) = delete;
	CEmbeddedDA& operator=(const CEmbeddedDA&) = delete;

	// Lays out the whole page; with `detectOrientation` the recognizer (an internal error when null) also
	// decides how the page must be turned, and Orientation() tells.
	void AnalyzeLayout(CProgressStage& stage, bool detectOrientation, CRecognizersManager* recognizer);
	// Lays out text lines inside the caller's blocks (in their order).
	void AnalyzeGivenBlocks(CProgressStage& stage, const ZObj::CArray<CGivenBlock>& blocks);
	// Finds and reads the page's barcodes: the result holds one barcode line per barcode and no blocks.
	void FindBarcodes(const CBarcodeRecognitionParams& barcodeParams, CProgressStage& stage);
	// Replaces the target's contents by a copy of the result (an internal error without one).
	void GetLayout(PAVO4::CTextLayout& target) const;

	const PAVO4::CTextLayout* Result() const { return result; }
	int32_t Orientation() const { return orientation; }

private:
	PAVO4::CRleImage image;
	int32_t resolution;
	bool isCjk;
	bool noCjkAnalyzer;
	bool flag20;
	PAVO4::CFastHeapManager heap;
	PAVO4::CTextLayout* result;
	int32_t orientation;

	void RunAnalysis(CProgressStage& stage);
	// Extraction and the analyser the flags choose, on any page at any resolution; the caller owns the layout.
	PAVO4::CTextLayout* analyzePage(const PAVO4::CRleImage& page, int32_t pageResolution, CProgressStage* stage);
	PAVO4::CTextLayout* AnalyzeTurnedPage(const PAVO4::CRleImage& page, int pageResolution,
										  CProgressStage* stage) override;
	void RunOnGivenBlocks(CProgressStage& stage, const ZObj::CArray<CGivenBlock>& blocks);
	void RunBarcodeSearch(const CBarcodeRecognitionParams& barcodeParams, CProgressStage& stage);
	void replaceResult(PAVO4::CTextLayout* layout);
	template <class TBody> void runInFrame(TBody&& body);
};

class CImageSourceObjects;

// True when the detection finds more than half of the block's area inverted, judged on the extraction's
// letters and dark areas and on its page images.
bool DetectInvertedAreas(const CDocumentObject& block, const CImageSourceObjects& objects);

} // namespace DAEmbed_PAVO4

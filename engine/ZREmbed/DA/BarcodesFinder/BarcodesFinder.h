#pragma once
// The page barcode search of document analysis: candidates of every family from the hypotheses finder,
// each cut out of the full-resolution page and read by the barcode engine, the readings kept as the
// barcode lines of a new text layout (overlapping readings reduced to the larger one).

#include "BarcodeHypothesesFinder.h"

#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/TextLayout/TextLayout.h>
#include <ZREmbed/UnSup/RectRegion.h>

#include <functional>

namespace DAEmbed_PAVO4 {

class CObjectExtractor;

class CDABarcodesFinder {
public:
	// Neither is owned; `searchArea` holds band-sorted rectangles in object coordinates (may be empty).
	CDABarcodesFinder(const CObjectExtractor& objects, const PAVO4::CRectRegion& searchArea);

	// A new layout holding one barcode line per accepted reading; the caller owns it.
	PAVO4::CTextLayout* FindAndRecognize(const CBarcodeRecognitionParams& barcodeParams, CProgressStage& stage);
	void FindCandidates(const CBarcodeRecognitionParams& barcodeParams, ZObj::CArray<TBarcodeHypothesis>& candidates);
	// The reading of one candidate (its rectangle scaled to the page and clipped to it), or null when the
	// candidate lies wholly outside the page.
	PAVO4::CBarcodeTextLine* RecognizeCandidate(const TBarcodeHypothesis& candidate);

	// The candidate's rectangle in page-image pixels, clipped to the page (empty when wholly outside).
	static ZObj::CRect PageRect(const TRect16& candidate, int32_t factor, int32_t width, int32_t height);
	// Reads every candidate in order and keeps the accepted readings. A candidate whose reading raises an
	// internal or check error is skipped: one bad candidate does not cost the page its other barcodes.
	static void ReadCandidates(const ZObj::CArray<TBarcodeHypothesis>& candidates,
							   const std::function<PAVO4::CBarcodeTextLine*(const TBarcodeHypothesis&)>& read,
							   PAVO4::CTextLayout& layout);
	// A candidate that gave nothing is read again at twice the size when it may hold a small matrix symbol.
	static bool IsWorthEnlarging(const CBarcodeRecognitionParams& candidateParams, const ZObj::CRect& rect,
								 int32_t resolution);
	// The image with one pixel taken off the left and the top of every shape: a pixel stays black when its
	// left and upper neighbours are black too (the first row keeps its pixels but the first of each run).
	static PAVO4::CRleImage ThinLeftAndTop(const PAVO4::CRleImage& image);
	// A reading counts when something was decoded and it is not a lone ordinary letter.
	static bool IsAcceptedLine(const CBarcodeRecognitionParams& candidateParams, const PAVO4::CBarcodeTextLine& line);
	// Of two lines overlapping by more than half the smaller one, the smaller goes (the later on a tie).
	static void RemoveOverlappingLines(PAVO4::CTextLayout& layout);
	// Bounding box of a band-sorted region, the zero box when it is empty.
	static TRect16 SearchBox(const PAVO4::CRectRegion& area);

private:
	const CObjectExtractor& objects;
	const PAVO4::CRectRegion& searchArea;
	CBarcodePage page;
};

} // namespace DAEmbed_PAVO4

#include "EmbeddedDA.h"

#include "CjkDocumentAnalyzer.h"
#include "DAParameters.h"
#include "DocumentAnalyzer.h"
#include "InvertedText.h"
#include "LayoutTextImagesExtractor.h"

#include <ZREmbed/DA/BarcodesFinder/BarcodesFinder.h>
#include <ZREmbed/DA/Layout/ObjectExtractor.h>
#include <ZREmbed/DA/Orientation/OrientationExpert.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using PAVO4::CRectRegion;
using ZObj::CRect;

namespace {

// Progress share of the object extraction in every entry.
const int ExtractionShare = 20;
// The barcode road: the extraction, then the locators with the readings.
const int BarcodeExtractionShare = 30;
const int BarcodeSearchShare = 70;

// The page's objects: the object extraction's containers, and the additional tree that receives what
// leaves the document tree.
struct CExtractedObjects {
	CExtractedObjects(CHugeRLEPageImages& images, bool flag20, bool isCjk, bool verticalText)
		: Extractor(&images, flag20, isCjk, verticalText)
	{
		// Every analysis removes textures, reads light-on-dark text and turns ruled frames into rules.
		Extractor.DoReadInvertedText = true;
		Extractor.DoFindFrameLines = true;
		Extractor.DoRemoveTextures = true;
	}

	CObjectExtractor Extractor;
	CImageObject Leftovers;
};

} // namespace

CEmbeddedDA::CEmbeddedDA(const PAVO4::CRleImage& image, int32_t resolution, bool isCjk, bool noCjkAnalyzer, bool flag20)
	: image(image), resolution(resolution), isCjk(isCjk), noCjkAnalyzer(noCjkAnalyzer), flag20(flag20),
	  heap(PAVO4::FastHeapPageSize, ZObj::DefaultManager()), result(nullptr), orientation(PO_Upright)
{}

CEmbeddedDA::~CEmbeddedDA()
{
	ZObj::CMemoryManagerSwitcher switcher(&heap);
	delete result;
	result = nullptr;
}

template <class TBody> void CEmbeddedDA::runInFrame(TBody&& body)
{
	ZObj::CMemoryManagerSwitcher switcher(&heap);
	CDAParameters frame(resolution, isCjk, noCjkAnalyzer, flag20);
	CComponentPoolScope pool;
	body();
}

void CEmbeddedDA::replaceResult(PAVO4::CTextLayout* layout)
{
	delete result;
	result = layout;
}

void CEmbeddedDA::AnalyzeLayout(CProgressStage& stage, bool detectOrientation, CRecognizersManager* recognizer)
{
	runInFrame([&] {
		RunAnalysis(stage);
		if (detectOrientation) {
			if (recognizer == nullptr || result == nullptr) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: recognizer == nullptr || result == nullptr", 0);
			}
			// The expert lays out the turned page itself, through this session and the frame still in force.
			COrientationLayoutsBuilder layouts(image, resolution, *result, *this, &stage);
			COrientationExpert expert(layouts, *recognizer, &stage);
			orientation = expert.Decide();
		}
	});
}

void CEmbeddedDA::AnalyzeGivenBlocks(CProgressStage& stage, const ZObj::CArray<CGivenBlock>& blocks)
{
	runInFrame([&] { RunOnGivenBlocks(stage, blocks); });
}

void CEmbeddedDA::FindBarcodes(const CBarcodeRecognitionParams& barcodeParams, CProgressStage& stage)
{
	runInFrame([&] { RunBarcodeSearch(barcodeParams, stage); });
}

void CEmbeddedDA::GetLayout(PAVO4::CTextLayout& target) const
{
	if (result == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: result == nullptr", 0);
	}
	result->Assign(target);
}

void CEmbeddedDA::RunAnalysis(CProgressStage& stage)
{
	replaceResult(analyzePage(image, resolution, &stage));
}

PAVO4::CTextLayout* CEmbeddedDA::AnalyzeTurnedPage(const PAVO4::CRleImage& page, int pageResolution,
												   CProgressStage* stage)
{
	return analyzePage(page, pageResolution, stage);
}

PAVO4::CTextLayout* CEmbeddedDA::analyzePage(const PAVO4::CRleImage& page, int32_t pageResolution,
											 CProgressStage* stage)
{
	CHugeRLEPageImages images;
	CreatePageRLEImage(images, page, pageResolution, PIM_ChooseFactor);
	images.BuildReducedImages();
	const bool cjk = isCjk && !noCjkAnalyzer;
	CExtractedObjects objects(images, flag20, isCjk, cjk);
	objects.Extractor.Extract();
	if (stage != nullptr) {
		stage->AddPercent(ExtractionShare);
		stage->Callback().CheckContinue(false);
	}

	ZObj::CArray<CRect> workAreas;
	const CRect work(0, 0, images.ReducedWidth * images.Factor, images.ReducedHeight * images.Factor);
	if (work.top < work.bottom && work.left < work.right) {
		workAreas.Add(work);
	}
	if (cjk) {
		CCjkDocumentAnalyzer analyzer(&objects.Extractor, &objects.Extractor.Letters, workAreas);
		return analyzer.Analyze();
	}
	CDocumentAnalyzer analyzer(AnalysisSourceOf(objects.Extractor), workAreas, &objects.Extractor.Letters,
							   &objects.Leftovers, isCjk);
	return analyzer.Analyze();
}

void CEmbeddedDA::RunOnGivenBlocks(CProgressStage& stage, const ZObj::CArray<CGivenBlock>& blocks)
{
	CHugeRLEPageImages images;
	CreatePageRLEImage(images, image, resolution, PIM_ChooseFactor);
	images.BuildReducedImages();
	CExtractedObjects objects(images, flag20, isCjk, false);
	objects.Extractor.Extract();
	stage.AddPercent(ExtractionShare);
	stage.Callback().CheckContinue(false);

	const int32_t f = images.Factor;
	if (f <= 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: f <= 0", 0);
	}
	CDocumentObject root(DOK_Container);
	root.SetRect(CRect(0, 0, image.Width() / f, image.Height() / f));
	bool lineOption = false;
	for (int i = 0; i < blocks.Size(); i++) {
		const CGivenBlock& given = blocks[i];
		CDocumentObject* block = new CDocumentObject(DOK_Paragraph);
		root.AddChild(block);
		// Scaled down with every rectangle keeping at least one working row, never past the scaled bottom
		// of the last rectangle.
		const int32_t lastBottom = given.Region.IsEmpty() ? 0 : given.Region[given.Region.Size() - 1].bottom / f;
		for (int k = 0; k < given.Region.Size(); k++) {
			const CRect& r = given.Region[k];
			CRect scaled(r.left / f, r.top / f, r.right / f, r.bottom / f);
			if (scaled.top == scaled.bottom) {
				scaled.bottom = std::min(scaled.top + 1, lastBottom);
			}
			block->Region.AddRect(scaled);
		}
		CRect bounds;
		if (!block->Region.IsEmpty()) {
			bounds = CRect(block->Region[0].left, block->Region[0].top, block->Region[0].right,
						   block->Region[block->Region.Size() - 1].bottom);
			for (int k = 1; k < block->Region.Size(); k++) {
				bounds.left = std::min(bounds.left, block->Region[k].left);
				bounds.right = std::max(bounds.right, block->Region[k].right);
			}
		}
		block->SetRect(bounds);
		const bool inverted = (given.Attributes & 0x4) != 0 ? DetectInvertedAreas(*block, objects.Extractor)
															: (given.Attributes & 0x2) != 0;
		if (inverted) {
			block->KindFlags |= IOF_Inverted;
		}
		lineOption = lineOption || given.LineOption;
	}
	CLineCutObjects cutObjects;
	cutObjects.Letters = &objects.Extractor.Letters;
	cutObjects.NonText = &objects.Extractor.Separators;
	CLayoutTextImagesExtractor extractor(&root, images, cutObjects, lineOption);
	replaceResult(extractor.Extract());
}

void CEmbeddedDA::RunBarcodeSearch(const CBarcodeRecognitionParams& barcodeParams, CProgressStage& stage)
{
	CHugeRLEPageImages images;
	CreatePageRLEImage(images, image, resolution, PIM_ChooseFactor);
	images.BuildReducedImages();
	const bool cjk = isCjk && !noCjkAnalyzer;
	CExtractedObjects objects(images, flag20, isCjk, cjk);
	objects.Extractor.Extract();
	stage.AddPercent(BarcodeExtractionShare);
	stage.Callback().CheckContinue(false);
	// The search area is the working page, in the objects' coordinates.
	CRectRegion workAreas;
	const CRect work(0, 0, images.ReducedImage.Width(), images.ReducedImage.Height());
	if (work.top < work.bottom && work.left < work.right) {
		workAreas.AddRect(work);
	}
	CProgressStage search;
	search.InitSubStage(stage, BarcodeSearchShare);
	CDABarcodesFinder finder(objects.Extractor, workAreas);
	replaceResult(finder.FindAndRecognize(barcodeParams, search));
	search.Finish();
}

bool DetectInvertedAreas(const CDocumentObject& block, const CImageSourceObjects& objects)
{
	PAVO4::CBandRegion region;
	region.SetFromRects(block.Region.Rects());
	const CInversionDetectorParams params;
	return IsMostlyInverted(
		DetectInvertedText(params, region, objects.Letters, objects.InvertedAreas, objects.PageImages));
}

} // namespace DAEmbed_PAVO4

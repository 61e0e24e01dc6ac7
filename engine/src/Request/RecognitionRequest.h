#pragma once
// The per-call object behind every page function of the C interface. The export checks its arguments,
// builds one request on its stack, hands it the image, region and processing flags through the setters,
// calls one operation and destroys the request before it returns, on success and failure alike. The
// request owns every intermediate object of the call; nothing of it survives the call.
//
// It holds the caller's image and region, the processing flags, the progress and event callbacks, the
// recognition and barcode parameters, the recognizers manager (created once, stopped before anything it
// reads is freed), the grey copy of the page, the bilevel page images, the record of what was done to the
// page, the text layout with its prebuilt word rectangles, and the barcode result. Road-specific
// operations are added by the requests built on it.

#include <Barcode/FrontEnd/BarcodeEntry.h>
#include <Lectra/PavoApi.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>
#include <ZREmbed/Image/Manager/ImageTransformationInfo.h>
#include <ZREmbed/Image/Toolset/Image.h>
#include <ZREmbed/Recognizer/Manager/RecognizeLinesAdapter.h>
#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/TextLayout/PrebuiltLayoutInfo.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/Object.h>
#include <ZObj/Rect.h>

#include <memory>

class CRecognitionParams;
class IRecognizersManager;

namespace PAVO4 {

class CRecognitionRequest {
public:
	// Processing flags read by the page stages.
	static constexpr unsigned int SkipDeskew = 0x1;
	static constexpr unsigned int AdaptiveBinarization = 0x800;
	static constexpr unsigned int ColourDetection = 0x1000;
	// Handed to the recognizer pool and the recognizers manager as is.
	static constexpr unsigned int ManagerFlag200 = 0x200;
	// Pixels the binarized rectangle grows by around the region when the margin is on.
	static const int RegionMargin = 16;

	CRecognitionRequest(void* progressData, TPavoProgressCallback progressFunction, void* eventData,
						TPavoEventCallback eventFunction);
	virtual ~CRecognitionRequest();
	CRecognitionRequest(const CRecognitionRequest&) = delete;
	CRecognitionRequest& operator=(const CRecognitionRequest&) = delete;

	// The caller's record, validated and read in place; a barcode image estimates a missing resolution
	// with the barcode rule. Check errors of the validation propagate.
	void SetImage(const CZeltImage* image, bool barcodeImage);
	// Replaces the region by the rectangles (validated); needs the image.
	void SetRegion(int count, const ZObj::CRect* rects);
	void SetRegion(const ZObj::CRect& rect);
	// Stores the flags; the prebuilt-words bit goes when no event function is set.
	void SetProcessingFlags(unsigned int flags);
	// Replaces the recognition parameters (check errors of the language list propagate). A non-null
	// `externalRecognizer` points to the caller's reference to an object that must implement the line
	// recognizer interface (an internal error otherwise, the new parameters already in place); the request
	// then keeps a reference to it and recognises through it on a grey copy of the page.
	void SetRecognitionParams(const int* languages, const void* patterns, const void* const* extraPatterns,
							  const void* const* dictionaries, const void* const* keywords,
							  const ZObj::CPtr<ZObj::IObject>* externalRecognizer, uint32_t recognitionMode,
							  int confidenceLevel);
	// Replaces the barcode settings of the call; the three options as 0 or 1.
	void SetBarcodeParams(int types, int orientations, int linearModes, int option1, int option2, int option3,
						  int codePage, int unknownLetter);
	// Validates the parameters (without the keyword check) and adjusts the flags to their languages: a CJK
	// language sets 0x10, and 0x10 clears 0x400. Run at the start of the page and block recognition.
	void AdjustFlagsForLanguages();
	// The business-card form: validates with the keyword check, clears 0x100; a CJK language sets 0x10 and
	// 0x40; 0x10 clears 0x400 and 0x100.
	void AdjustFlagsForBusinessCard();
	// Creates the recognizers manager once (a later call does nothing) and makes it the current call's
	// manager: one worker over the external recognizer's grey pages when one is set, the session's
	// recognition thread count otherwise.
	void CreateRecognizersManager();
	// The grey copy of the input, at the request's resolution.
	void ConvertInputToGray();

	// Binarizes (and, unless flag 0x1, deskews) the page and hands out the 1-bit page and the 8-byte
	// transformation record (skew numerator, denominator) as result buffers of the session.
	void PreprocessImageToBuffer(CZeltImage** imageBuffer, void** transformationBuffer);

	// Stages of the page road; `share` is a percentage of the parent stage's span.
	void Preprocess(CProgressStage& parent, int share, bool margin);
	void BinarizePage(CProgressStage& parent, int share, bool margin);
	void DeskewPage(CProgressStage& parent, int share);
	void ReleasePageImages();
	// Word rectangles of every line of the layout, cut by the manager without recognition, mapped back to
	// the page frame.
	void BuildPrebuiltWordsInfo();
	// Layout analysis of the working page (document analysis) into the request's text layout. Page
	// orientation needs a line recognizer, which the engine does not have yet: with flag 0x2 the page is
	// analysed as it lies and the rotation stays 0.
	void AnalyzePage(CProgressStage& parent, int share);
	void AnalyzeLayout(CProgressStage& parent, int share);
	// Layout analysis inside the caller's blocks (flat-buffer block records, caller-image coordinates).
	void AnalyzeGivenBlocks(CProgressStage& parent, int share, int blockCount, const TPavoTextBlock* blocks);
	// Request operations: the analysed layout without recognition, the rectangles of its text lines, and
	// the word rectangles of every line before recognition. Each result buffer belongs to the caller.
	void AnalyzeImage(TPavoLayout** layoutBuffer, int* rotation);
	void GetTextLines(TPavoRectList** linesBuffer);
	void PrebuildWordsInfo(void** prebuiltInfoBuffer, int* rotation);
	// Recognises every line of the layout on the manager's workers, then releases the colour page image
	// (text colours are not detected yet).
	void RecognizeLayout(CProgressStage& parent, int share);

	unsigned int ProcessingFlags() const { return flags.Value(); }
	const CRleImage& PageImage() const { return pageImage; }
	const CRleImage& WorkingPageImage() const { return workingPageImage; }
	const CRleImage& ColourPageImage() const { return colourPageImage; }
	const CImageTransformationInfo& TransformationInfo() const { return transformationInfo; }
	const CImageResolution& Resolution() const { return resolution; }
	const CZeltImage& GrayImage() const { return grayImage; }
	bool BusinessCardMode() const { return businessCardMode; }
	const CRecognitionParams* RecognitionParams() const { return recognitionParams.get(); }
	const CBarcodeRecognitionParams* BarcodeParams() const { return barcodeParams.get(); }
	IRecognizersManager* RecognizersManager() const { return recognizersManager; }
	const Scrivo16::IRecognizeLinesAdapter* ExternalRecognizer() const { return externalRecognizer.Ptr(); }
	const CTextLayout* TextLayout() const { return textLayout.get(); }
	const CPrebuiltTextLayoutInfo* PrebuiltLayoutInfo() const { return prebuiltLayoutInfo.get(); }
	const CBarcodeTextLine* BarcodeLine() const { return barcodeLine.get(); }
	// The rectangle BinarizePage binarizes.
	ZObj::CRect BinarizationRect(bool margin) const;

protected:
	CProgressCallback progress;
	CEventCallback event;
	CImageDataInput* input;
	CProcessingFlags flags;
	bool businessCardMode;
	std::unique_ptr<CRecognitionParams> recognitionParams;
	std::unique_ptr<CBarcodeRecognitionParams> barcodeParams;
	IRecognizersManager* recognizersManager;
	CZeltImage grayImage;
	Image_PAVO4::CByteArray grayPixels;
	ZObj::CPtr<Scrivo16::IRecognizeLinesAdapter> externalRecognizer;
	CRleImage colourPageImage;
	CRleImage pageImage;
	CRleImage workingPageImage;
	CImageResolution resolution;
	CImageTransformationInfo transformationInfo;
	std::unique_ptr<CPrebuiltTextLayoutInfo> prebuiltLayoutInfo;
	std::unique_ptr<CTextLayout> textLayout;
	std::unique_ptr<CBarcodeTextLine> barcodeLine;

	void ExportPreprocessedImage(CZeltImage** imageBuffer, void** transformationBuffer);
};

} // namespace PAVO4

#pragma once
// The per-call object behind every page function of the C interface. The export checks its arguments,
// builds one request on its stack, hands it the image, region and processing flags through the setters,
// calls one operation and destroys the request before it returns, on success and failure alike. The
// request owns every intermediate object of the call; nothing of it survives the call.
//
// This base holds what every page road shares: the caller's image and region, the processing flags, the
// progress and event callbacks, the grey copy of the page, the bilevel page images and the record of what
// was done to the page. The road-specific operations and members (recognition, layout, barcodes) are added
// by the requests built on it.

#include <Lectra/PavoApi.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>
#include <ZREmbed/Image/Manager/ImageTransformationInfo.h>
#include <ZREmbed/Image/Toolset/Image.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Rect.h>

namespace PAVO4 {

class CRecognitionRequest {
public:
	// Processing flags read by the page stages.
	static constexpr unsigned int SkipDeskew = 0x1;
	static constexpr unsigned int AdaptiveBinarization = 0x800;
	static constexpr unsigned int ColourDetection = 0x1000;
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

	unsigned int ProcessingFlags() const { return flags.Value(); }
	const CRleImage& PageImage() const { return pageImage; }
	const CRleImage& WorkingPageImage() const { return workingPageImage; }
	const CRleImage& ColourPageImage() const { return colourPageImage; }
	const CImageTransformationInfo& TransformationInfo() const { return transformationInfo; }
	const CImageResolution& Resolution() const { return resolution; }
	const CZeltImage& GrayImage() const { return grayImage; }
	// The rectangle BinarizePage binarizes.
	ZObj::CRect BinarizationRect(bool margin) const;

protected:
	CProgressCallback progress;
	CEventCallback event;
	CImageDataInput* input;
	CProcessingFlags flags;
	bool businessCardMode;
	CZeltImage grayImage;
	Image_PAVO4::CByteArray grayPixels;
	CRleImage colourPageImage;
	CRleImage pageImage;
	CRleImage workingPageImage;
	CImageResolution resolution;
	CImageTransformationInfo transformationInfo;

	// Whether the page road keeps a grey copy of the page (an external line recognizer reads it).
	virtual bool needsGrayImage() const { return false; }
	void exportPreprocessedImage(CZeltImage** imageBuffer, void** transformationBuffer);
};

} // namespace PAVO4

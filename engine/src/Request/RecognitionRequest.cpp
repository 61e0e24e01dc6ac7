#include "RecognitionRequest.h"

#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Image/Binarizer/Binarizer.h>
#include <ZREmbed/Image/Deskew/Deskew.h>
#include <ZREmbed/Image/Manager/OutputImages.h>
#include <ZREmbed/Image/Toolset/MemoryImage.h>

#include <ZObj/Exceptions.h>

namespace PAVO4 {

namespace {

// Progress shares of the preprocessing stages.
const int BinarizationShare = 90;
const int DeskewShare = 10;

} // namespace

CRecognitionRequest::CRecognitionRequest(void* progressData, TPavoProgressCallback progressFunction, void* eventData,
										 TPavoEventCallback eventFunction)
	: input(nullptr), businessCardMode(false), grayImage()
{
	progress.Init(progressData, progressFunction);
	event.SetEventCallback(eventData, eventFunction);
	flags.Clear();
}

CRecognitionRequest::~CRecognitionRequest()
{
	workingPageImage.Release();
	pageImage.Release();
	colourPageImage.Release();
	delete input;
}

void CRecognitionRequest::SetImage(const CZeltImage* image, bool barcodeImage)
{
	CImageDataInput* created = new CImageDataInput(image, barcodeImage ? RS_Barcode : RS_Page);
	delete input;
	input = created;
	transformationInfo.SourceWidth = image->ImageWidth;
	transformationInfo.SourceHeight = image->ImageHeight;
	resolution.Set(input->Resolution(), input->ResolutionSource());
}

void CRecognitionRequest::SetRegion(int count, const ZObj::CRect* rects)
{
	ZOBJ_ASSERT(input != nullptr);
	input->SetRegion(count, rects);
}

void CRecognitionRequest::SetRegion(const ZObj::CRect& rect)
{
	SetRegion(1, &rect);
}

void CRecognitionRequest::SetProcessingFlags(unsigned int value)
{
	if (event.Callback == nullptr) {
		value &= ~CProcessingFlags::PrebuildWordsInfo;
	}
	flags.Set(value);
}

void CRecognitionRequest::ConvertInputToGray()
{
	ZOBJ_ASSERT(input != nullptr);
	Image_PAVO4::ConvertToGray(*input->Image(), grayImage, grayPixels);
	grayImage.Resolution = resolution.Resolution();
}

ZObj::CRect CRecognitionRequest::BinarizationRect(bool margin) const
{
	ZOBJ_ASSERT(input != nullptr);
	const CZeltImage& image = *input->Image();
	if ((flags.Value() & ColourDetection) != 0) {
		// The second image of colour detection covers the whole page, last row and column included.
		return ZObj::CRect(0, 0, image.ImageWidth, image.ImageHeight);
	}
	const CRectRegion& region = input->Region();
	ZObj::CRect rect;
	if (!region.IsEmpty()) {
		rect = ZObj::CRect(region[0].left, region.FirstTop(), region[0].right, region.LastBottom());
		for (int i = 1; i < region.Size(); i++) {
			rect.left = region[i].left < rect.left ? region[i].left : rect.left;
			rect.right = region[i].right > rect.right ? region[i].right : rect.right;
		}
	}
	if (margin) {
		// 64-bit sums: a region near the 32-bit limit must not wrap.
		const long long left = static_cast<long long>(rect.left) - RegionMargin;
		const long long top = static_cast<long long>(rect.top) - RegionMargin;
		long long right = static_cast<long long>(rect.right) + RegionMargin;
		long long bottom = static_cast<long long>(rect.bottom) + RegionMargin;
		right = right > left ? right : left;
		bottom = bottom > top ? bottom : top;
		const long long l = left > 0 ? left : 0;
		const long long t = top > 0 ? top : 0;
		const long long r = right < image.ImageWidth ? right : image.ImageWidth;
		const long long b = bottom < image.ImageHeight ? bottom : image.ImageHeight;
		rect = l < r && t < b
				   ? ZObj::CRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b))
				   : ZObj::CRect();
	}
	return rect;
}

void CRecognitionRequest::Preprocess(CProgressStage& parent, int share, bool margin)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	if (needsGrayImage()) {
		ConvertInputToGray();
	} else {
		grayImage.Image = nullptr;
		grayPixels.FreeBuffer();
	}
	BinarizePage(stage, BinarizationShare, margin);
	DeskewPage(stage, DeskewShare);
	stage.Finish();
}

void CRecognitionRequest::BinarizePage(CProgressStage& parent, int share, bool margin)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	ZOBJ_ASSERT(input != nullptr);
	const ZObj::CRect rect = BinarizationRect(margin);
	CBinarizationParams params;
	params.SetFromProcessingFlags(flags.Value());
	pageImage.Release();
	Binarize(params, pageImage, *input->Image(), resolution.Resolution(), rect, stage);
	if ((flags.Value() & ColourDetection) != 0) {
		colourPageImage.Release();
		Binarize(params, colourPageImage, *input->Image(), resolution.Resolution(), rect, stage);
	}
	transformationInfo.RotationCode = 0;
	transformationInfo.PageWidth = pageImage.Width();
	transformationInfo.PageHeight = pageImage.Height();
	stage.Finish();
}

void CRecognitionRequest::DeskewPage(CProgressStage& parent, int share)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	ZOBJ_ASSERT(!pageImage.IsNull());
	workingPageImage = pageImage;
	ZObj::rational slope(0, 1);
	if ((flags.Value() & SkipDeskew) == 0) {
		DeskewImage(workingPageImage, grayImage.Image != nullptr ? &grayImage : nullptr, resolution.Resolution(),
					slope);
	}
	transformationInfo.SkewNumerator = slope.Numerator();
	transformationInfo.SkewDenominator = slope.Denominator();
	transformationInfo.DeskewedWidth = workingPageImage.Width();
	transformationInfo.DeskewedHeight = workingPageImage.Height();
	stage.Finish();
}

void CRecognitionRequest::ReleasePageImages()
{
	pageImage.Release();
	workingPageImage.Release();
}

void CRecognitionRequest::PreprocessImageToBuffer(CZeltImage** imageBuffer, void** transformationBuffer)
{
	TraceToSessionLog(L"Begin PreprocessImage");
	*imageBuffer = nullptr;
	*transformationBuffer = nullptr;
	businessCardMode = false;
	CProgressStage root;
	root.InitRoot(progress);
	Preprocess(root, 100, true);
	exportPreprocessedImage(imageBuffer, transformationBuffer);
	root.Finish();
}

void CRecognitionRequest::exportPreprocessedImage(CZeltImage** imageBuffer, void** transformationBuffer)
{
	ZOBJ_ASSERT(!workingPageImage.IsNull() && input != nullptr);
	COutputBufferHolder image;
	// The caller's own resolution value goes out, 0 included, not an estimate.
	WriteBinaryImageToBuffer(workingPageImage, input->Image()->Resolution, image);
	COutputBufferHolder transformation;
	transformationInfo.WriteToBuffer(transformation);
	*imageBuffer = static_cast<CZeltImage*>(image.Detach());
	*transformationBuffer = transformation.Detach();
}

} // namespace PAVO4

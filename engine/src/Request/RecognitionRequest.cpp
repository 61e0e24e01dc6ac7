#include "RecognitionRequest.h"

#include <Manager/GrayscaleRecognizersManager.h>
#include <Manager/MultiThreadingRecognizersManager.h>
#include <Manager/ZREmbedModule.h>
#include <Session/EngineSession.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/DA/Core/LineWords.h>
#include <ZREmbed/Image/Binarizer/Binarizer.h>
#include <ZREmbed/Image/Deskew/Deskew.h>
#include <ZREmbed/Image/Manager/OutputImages.h>
#include <ZREmbed/Image/Toolset/MemoryImage.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizerFront.h>

#include <ZObj/Exceptions.h>

namespace PAVO4 {

namespace {

// Progress shares of the preprocessing stages.
const int BinarizationShare = 90;
const int DeskewShare = 10;

} // namespace

CRecognitionRequest::CRecognitionRequest(void* progressData, TPavoProgressCallback progressFunction, void* eventData,
										 TPavoEventCallback eventFunction)
	: input(nullptr), businessCardMode(false), recognizersManager(nullptr), grayImage()
{
	progress.Init(progressData, progressFunction);
	event.SetEventCallback(eventData, eventFunction);
	flags.Clear();
}

CRecognitionRequest::~CRecognitionRequest()
{
	// The manager's workers read the parameters, the grey image and the layout: they stop before any of it
	// is freed, and the call forgets the manager. Nothing may leave a destructor: a failure to stop here
	// is left to the manager's own destructor, which stops it as well.
	if (recognizersManager != nullptr) {
		try {
			recognizersManager->Finish();
			Quenta_PAVO4::CModuleBase::CContextBase* current = CurrentZREmbedModule().CurrentContext();
			CZREmbedModule::CContext* context = static_cast<CZREmbedModule::CContext*>(current);
			if (context != nullptr && context->RecognizersManager() == recognizersManager) {
				context->SetRecognizersManager(nullptr);
			}
		} catch (...) {
		}
	}
	barcodeLine.reset();
	textLayout.reset();
	prebuiltLayoutInfo.reset();
	workingPageImage.Release();
	pageImage.Release();
	colourPageImage.Release();
	externalRecognizer.Release();
	grayPixels.FreeBuffer();
	delete recognizersManager;
	barcodeParams.reset();
	recognitionParams.reset();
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

void CRecognitionRequest::SetRecognitionParams(const int* languages, const void* patterns,
											   const void* const* extraPatterns, const void* const* dictionaries,
											   const void* const* keywords,
											   const ZObj::CPtr<ZObj::IObject>* externalRecognizerObject,
											   uint32_t recognitionMode, int confidenceLevel)
{
	recognitionParams.reset(new CRecognitionParams(languages, patterns, extraPatterns, dictionaries, keywords,
												   recognitionMode, confidenceLevel));
	if (externalRecognizerObject != nullptr) {
		ZObj::CPtr<Scrivo16::IRecognizeLinesAdapter> adapter =
			ZObj::CastTo<Scrivo16::IRecognizeLinesAdapter>(*externalRecognizerObject);
		ZOBJ_ASSERT(!adapter.IsNull());
		externalRecognizer = adapter;
	}
}

void CRecognitionRequest::SetBarcodeParams(int types, int orientations, int linearModes, int option1, int option2,
										   int option3, int codePage, int unknownLetter)
{
	std::unique_ptr<CBarcodeRecognitionParams> record(new CBarcodeRecognitionParams());
	CBarcodeRecognitionParams::Init(*record, types, orientations, linearModes, option1 != 0, option2 != 0, option3 != 0,
									codePage, unknownLetter);
	barcodeParams = std::move(record);
}

void CRecognitionRequest::AdjustFlagsForLanguages()
{
	ZOBJ_ASSERT(recognitionParams != nullptr);
	recognitionParams->Validate(false);
	flags.AdjustForLanguages(recognitionParams->HasCjkLanguages());
}

void CRecognitionRequest::AdjustFlagsForBusinessCard()
{
	ZOBJ_ASSERT(recognitionParams != nullptr);
	recognitionParams->Validate(true);
	flags.AdjustForBusinessCard(recognitionParams->HasCjkLanguages());
}

void CRecognitionRequest::CreateRecognizersManager()
{
	if (recognizersManager != nullptr) {
		return;
	}
	ZOBJ_ASSERT(recognitionParams != nullptr);
	CZREmbedModule::CContext& context =
		Quenta_PAVO4::CurrentContextOf<CZREmbedModule::CContext>(CurrentZREmbedModule());
	const unsigned int value = flags.Value();
	const bool cjkRecognizer = (value & CProcessingFlags::CjkRecognizer) != 0;
	const bool flag200 = (value & ManagerFlag200) != 0;
	const bool flag100 = (value & CProcessingFlags::BusinessCardCleared) != 0;
	if (!externalRecognizer.IsNull()) {
		// The external recognizer reads whole pages at once: one worker is all the inner manager needs.
		std::unique_ptr<CMultiThreadingRecognizersManager> inner(new CMultiThreadingRecognizersManager(
			recognitionParams.get(), resolution.Resolution(), cjkRecognizer, flag200, flag100, businessCardMode, 1));
		recognizersManager = new CGrayscaleRecognizersManager(externalRecognizer.Ptr(), inner.get());
		inner.release();
	} else {
		recognizersManager = new CMultiThreadingRecognizersManager(recognitionParams.get(), resolution.Resolution(),
																   cjkRecognizer, flag200, flag100, businessCardMode,
																   CurrentSession().RecognizerThreadsCount);
	}
	context.SetRecognizersManager(recognizersManager);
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
	if (!externalRecognizer.IsNull()) {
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

void CRecognitionRequest::BuildPrebuiltWordsInfo()
{
	ZOBJ_ASSERT(textLayout != nullptr);
	prebuiltLayoutInfo.reset();
	prebuiltLayoutInfo.reset(new CPrebuiltTextLayoutInfo());
	textLayout->BuildPrebuiltInfo(*prebuiltLayoutInfo);
	if (GetRecognizerFrontFactory() == nullptr) {
		// Without recognizers the words are cut by the layout analysis' own word builder, in an analysis
		// context of the calling thread.
		CRecognitionEngineContextScope context;
		DAEmbed_PAVO4::CutLayoutWords(*textLayout, resolution.Resolution(), *prebuiltLayoutInfo);
	} else {
		CreateRecognizersManager();
		// No grey image goes with the words: cutting reads the bilevel line images only.
		for (int b = 0; b < prebuiltLayoutInfo->Blocks.Size(); b++) {
			CPrebuiltTextBlockInfo& block = prebuiltLayoutInfo->Blocks[b];
			for (int l = 0; l < block.Lines.Size(); l++) {
				recognizersManager->PrebuildWordsInfo(textLayout->Blocks[b].LineImages[l], 0, block.Lines[l]);
			}
		}
	}
	prebuiltLayoutInfo->Transform(transformationInfo);
}

void CRecognitionRequest::RecognizeLayout(CProgressStage& parent, int share)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	CreateRecognizersManager();
	ZOBJ_ASSERT(recognizersManager != nullptr && textLayout != nullptr);
	recognizersManager->RecognizeBlocks(textLayout->Blocks, grayImage.Image != nullptr ? &grayImage : nullptr, &stage);
	// The second page image served colour detection only; it goes as soon as recognition is done.
	colourPageImage.Release();
	stage.Finish();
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
	ExportPreprocessedImage(imageBuffer, transformationBuffer);
	root.Finish();
}

void CRecognitionRequest::ExportPreprocessedImage(CZeltImage** imageBuffer, void** transformationBuffer)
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

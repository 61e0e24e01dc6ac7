#include "BarcodeRequest.h"

#include <Manager/ZREmbedModule.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/DA/Core/EmbeddedDA.h>

#include <ZObj/Exceptions.h>

namespace PAVO4 {

namespace {

// Progress shares of the barcode road.
const int BinarizationShare = 40;
const int DecodingShare = 60;
const int PagePreprocessShare = 50;
const int PageSearchShare = 50;

// Hands the barcode engine's progress to the request's stage and the caller's callback.
class CCallbackForBarcodeRecognizer : public Barcodes_PAVO4::IBarcodeRecognizerCallbackForPavo {
public:
	CCallbackForBarcodeRecognizer(CProgressStage& parent, int share) { stage.InitSubStage(parent, share); }
	bool OnProgress(int percent) override
	{
		stage.SetPercent(percent);
		return stage.Callback().IsContinued();
	}
	void Finish() { stage.Finish(); }

private:
	CProgressStage stage;
};

} // namespace

CBarcodeRequest::CBarcodeRequest(void* progressData, TPavoProgressCallback progressFunction)
	: CRecognitionRequest(progressData, progressFunction, nullptr, nullptr)
{}

CBarcodeRequest::~CBarcodeRequest() {}

void CBarcodeRequest::RecognizeBarcode(void** resultBuffer)
{
	TraceToSessionLog(L"Begin RecognizeBarcode");
	*resultBuffer = nullptr;
	businessCardMode = false;
	CProgressStage root;
	root.InitRoot(progress);
	DecodePageBarcode(root, 100);
	ZOBJ_ASSERT(barcodeLine != nullptr);
	COutputBufferHolder holder;
	barcodeLine->ExportToBuffer(holder);
	*resultBuffer = holder.Detach();
	root.Finish();
}

void CBarcodeRequest::DecodePageBarcode(CProgressStage& parent, int share)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	BinarizePage(stage, BinarizationShare, true);
	ZObj::CArray<TPavoChar> letters;
	CCallbackForBarcodeRecognizer callback(stage, DecodingShare);
	ZOBJ_ASSERT(input != nullptr && barcodeParams != nullptr);
	// A page without black binarizes to no image; it still gets the engine's no-result answer.
	const ZObj::CRect rect = BinarizationRect(true);
	const int width = pageImage.IsNull() ? rect.Width() : pageImage.Width();
	const int height = pageImage.IsNull() ? rect.Height() : pageImage.Height();
	ZObj::CArray<ZObj::uint32> whiteRows;
	if (pageImage.IsNull()) {
		whiteRows.Add(0xFFFF7FFFu, height);
	}
	const ZObj::uint32* rows =
		pageImage.IsNull() ? whiteRows.GetPtr() : reinterpret_cast<const ZObj::uint32*>(pageImage.Rows());
	const int words = pageImage.IsNull() ? height : pageImage.GetDataLength();
	int type = 0;
	const bool done = RecognizeBarcodeForPavo(height, width, rows, words, input->Image()->Resolution, *barcodeParams,
											  letters, &type, &callback);
	if (!done) {
		ZObj::ThrowUserException();
	}
	barcodeLine.reset(new CBarcodeTextLine(ZObj::CRect(0, 0, width, height), type, letters.GetPtr(), letters.Size()));
	callback.Finish();
	stage.Finish();
}

void CBarcodeRequest::ExtractBarcodes(TPavoLayout** layoutBuffer)
{
	TraceToSessionLog(L"Begin ExtractBarcodes");
	*layoutBuffer = nullptr;
	businessCardMode = false;
	CProgressStage root;
	root.InitRoot(progress);
	Preprocess(root, PagePreprocessShare, true);
	FindPageBarcodes(root, PageSearchShare);
	ZOBJ_ASSERT(textLayout != nullptr);
	textLayout->Transform(transformationInfo);
	COutputBufferHolder holder;
	textLayout->ExportToBuffer(holder);
	*layoutBuffer = static_cast<TPavoLayout*>(holder.Detach());
	root.Finish();
}

void CBarcodeRequest::FindPageBarcodes(CProgressStage& parent, int share)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	ZOBJ_ASSERT(barcodeParams != nullptr);
	textLayout.reset(new CTextLayout());
	// A page without black has no working image and no barcode.
	if (!workingPageImage.IsNull()) {
		CRecognitionEngineContextScope context;
		DAEmbed_PAVO4::CEmbeddedDA session(workingPageImage, resolution.Resolution(), false, false, false);
		session.FindBarcodes(*barcodeParams, stage);
		session.GetLayout(*textLayout);
	}
	stage.Finish();
}

} // namespace PAVO4

// Reading the barcode that fills an image, and every barcode of a page.

#include "EngineDll/GlobalSession.h"

#include <Request/BarcodeRequest.h>
#include <Session/CallFrame.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>

extern "C" PAVO_API int PavoRecognizeBarcode(CEngineSession* session, const CZeltImage* image, int barcodeTypes,
											 int orientations, int linearModes, int barcodeOption1, int barcodeOption2,
											 int barcodeOption3, int codePage, int unknownLetter, void** resultBuff,
											 void* callbackData, TPavoProgressCallback progressCallback)
{
	return RunInCallFrame(session, "PavoRecognizeBarcode", [&] {
		PAVO4::PrecheckZeltImage(image, false);
		if (resultBuff == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`resultBuff` argument is null.");
		}
		*resultBuff = nullptr;
		PAVO4::CBarcodeRequest request(callbackData, progressCallback);
		request.SetImage(image, true);
		request.SetBarcodeParams(barcodeTypes, orientations, linearModes, barcodeOption1, barcodeOption2,
								 barcodeOption3, codePage, unknownLetter);
		request.RecognizeBarcode(resultBuff);
	});
}

extern "C" PAVO_API int ZeltRecognizeBarcode(const CZeltImage* image, int barcodeTypes, int orientations,
											 int linearModes, int barcodeOption1, int barcodeOption2,
											 int barcodeOption3, int codePage, int unknownLetter, void** resultBuff,
											 TZeltProgressCallback progressCallback)
{
	return CallOnGlobalSession1(PavoRecognizeBarcode, image, barcodeTypes, orientations, linearModes, barcodeOption1,
								barcodeOption2, barcodeOption3, codePage, unknownLetter, resultBuff,
								ZeltProgressUserData(progressCallback), ForwardZeltProgress);
}

namespace {

// The letter that stands for undecodable letters of page barcodes; the caller cannot choose it.
const int PageUnknownLetter = 0x5E;

} // namespace

extern "C" PAVO_API int PavoExtractBarcodes(CEngineSession* session, const CZeltImage* image, int barcodeTypes,
											int orientations, int linearModes, int barcodeOption1, int barcodeOption2,
											int barcodeOption3, int codePage, TPavoLayout** layoutBuff,
											void* callbackData, TPavoProgressCallback progressCallback)
{
	return RunInCallFrame(session, "PavoExtractBarcodes", [&] {
		PAVO4::PrecheckZeltImage(image, false);
		if (layoutBuff == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`layoutBuff` argument is null.");
		}
		*layoutBuff = nullptr;
		PAVO4::CBarcodeRequest request(callbackData, progressCallback);
		request.SetImage(image, true);
		request.SetBarcodeParams(barcodeTypes, orientations, linearModes, barcodeOption1, barcodeOption2,
								 barcodeOption3, codePage, PageUnknownLetter);
		request.ExtractBarcodes(layoutBuff);
	});
}

extern "C" PAVO_API int ZeltExtractBarcodes(const CZeltImage* image, int barcodeTypes, int orientations,
											int linearModes, int barcodeOption1, int barcodeOption2, int barcodeOption3,
											int codePage, TPavoLayout** layoutBuff,
											TZeltProgressCallback progressCallback)
{
	return CallOnGlobalSession1(PavoExtractBarcodes, image, barcodeTypes, orientations, linearModes, barcodeOption1,
								barcodeOption2, barcodeOption3, codePage, layoutBuff,
								ZeltProgressUserData(progressCallback), ForwardZeltProgress);
}

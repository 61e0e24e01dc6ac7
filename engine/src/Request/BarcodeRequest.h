#pragma once
// The request behind the barcode export: it binarizes the caller's image (or the box of its region) and
// hands the runs to the barcode engine, whose result becomes one barcode record.

#include "RecognitionRequest.h"

namespace PAVO4 {

class CBarcodeRequest : public CRecognitionRequest {
public:
	CBarcodeRequest(void* progressData, TPavoProgressCallback progressFunction);
	~CBarcodeRequest() override;

	// Decodes the barcode that fills the image into a result buffer holding one barcode record.
	void RecognizeBarcode(void** resultBuffer);
	void DecodePageBarcode(CProgressStage& parent, int share);
};

} // namespace PAVO4

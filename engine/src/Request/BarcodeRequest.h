#pragma once
// The requests behind the barcode exports: one barcode that fills the image (the caller's image or the box
// of its region is binarized and its runs go to the barcode engine, whose result becomes one barcode
// record), and every barcode of a page (the page is preprocessed, document analysis finds the candidates
// and the barcode engine reads each; the barcodes go out as the barcode blocks of a flat layout).

#include "RecognitionRequest.h"

namespace PAVO4 {

class CBarcodeRequest : public CRecognitionRequest {
public:
	CBarcodeRequest(void* progressData, TPavoProgressCallback progressFunction);
	~CBarcodeRequest() override;

	// Decodes the barcode that fills the image into a result buffer holding one barcode record.
	void RecognizeBarcode(void** resultBuffer);
	void DecodePageBarcode(CProgressStage& parent, int share);
	// Finds and reads every barcode of the page into a flat layout buffer (caller-image coordinates).
	void ExtractBarcodes(TPavoLayout** layoutBuffer);
	void FindPageBarcodes(CProgressStage& parent, int share);
};

} // namespace PAVO4

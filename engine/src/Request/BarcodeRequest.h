#pragma once
// The request behind the barcode export: it binarizes the caller's image (or the box of its region) and
// hands the runs to the barcode engine, whose result becomes one barcode record.

#include "RecognitionRequest.h"

#include <Barcode/FrontEnd/BarcodeEntry.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <memory>

namespace PAVO4 {

class CBarcodeRequest : public CRecognitionRequest {
public:
	CBarcodeRequest(void* progressData, TPavoProgressCallback progressFunction);
	~CBarcodeRequest() override;

	// Stores the barcode settings of the call; the three options as 0 or 1.
	void SetBarcodeParams(int types, int orientations, int linearModes, int option1, int option2, int option3,
						  int codePage, int unknownLetter);
	// Decodes the barcode that fills the image into a result buffer holding one barcode record.
	void RecognizeBarcode(void** resultBuffer);
	void DecodePageBarcode(CProgressStage& parent, int share);

	const CBarcodeTextLine* BarcodeLine() const { return barcodeLine.get(); }

private:
	std::unique_ptr<CBarcodeRecognitionParams> barcodeParams;
	std::unique_ptr<CBarcodeTextLine> barcodeLine;
};

} // namespace PAVO4

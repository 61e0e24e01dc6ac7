#pragma once
// Codabar: seven elements per character, two widths; start and stop characters A to D kept in the text
// as marked letters; an optional modulo-16 check character before the stop.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

class CBarcodeCodabar : public CBarcodeModel {
public:
	explicit CBarcodeCodabar(bool checkCharacter);

	void GetRatioBounds(int& low, int& high) const override;
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	bool IsStartStopLetter(const CBarcodeTextElement& letter) const override;
	const wchar_t* GetName() const override { return L"Codabar"; }
};

} // namespace Barcodes_PAVO4

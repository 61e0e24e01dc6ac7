#pragma once
// Code 93: six elements of one to four modules per character, nine modules in all; two mandatory check
// characters C and K; four shift characters give the full ASCII set.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

class CBarcodeCode93 : public CBarcodeModel {
public:
	CBarcodeCode93();

	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	bool CheckSymbolWidths() const override { return HasUniformSymbolWidths(); }
	const wchar_t* GetName() const override { return L"Code 93"; }
};

} // namespace Barcodes_PAVO4

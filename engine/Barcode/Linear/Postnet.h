#pragma once
// Postnet: the postal code of full and half bars.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

// Postnet: digits of five full or half bars; the bar values are the bars' lengths, so full bars read as
// wide and half bars as narrow. A digit-sum check digit ends the data.
class CBarcodePostnet : public CBarcodeModel {
public:
	CBarcodePostnet();
	void GetRatioBounds(int& low, int& high) const override;
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override { BuildPathText(letters, node); }
	bool CheckSymbolWidths() const override { return HasUniformSymbolWidths(); }
	const wchar_t* GetName() const override { return L"Postnet"; }

private:
	bool checkBarLengths(const CElementArray& widths) const;
};

} // namespace Barcodes_PAVO4

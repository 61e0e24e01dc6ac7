#pragma once
// Patch code: the sheet separators of document scanning.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

// Patch code: one symbol of four bars, two of them wide; letters 1, 2, 3, 4, 6 and T.
class CBarcodePatch : public CBarcodeModel {
public:
	CBarcodePatch();
	void GetRatioBounds(int& low, int& high) const override;
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	const wchar_t* GetName() const override { return L"Patch"; }
};

} // namespace Barcodes_PAVO4

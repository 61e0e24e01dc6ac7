#pragma once
// Code 128: six elements of one to four modules per character, eleven modules in all; three code sets
// with switch and shift characters; a modulo-103 check character. The GS1-128 form requires FNC1 as the
// first data character and does not output it.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

// The code sets; D and E stand for one character after a Shift from B and from A.
enum TCode128CodeSet { CS_A = 0, CS_B = 1, CS_C = 2, CS_ShiftFromB = 3, CS_ShiftFromA = 4 };

// The module widths of the character values 0 .. 102, bar first.
extern const char* const Code128Modules[103];

class CBarcodeCode128 : public CBarcodeModel {
public:
	CBarcodeCode128(bool checkCharacter, bool leadingFnc1);

	// Recognize, or, with boundary hints (pixel positions of the character boundaries, in the
	// coordinates' unit), the ranges cut at the hinted boundaries. scaleNumerator / scaleDenominator is
	// the widths' unit in coordinate units; the numerator is at least 1.
	int RecognizeWithBoundaries(CBarcodeTextArray& letters, const CElementArray& widths, int scaleNumerator,
								int scaleDenominator, const CElementArray& coordinates, const CElementArray& hints);

	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	bool CheckSymbolWidths() const override { return HasUniformSymbolWidths(); }
	const wchar_t* GetName() const override { return L"Code 128"; }

	bool LeadingFNC1;
	// Bank-stamp rows carry FNC1 anywhere in their data (their special value); plain Code 128 refuses it.
	bool Fnc1InData = false;

private:
	void buildRangesFromBoundaries(const CElementArray& widths, int a, int b, const CElementArray& coordinates,
								   const CElementArray& hints);
	static int findElementNearBoundary(const CElementArray& widths, int a, int b, const CElementArray& coordinates,
									   int start, int hint, bool before);
};

} // namespace Barcodes_PAVO4

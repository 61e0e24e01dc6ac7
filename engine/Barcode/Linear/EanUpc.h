#pragma once
// The retail codes: EAN-13 and UPC-A (one model), EAN-8, UPC-E, and the two- and five-digit add-ons.
// Digits are four elements of seven modules; the left digits of EAN-13 carry the first digit in their
// parities (number sets A and B), UPC-E its number system and check digit, the five-digit add-on its
// check value.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

class CBarcodeEAN13AndUPCA : public CBarcodeModel {
public:
	explicit CBarcodeEAN13AndUPCA(bool isEan13);

	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	const wchar_t* GetName() const override { return IsEAN13 ? L"EAN 13" : L"UPCA"; }

	bool IsEAN13;
	// The first-digit row found by the check; null until then.
	mutable const CBarcodeSymbolPattern* FirstDigit = nullptr;

private:
	bool recognizeDigitsOnModuleGrid(const CElementArray& widths, const CElementArray& coordinates);
	bool decodeFirstDigit(int node) const;
};

class CBarcodeEAN8 : public CBarcodeModel {
public:
	CBarcodeEAN8();
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	const wchar_t* GetName() const override { return L"EAN 8"; }
};

class CBarcodeUPCE : public CBarcodeModel {
public:
	CBarcodeUPCE();
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	// The number system and check digit from the parities of the six digits.
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	const wchar_t* GetName() const override { return L"UPCE"; }

	mutable int NumberSystem = -1;
	mutable const CBarcodeSymbolPattern* CheckDigitRow = nullptr;
};

// The add-ons: `digits` 5 or 2.
class CBarcodeSupplement : public CBarcodeModel {
public:
	explicit CBarcodeSupplement(int digits);
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	const wchar_t* GetName() const override { return digitCount == 5 ? L"5-Digit Supplement" : L"2-Digit Supplement"; }

private:
	int digitCount;
};

class CBarcodeSup5 : public CBarcodeSupplement {
public:
	CBarcodeSup5() : CBarcodeSupplement(5) {}
};

class CBarcodeSup2 : public CBarcodeSupplement {
public:
	CBarcodeSup2() : CBarcodeSupplement(2) {}
};

} // namespace Barcodes_PAVO4

#pragma once
// The 2 of 5 family: numeric codes whose digits are five elements, two of them wide. Interleaved 2 of 5
// carries digit pairs in bars and spaces, Industrial and IATA 2 of 5 carry digits in bars only, Matrix
// 2 of 5 in three bars and two spaces followed by a narrow gap.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

class CBarcodeInterl25 : public CBarcodeModel {
public:
	explicit CBarcodeInterl25(bool checkCharacter);
	void GetRatioBounds(int& low, int& high) const override;
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override { BuildPathText(letters, node); }
	bool CheckSymbolWidths() const override { return HasUniformSymbolWidths(); }
	const wchar_t* GetName() const override { return L"Interleaved 25"; }
};

class CBarcodeIndustrialAndIATA25 : public CBarcodeModel {
public:
	// `isIndustrial`: Industrial 2 of 5 (three-bar start and stop), else IATA 2 of 5 (two-bar ones).
	explicit CBarcodeIndustrialAndIATA25(bool isIndustrial);
	void GetRatioBounds(int& low, int& high) const override;
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override { BuildPathText(letters, node); }
	bool CheckSymbolWidths() const override { return HasUniformSymbolWidths(); }
	const wchar_t* GetName() const override { return L"Industrial and IATA25"; }

	bool IsIndustrial;

private:
	// The spaces inside the digits are narrow (clearly below the bars) and of one width.
	bool checkSpacesNarrowAndUniform(const CElementArray& widths) const;
};

class CBarcodeMatrix25 : public CBarcodeModel {
public:
	explicit CBarcodeMatrix25(bool checkCharacter);
	void GetRatioBounds(int& low, int& high) const override;
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override { BuildPathText(letters, node); }
	bool CheckSymbolWidths() const override { return HasUniformSymbolWidths(); }
	const wchar_t* GetName() const override { return L"Matrix 25"; }

private:
	// The narrow gaps between characters are of one width.
	bool checkGapsUniform(const CElementArray& widths) const;
};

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

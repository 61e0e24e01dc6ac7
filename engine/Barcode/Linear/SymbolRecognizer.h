#pragma once
// Symbol recognizers: which characters of a symbology one element range of a scan line can be, and with
// what weight. The two-level recognizer serves the two-width symbologies; the simple recognizer rounds
// widths to whole modules; the statistic recognizer weighs every pattern of a width-coded table; the
// multi-level recognizer tries the simple one first and falls back to the statistic one.

#include "BarcodeRecVariants.h"

namespace Barcodes_PAVO4 {

// Type bits of the symbologies, as the recognizers and models know them.
enum TBarcodeTypeBit {
	BTB_Code39 = 0x1,
	BTB_Interleaved25 = 0x2,
	BTB_Ean13 = 0x4,
	BTB_Code128 = 0x8,
	BTB_Ean8 = 0x10,
	BTB_Pdf417 = 0x20,
	BTB_Codabar = 0x40,
	BTB_UpcE = 0x80,
	BTB_Industrial25 = 0x100,
	BTB_Iata25 = 0x200,
	BTB_Matrix25 = 0x400,
	BTB_Code93 = 0x800,
	BTB_Postnet = 0x1000,
	BTB_Gs1Code128 = 0x2000,
	BTB_Patch = 0x4000,
	BTB_UpcA = 0x40000
};

class CBarcodeSymbolRecognizer {
public:
	// `type` one type bit with supplement 0, or type 0 with supplement 2 or 4 (the add-ons).
	CBarcodeSymbolRecognizer(int type, int supplement, const CBarcodeSymbolTable* table, bool trace);
	virtual ~CBarcodeSymbolRecognizer() = default;

	// Empties `out`, fills it best first and returns its count. A range outside the widths gives 0.
	virtual int Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
		const CBarcodeElementRange& range) const = 0;

	const CBarcodeSymbolTable* Table;
	bool Trace;
	int Type;
	int Supplement;

protected:
	// The weight of a module-based variant whose Modules already hold the range's elements.
	int moduleWeight(const CBarClass& modules) const;
	// Adds the range's elements to `variant`'s module statistics with the pattern's module counts.
	static void addModules(CBarcodeRecVariant& variant, const int* widths, const CBarcodeElementRange& range);
	static bool rangeInside(const CBarcodeElementRange& range, int widthCount);
};

class CBarcodeSymbolRecognizerTwoLevel : public CBarcodeSymbolRecognizer {
public:
	CBarcodeSymbolRecognizerTwoLevel(int type, const CBarcodeSymbolTable* table, bool trace, int evenWideCount,
		int oddWideCount, bool bothParities);
	// 0 < min < max.
	void SetRatioBounds(int min, int max);
	int Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
		const CBarcodeElementRange& range) const override;

	int EvenWideCount;
	int OddWideCount;
	bool BothParities;
	int MinRatio = 2;
	int MaxRatio = 3;

private:
	void markWidest(int* flags, const int* widths, const CBarcodeElementRange& range, int parity, int wideCount) const;
};

class CBarcodeSymbolSimpleRecognizer : public CBarcodeSymbolRecognizer {
public:
	using CBarcodeSymbolRecognizer::CBarcodeSymbolRecognizer;
	int Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
		const CBarcodeElementRange& range) const override;
	// Rounds the range's widths to whole modules of the table's symbol size; false when they do not fit.
	bool ConvertToModules(const int* widths, const CBarcodeElementRange& range, int* modules) const;
};

class CStatisticBarcodeSymbolRecognizer : public CBarcodeSymbolRecognizer {
public:
	using CBarcodeSymbolRecognizer::CBarcodeSymbolRecognizer;
	int Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
		const CBarcodeElementRange& range) const override;
	// Weighs the one pattern of the given module counts; false when no pattern has them.
	bool RecognizeModules(CBarcodeRecVariants& out, const int* widths, int widthCount,
		const CBarcodeElementRange& range, const int* modules) const;
};

class CBarcodeSymbolRecognizerMultyLevel : public CBarcodeSymbolRecognizer {
public:
	CBarcodeSymbolRecognizerMultyLevel(int type, int supplement, const CBarcodeSymbolTable* table, bool trace,
		bool useSimpleRecognizer);
	int Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
		const CBarcodeElementRange& range) const override;

	bool useSimpleRecognizer;
};

} // namespace Barcodes_PAVO4

#include "LinearDriver.h"

#include "BarcodeTypes.h"

#include <Barcode/Linear/Codabar.h>
#include <Barcode/Linear/Code128.h>
#include <Barcode/Linear/Code25.h>
#include <Barcode/Linear/Code39.h>
#include <Barcode/Linear/Code93.h>
#include <Barcode/Linear/EanUpc.h>

#include <climits>
#include <memory>

namespace Barcodes_PAVO4 {

namespace {

// Add-on kinds of the supplement mode, in the order they are tried.
const int AddOn5 = 0x4;
const int AddOn2 = 0x2;

enum TFirstPassEntry { FP_Recognize, FP_WithBoundaries };

struct CModelEntry {
	int Bit;
	TFirstPassEntry Entry;
	bool SecondPass;
};

// The models in the order both passes try them.
const CModelEntry NormalModels[] = {
	{BT_Code39, FP_Recognize, true},		 {BT_Interleaved2of5, FP_Recognize, true},
	{BT_Ean13, FP_Recognize, true},			 {BT_UpcA, FP_Recognize, true},
	{BT_Code128, FP_WithBoundaries, true},	 {BT_Ean8, FP_Recognize, true},
	{BT_Codabar, FP_Recognize, true},		 {BT_UpcE, FP_Recognize, true},
	{BT_Industrial2of5, FP_Recognize, true}, {BT_Iata2of5, FP_Recognize, true},
	{BT_Matrix2of5, FP_Recognize, true},	 {BT_Code93, FP_Recognize, true},
	{BT_Postnet, FP_Recognize, false},		 {BT_Gs1_128, FP_WithBoundaries, true},
	{BT_PatchCode, FP_Recognize, false},
};
const CModelEntry SupplementModels[] = {
	{AddOn5, FP_Recognize, true},
	{AddOn2, FP_Recognize, true},
};

// The model of a type bit (in supplement mode, of an add-on kind).
std::unique_ptr<CBarcodeModel> createModel(int bit, bool supplement, bool bankStamp,
										   const IBarcodeParameters& parameters)
{
	std::unique_ptr<CBarcodeModel> model;
	const bool verify = parameters.GetVerifyCheckDigit();
	switch (supplement ? -bit : bit) {
	case -AddOn5:
		model.reset(new CBarcodeSup5());
		break;
	case -AddOn2:
		model.reset(new CBarcodeSup2());
		break;
	case BT_Interleaved2of5:
		model.reset(new CBarcodeInterl25(verify));
		break;
	case BT_Ean13:
		model.reset(new CBarcodeEAN13AndUPCA(true));
		break;
	case BT_UpcA:
		model.reset(new CBarcodeEAN13AndUPCA(false));
		break;
	case BT_Ean8:
		model.reset(new CBarcodeEAN8());
		break;
	case BT_Codabar:
		model.reset(new CBarcodeCodabar(verify));
		break;
	case BT_UpcE:
		model.reset(new CBarcodeUPCE());
		break;
	case BT_Industrial2of5:
		model.reset(new CBarcodeIndustrialAndIATA25(true));
		break;
	case BT_Iata2of5:
		model.reset(new CBarcodeIndustrialAndIATA25(false));
		break;
	case BT_Matrix2of5:
		model.reset(new CBarcodeMatrix25(verify));
		break;
	case BT_Code93:
		model.reset(new CBarcodeCode93());
		break;
	case BT_Postnet:
		model.reset(new CBarcodePostnet());
		break;
	case BT_PatchCode:
		model.reset(new CBarcodePatch());
		break;
	case BT_Code39:
		model.reset(new CBarcodeCode39(verify, !parameters.GetCode39StartStop()));
		break;
	case BT_Code128: {
		CBarcodeCode128* code128 = new CBarcodeCode128(true, false);
		code128->Fnc1InData = bankStamp;
		model.reset(code128);
		break;
	}
	case BT_Gs1_128:
		model.reset(new CBarcodeCode128(true, true));
		break;
	default:
		break;
	}
	return model;
}

int runFirstPass(CBarcodeModel& model, const CModelEntry& entry, CLinearDecodingLoop& loop, CBarcodeTextArray& scratch,
				 const CElementArray& widths, const CElementArray& centers)
{
	// Boundary hints come only from the bank-stamp reader; without them Code 128 reads like the others.
	if (entry.Entry == FP_WithBoundaries && loop.GuideList != nullptr && !loop.GuideList->IsEmpty() &&
		loop.Scale.Numerator() >= 1) {
		return static_cast<CBarcodeCode128&>(model).RecognizeWithBoundaries(
			scratch, widths, loop.Scale.Numerator(), loop.Scale.Denominator(), centers, *loop.GuideList);
	}
	return model.Recognize(scratch, widths, centers);
}

void copySymbols(const CBarcodeTextArray& source, CBarcodeTextArray& destination)
{
	destination.Letters.DeleteAll();
	for (const CBarcodeTextElement& letter : source.Letters) {
		destination.Letters.Add(letter);
	}
	destination.ExtraWeight = source.ExtraWeight;
}

// Keeps the scratch decode when it beats the kept one; the UPC-A rule overrides the error sums.
void consider(int bit, const CBarcodeTextArray& scratch, CLinearDecodingLoop& loop, CBarcodeTextArray& symbols,
			  int& best)
{
	const int error = scratch.ErrorSum();
	if (bit == BT_UpcA && loop.RecognizedType == BT_Ean13 && best != INT_MAX && symbols.Letters.Size() > 0) {
		// The same digits read as EAN-13 with a leading "0" are a UPC-A symbol; any other EAN-13 stays.
		const ZObj::CUnicodeString& first = symbols.Letters[0].Text;
		if (first.Length() == 1 && first[0] == L'0') {
			copySymbols(scratch, symbols);
			best = error;
			loop.RecognizedType = bit;
		}
		return;
	}
	if (error < best) {
		copySymbols(scratch, symbols);
		best = error;
		loop.RecognizedType = bit;
	}
}

bool isAccepted(const CBarcodeTextArray& symbols)
{
	return symbols.ErrorSum() < 30 * symbols.Letters.Size();
}

} // namespace

int CLinearDecodingLoop::GetRecognizedType() const
{
	if (Supplement) {
		ZObj::GenerateInternalError(0, L"type asked in supplement mode", L"Barcode/FrontEnd/LinearDriver", __FILE__,
									__LINE__, 0);
	}
	return RecognizedType;
}

int CLinearDecodingLoop::GetRecognizedSupplement() const
{
	if (!Supplement) {
		ZObj::GenerateInternalError(0, L"supplement asked outside supplement mode", L"Barcode/FrontEnd/LinearDriver",
									__FILE__, __LINE__, 0);
	}
	return RecognizedType;
}

int TryLinearModels(CLinearDecodingLoop& loop, const IBarcodeParameters& parameters, int& types,
					CBarcodeTextArray& symbols, const CElementArray& widths, const CElementArray& centers)
{
	symbols.Clear();
	int best = INT_MAX;
	CBarcodeTextArray scratch;
	const CModelEntry* entries = loop.Supplement ? SupplementModels : NormalModels;
	const int count = loop.Supplement ? 2 : static_cast<int>(sizeof(NormalModels) / sizeof(NormalModels[0]));
	for (int i = 0; i < count; i++) {
		const CModelEntry& entry = entries[i];
		if ((types & entry.Bit) == 0) {
			continue;
		}
		std::unique_ptr<CBarcodeModel> model = createModel(entry.Bit, loop.Supplement, loop.BankStamp, parameters);
		if (!model) {
			types &= ~entry.Bit;
			continue;
		}
		scratch.Clear();
		const int answer = runFirstPass(*model, entry, loop, scratch, widths, centers);
		if (answer == MA_Recognized) {
			consider(entry.Bit, scratch, loop, symbols, best);
		}
		if (answer != MA_LayoutMismatch) {
			types &= ~entry.Bit;
		}
	}
	return best;
}

int TryLinearModelsSecondPass(CLinearDecodingLoop& loop, const IBarcodeParameters& parameters, int types,
							  CBarcodeTextArray& symbols, const CElementArray& widths, const CElementArray& centers)
{
	symbols.Clear();
	int best = INT_MAX;
	CBarcodeTextArray scratch;
	const CModelEntry* entries = loop.Supplement ? SupplementModels : NormalModels;
	const int count = loop.Supplement ? 2 : static_cast<int>(sizeof(NormalModels) / sizeof(NormalModels[0]));
	for (int i = 0; i < count; i++) {
		const CModelEntry& entry = entries[i];
		if ((types & entry.Bit) == 0 || !entry.SecondPass) {
			continue;
		}
		std::unique_ptr<CBarcodeModel> model = createModel(entry.Bit, loop.Supplement, loop.BankStamp, parameters);
		if (!model) {
			continue;
		}
		scratch.Clear();
		if (model->RecognizeWithCorrection(scratch, widths, centers)) {
			consider(entry.Bit, scratch, loop, symbols, best);
		}
	}
	return best;
}

bool RecognizeLinearSymbol(CLinearDecodingLoop& loop, const IBarcodeParameters& parameters, int types,
						   CBarcodeTextArray& symbols, const CElementArray& widths, const CElementArray& centers)
{
	const int first = TryLinearModels(loop, parameters, types, symbols, widths, centers);
	if (first != INT_MAX && isAccepted(symbols)) {
		return true;
	}
	if (types == 0) {
		return false;
	}
	const int second = TryLinearModelsSecondPass(loop, parameters, types, symbols, widths, centers);
	return second != INT_MAX && isAccepted(symbols);
}

void CopyReversed(const CElementArray& source, CElementArray& destination)
{
	const int count = source.Size();
	destination.SetSize(count);
	for (int i = 0; i < count; i++) {
		destination[i] = source[count - 1 - i];
	}
}

} // namespace Barcodes_PAVO4

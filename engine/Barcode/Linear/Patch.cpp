#include "Patch.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

const int TwoWidthMinRatio = 2;
const int TwoWidthMaxRatio = 3;
const int PatchPathLimit = 10;

const CBarcodeLayoutRow PatchLayout[] = {{7, 1, 0, 1}, {0, 0, 0, 0}};

const CBarcodeSymbolPattern PatchPatterns[] = {MakePattern(U"1", 0, "1010000"), MakePattern(U"2", 0, "1000001"),
											   MakePattern(U"3", 0, "1000100"), MakePattern(U"4", 0, "0010100"),
											   MakePattern(U"T", 0, "0010001"), MakePattern(U"6", 0, "0000101")};

const CBarcodeSymbolTable PatchTable = MakeTable(PatchPatterns, 7);

} // namespace

// Patch code.

CBarcodePatch::CBarcodePatch() : CBarcodeModel(PatchLayout, false)
{
	PathLimit = PatchPathLimit;
}

void CBarcodePatch::GetRatioBounds(int& low, int& high) const
{
	low = TwoWidthMinRatio;
	high = TwoWidthMaxRatio;
}

bool CBarcodePatch::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	ZOBJ_ASSERT(Ranges.Size() == 1);
	// The spaces are all narrow; two of the four bars are wide.
	const CBarcodeSymbolRecognizerTwoLevel patch =
		MakeTwoLevelRecognizer(BTB_Patch, PatchTable, 2, 0, true, TwoWidthMinRatio, TwoWidthMaxRatio);
	return RecognizeSymbolAt(patch, widths, coordinates, Ranges[0], NewSymbol(0));
}

bool CBarcodePatch::VerifyCheckCharacter(int) const
{
	// Patch codes have no check character, so the model base never asks.
	ZOBJ_INTERNAL_ERROR_TEXT(L"unreachable: patch codes have no check character, so the model base never asks", 0);
}

void CBarcodePatch::BuildText(CBarcodeTextArray& letters, int node) const
{
	letters.Letters.SetSize(1);
	ZOBJ_ASSERT(node >= 0 && Nodes[node].Position == 0 && Nodes[node].Previous < 0);
	InitLetterFromVariant(letters.Letters[0], *Symbols[0], Nodes[node].Variant);
}

} // namespace Barcodes_PAVO4

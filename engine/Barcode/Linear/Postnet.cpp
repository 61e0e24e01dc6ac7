#include "Postnet.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

const int TwoWidthMinRatio = 2;
const int TwoWidthMaxRatio = 3;
const int PostnetPathLimit = 10;

const CBarcodeLayoutRow PostnetLayout[] = {{1, 2, 0, 1}, {5, 2, 0, VariableRepeat}, {1, 2, 0, 1}, {0, 0, 0, 0}};

const CBarcodeSymbolPattern PostnetFramePatterns[] = {MakePattern(U"", 0, "1")};
const CBarcodeSymbolPattern PostnetDigitPatterns[] = {MakePattern(U"0", 0, "11000"), MakePattern(U"1", 1, "00011"),
													  MakePattern(U"2", 2, "00101"), MakePattern(U"3", 3, "00110"),
													  MakePattern(U"4", 4, "01001"), MakePattern(U"5", 5, "01010"),
													  MakePattern(U"6", 6, "01100"), MakePattern(U"7", 7, "10001"),
													  MakePattern(U"8", 8, "10010"), MakePattern(U"9", 9, "10100")};

const CBarcodeSymbolTable PostnetFrameTable = MakeTable(PostnetFramePatterns, 1);
const CBarcodeSymbolTable PostnetDigitTable = MakeTable(PostnetDigitPatterns, 5);

} // namespace

// Postnet.

CBarcodePostnet::CBarcodePostnet() : CBarcodeModel(PostnetLayout, true)
{
	PathLimit = PostnetPathLimit;
}

void CBarcodePostnet::GetRatioBounds(int& low, int& high) const
{
	low = TwoWidthMinRatio;
	high = TwoWidthMaxRatio;
}

bool CBarcodePostnet::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	// Frames, five data digits and the check digit at least.
	if (count < 8)
		return false;
	ZObj::CArray<int> spaces;
	for (int i = 1; i < widths.Size(); i += 2)
		spaces.Add(widths[i]);
	if (!IsUniformWidthSet(spaces.GetPtr(), spaces.Size()))
		return false;

	const CBarcodeSymbolRecognizerTwoLevel frame =
		MakeTwoLevelRecognizer(BTB_Postnet, PostnetFrameTable, 1, 0, false, TwoWidthMinRatio, TwoWidthMaxRatio);
	RecognizeSymbolAt(frame, widths, coordinates, Ranges[0], NewSymbol(0));
	RecognizeSymbolAt(frame, widths, coordinates, Ranges[count - 1], NewSymbol(count - 1));
	const CBarcodeSymbolRecognizerTwoLevel digit =
		MakeTwoLevelRecognizer(BTB_Postnet, PostnetDigitTable, 2, 0, false, TwoWidthMinRatio, TwoWidthMaxRatio);
	for (int p = 1; p < count - 1; p++)
		if (!RecognizeSymbolAt(digit, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return checkBarLengths(widths);
}

bool CBarcodePostnet::checkBarLengths(const CElementArray& widths) const
{
	// Full and half bars, by the best reading of each position, must each be of one length.
	ZObj::CArray<int> full, half;
	for (int p = 0; p < Symbols.Size(); p++) {
		const CBarcodeRecVariants& variants = Symbols[p]->Variants;
		if (variants.IsEmpty())
			return false;
		const CBarcodeSymbolPattern& pattern = *variants[0].Pattern;
		const CBarcodeElementRange& range = Ranges[p];
		for (int k = 0, i = range.Begin; i < range.End; k++, i += range.Step)
			(pattern.Elements[k] != 0 ? full : half).Add(widths[i]);
	}
	return IsUniformWidthSet(half.GetPtr(), half.Size()) && IsUniformWidthSet(full.GetPtr(), full.Size());
}

bool CBarcodePostnet::VerifyCheckCharacter(int node) const
{
	int sum = 0;
	for (int n = FindPathNode(node, Symbols.Size() - 2); n >= 0 && Nodes[n].Position >= 1; n = Nodes[n].Previous)
		sum += NodeVariant(n).Pattern->Value;
	return sum % 10 == 0;
}

} // namespace Barcodes_PAVO4

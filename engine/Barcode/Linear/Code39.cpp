#include "Code39.h"

#include <ZObj/Exceptions.h>

#include <initializer_list>

namespace Barcodes_PAVO4 {

namespace {

const CBarcodeLayoutRow Code39Layout[] = {{9, 1, 1, 1}, {9, 1, 1, VariableRepeat}, {9, 1, 1, 1}, {0, 0, 0, 0}};

// Wide bars and spaces are at least twice the narrow ones; there is no useful upper bound.
const int Code39MinRatio = 2;
const int Code39MaxRatio = 1024;
const int Code39Modulus = 43;
const int Code39PathLimit = 32;
const int StartStopValue = 43;

// Two wide bars and one wide space, bar first.
const CBarcodeSymbolPattern ThreeWidePatterns[] = {MakePattern(U"0", 0, "000110100"),
	MakePattern(U"1", 1, "100100001"), MakePattern(U"2", 2, "001100001"), MakePattern(U"3", 3, "101100000"),
	MakePattern(U"4", 4, "000110001"), MakePattern(U"5", 5, "100110000"), MakePattern(U"6", 6, "001110000"),
	MakePattern(U"7", 7, "000100101"), MakePattern(U"8", 8, "100100100"), MakePattern(U"9", 9, "001100100"),
	MakePattern(U"A", 10, "100001001"), MakePattern(U"B", 11, "001001001"), MakePattern(U"C", 12, "101001000"),
	MakePattern(U"D", 13, "000011001"), MakePattern(U"E", 14, "100011000"), MakePattern(U"F", 15, "001011000"),
	MakePattern(U"G", 16, "000001101"), MakePattern(U"H", 17, "100001100"), MakePattern(U"I", 18, "001001100"),
	MakePattern(U"J", 19, "000011100"), MakePattern(U"K", 20, "100000011"), MakePattern(U"L", 21, "001000011"),
	MakePattern(U"M", 22, "101000010"), MakePattern(U"N", 23, "000010011"), MakePattern(U"O", 24, "100010010"),
	MakePattern(U"P", 25, "001010010"), MakePattern(U"Q", 26, "000000111"), MakePattern(U"R", 27, "100000110"),
	MakePattern(U"S", 28, "001000110"), MakePattern(U"T", 29, "000010110"), MakePattern(U"U", 30, "110000001"),
	MakePattern(U"V", 31, "011000001"), MakePattern(U"W", 32, "111000000"), MakePattern(U"X", 33, "010010001"),
	MakePattern(U"Y", 34, "110010000"), MakePattern(U"Z", 35, "011010000"), MakePattern(U"-", 36, "010000101"),
	MakePattern(U".", 37, "110000100"), MakePattern(U" ", 38, "011000100"),
	MakePattern(U"*", StartStopValue, "010010100")};
// Three wide spaces and no wide bar.
const CBarcodeSymbolPattern SpacesPatterns[] = {MakePattern(U"$", 39, "010101000"),
	MakePattern(U"/", 40, "010100010"), MakePattern(U"+", 41, "010001010"), MakePattern(U"%", 42, "000101010")};

const CBarcodeSymbolTable ThreeWideTable = MakeTable(ThreeWidePatterns, 9);
const CBarcodeSymbolTable SpacesTable = MakeTable(SpacesPatterns, 9);

bool isStartStop(const CBarcodeSymbolVariants& symbol)
{
	return !symbol.Variants.IsEmpty() && symbol.Variants[0].Pattern->Value == StartStopValue;
}

} // namespace

CBarcodeCode39::CBarcodeCode39(bool checkCharacter, bool omitStartStop) :
	CBarcodeModel(Code39Layout, checkCharacter), omit(omitStartStop)
{
	PathLimit = Code39PathLimit;
}

void CBarcodeCode39::GetRatioBounds(int& low, int& high) const
{
	low = Code39MinRatio;
	high = Code39MaxRatio;
}

bool CBarcodeCode39::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	if (count < (CheckCharacter ? 3 : 2))
		return false;

	// The ends: "*" when they are omitted.
	CBarcodeSymbolRecognizerTwoLevel threeWide(BTB_Code39, &ThreeWideTable, true, 2, 1, true);
	threeWide.SetRatioBounds(Code39MinRatio, Code39MaxRatio);
	for (const int position : {0, count - 1}) {
		CBarcodeSymbolVariants& symbol = NewSymbol(position);
		if (!RecognizeSymbolAt(threeWide, widths, coordinates, Ranges[position], symbol))
			return false;
		if (omit && !isStartStop(symbol))
			return false;
	}

	// Inner symbols: both tables, merged.
	CBarcodeSymbolRecognizerTwoLevel spaces(BTB_Code39, &SpacesTable, true, 0, 3, true);
	spaces.SetRatioBounds(Code39MinRatio, Code39MaxRatio);
	for (int position = 1; position < count - 1; position++) {
		CBarcodeSymbolVariants fromThreeWide, fromSpaces;
		RecognizeSymbolAt(threeWide, widths, coordinates, Ranges[position], fromThreeWide);
		RecognizeSymbolAt(spaces, widths, coordinates, Ranges[position], fromSpaces);
		if (!fromThreeWide.Merge(fromSpaces, NewSymbol(position)))
			return false;
	}
	return true;
}

bool CBarcodeCode39::VerifyCheckCharacter(int node) const
{
	// The check character stands before the stop whether or not the ends are shown, and covers the data
	// characters between start and check.
	const int check = Symbols.Size() - 2;
	const int checkNode = FindPathNode(node, check);
	int sum = 0;
	for (int n = Nodes[checkNode].Previous; n >= 0 && Nodes[n].Position >= 1; n = Nodes[n].Previous)
		sum += NodeVariant(n).Pattern->Value;
	return sum % Code39Modulus == NodeVariant(checkNode).Pattern->Value;
}

void CBarcodeCode39::BuildText(CBarcodeTextArray& letters, int node) const
{
	BuildPathText(letters, node);
}

bool CBarcodeCode39::GivesNoLetter(int position) const
{
	// With the ends shown, the check character still is the one before the stop.
	if (!omit && CheckCharacter)
		return position == Symbols.Size() - 2;
	return CBarcodeModel::GivesNoLetter(position);
}

bool CBarcodeCode39::IsStartStopLetter(const CBarcodeTextElement& letter) const
{
	return letter.Text.Length() == 1 && letter.Text[0] == L'*';
}

} // namespace Barcodes_PAVO4

#include "Code25.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

const int TwoWidthMinRatio = 2;
const int TwoWidthMaxRatio = 3;
const int Code25PathLimit = 10;

const CBarcodeLayoutRow Interleaved25Layout[] = {
	{4, 1, 0, 1}, {5, 2, -9, VariableRepeat}, {5, 2, -1, VariableRepeat}, {3, 1, 0, 1}, {0, 0, 0, 0}};
const CBarcodeLayoutRow Industrial25Layout[] = {{3, 2, 0, 1}, {5, 2, 0, VariableRepeat}, {3, 2, 0, 1}, {0, 0, 0, 0}};
const CBarcodeLayoutRow Iata25Layout[] = {{2, 2, 0, 1}, {5, 2, 0, VariableRepeat}, {2, 2, 0, 1}, {0, 0, 0, 0}};
const CBarcodeLayoutRow Matrix25Layout[] = {{5, 1, 1, 1}, {5, 1, 1, VariableRepeat}, {5, 1, 1, 1}, {0, 0, 0, 0}};

const CBarcodeSymbolPattern DigitPatterns[] = {MakePattern(U"1", 1, "10001"), MakePattern(U"2", 2, "01001"),
											   MakePattern(U"3", 3, "11000"), MakePattern(U"4", 4, "00101"),
											   MakePattern(U"5", 5, "10100"), MakePattern(U"6", 6, "01100"),
											   MakePattern(U"7", 7, "00011"), MakePattern(U"8", 8, "10010"),
											   MakePattern(U"9", 9, "01010"), MakePattern(U"0", 0, "00110")};
const CBarcodeSymbolPattern Interleaved25StartPatterns[] = {MakePattern(U"", 0, "0000")};
const CBarcodeSymbolPattern Interleaved25StopPatterns[] = {MakePattern(U"", 0, "100")};
const CBarcodeSymbolPattern Industrial25StartPatterns[] = {MakePattern(U"", 0, "110")};
const CBarcodeSymbolPattern Industrial25StopPatterns[] = {MakePattern(U"", 0, "101")};
const CBarcodeSymbolPattern Iata25StartPatterns[] = {MakePattern(U"", 0, "00")};
const CBarcodeSymbolPattern Iata25StopPatterns[] = {MakePattern(U"", 0, "10")};
const CBarcodeSymbolPattern Matrix25StartStopPatterns[] = {MakePattern(U"", 0, "10000")};
// Matrix 2 of 5 digits by where their wide elements lie.
const CBarcodeSymbolPattern Matrix25TwoBarsPatterns[] = {MakePattern(U"1", 1, "10001"), MakePattern(U"4", 4, "00101"),
														 MakePattern(U"5", 5, "10100")};
const CBarcodeSymbolPattern Matrix25BarSpacePatterns[] = {MakePattern(U"2", 2, "01001"), MakePattern(U"3", 3, "11000"),
														  MakePattern(U"6", 6, "01100"), MakePattern(U"7", 7, "00011"),
														  MakePattern(U"8", 8, "10010"), MakePattern(U"0", 0, "00110")};
const CBarcodeSymbolPattern Matrix25TwoSpacesPatterns[] = {MakePattern(U"9", 9, "01010")};

const CBarcodeSymbolTable DigitTable = MakeTable(DigitPatterns, 5);
const CBarcodeSymbolTable Interleaved25StartTable = MakeTable(Interleaved25StartPatterns, 4);
const CBarcodeSymbolTable Interleaved25StopTable = MakeTable(Interleaved25StopPatterns, 3);
const CBarcodeSymbolTable Industrial25StartTable = MakeTable(Industrial25StartPatterns, 3);
const CBarcodeSymbolTable Industrial25StopTable = MakeTable(Industrial25StopPatterns, 3);
const CBarcodeSymbolTable Iata25StartTable = MakeTable(Iata25StartPatterns, 2);
const CBarcodeSymbolTable Iata25StopTable = MakeTable(Iata25StopPatterns, 2);
const CBarcodeSymbolTable Matrix25StartStopTable = MakeTable(Matrix25StartStopPatterns, 5);
const CBarcodeSymbolTable Matrix25TwoBarsTable = MakeTable(Matrix25TwoBarsPatterns, 5);
const CBarcodeSymbolTable Matrix25BarSpaceTable = MakeTable(Matrix25BarSpacePatterns, 5);
const CBarcodeSymbolTable Matrix25TwoSpacesTable = MakeTable(Matrix25TwoSpacesPatterns, 5);

int roundedMean(const ZObj::CArray<int>& values)
{
	if (values.IsEmpty())
		return 0;
	int sum = 0;
	for (int v : values)
		sum += v;
	const int n = values.Size();
	return sum >= 0 ? (sum + n / 2) / n : (sum - n / 2) / n;
}

} // namespace

// Interleaved 2 of 5.

CBarcodeInterl25::CBarcodeInterl25(bool checkCharacter) : CBarcodeModel(Interleaved25Layout, checkCharacter)
{
	PathLimit = Code25PathLimit;
}

void CBarcodeInterl25::GetRatioBounds(int& low, int& high) const
{
	low = TwoWidthMinRatio;
	high = TwoWidthMaxRatio;
}

bool CBarcodeInterl25::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	if (count < (CheckCharacter ? 4 : 3))
		return false;
	const CBarcodeSymbolRecognizerTwoLevel start = MakeTwoLevelRecognizer(BTB_Interleaved25, Interleaved25StartTable, 0,
																		  0, true, TwoWidthMinRatio, TwoWidthMaxRatio);
	const CBarcodeSymbolRecognizerTwoLevel stop = MakeTwoLevelRecognizer(BTB_Interleaved25, Interleaved25StopTable, 1,
																		 0, true, TwoWidthMinRatio, TwoWidthMaxRatio);
	// A bar digit marks its two widest bars, a space digit its two widest spaces.
	const CBarcodeSymbolRecognizerTwoLevel digit =
		MakeTwoLevelRecognizer(BTB_Interleaved25, DigitTable, 2, 2, false, TwoWidthMinRatio, TwoWidthMaxRatio);
	if (!RecognizeSymbolAt(start, widths, coordinates, Ranges[0], NewSymbol(0)) ||
		!RecognizeSymbolAt(stop, widths, coordinates, Ranges[count - 1], NewSymbol(count - 1)))
		return false;
	for (int p = 1; p < count - 1; p++)
		if (!RecognizeSymbolAt(digit, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return true;
}

bool CBarcodeInterl25::VerifyCheckCharacter(int node) const
{
	int sum = 0;
	for (int n = FindPathNode(node, Symbols.Size() - 2); n >= 0 && Nodes[n].Position >= 1; n = Nodes[n].Previous)
		sum += NodeVariant(n).Pattern->Value * (Nodes[n].Position % 2 == 1 ? 3 : 1);
	return sum % 10 == 0;
}

// Industrial and IATA 2 of 5.

CBarcodeIndustrialAndIATA25::CBarcodeIndustrialAndIATA25(bool isIndustrial)
	: CBarcodeModel(isIndustrial ? Industrial25Layout : Iata25Layout, false), IsIndustrial(isIndustrial)
{
	PathLimit = Code25PathLimit;
}

void CBarcodeIndustrialAndIATA25::GetRatioBounds(int& low, int& high) const
{
	low = TwoWidthMinRatio;
	high = TwoWidthMaxRatio;
}

bool CBarcodeIndustrialAndIATA25::checkSpacesNarrowAndUniform(const CElementArray& widths) const
{
	ZObj::CArray<int> spaces, bars;
	for (int p = 1; p < Ranges.Size() - 1; p++) {
		const CBarcodeElementRange& range = Ranges[p];
		for (int k = 0; k < 4; k++) {
			const int index = range.Begin + k * range.Step + 1;
			if (index < widths.Size())
				spaces.Add(widths[index]);
		}
	}
	for (int i = 0; i < widths.Size() - 1; i += 2)
		bars.Add(widths[i]);
	if (5 * roundedMean(spaces) >= 6 * roundedMean(bars))
		return false;
	return IsUniformWidthSet(spaces.GetPtr(), spaces.Size());
}

bool CBarcodeIndustrialAndIATA25::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	if (count < 3 || !checkSpacesNarrowAndUniform(widths))
		return false;
	const int type = IsIndustrial ? BTB_Industrial25 : BTB_Iata25;
	const CBarcodeSymbolRecognizerTwoLevel start =
		IsIndustrial
			? MakeTwoLevelRecognizer(type, Industrial25StartTable, 2, 0, false, TwoWidthMinRatio, TwoWidthMaxRatio)
			: MakeTwoLevelRecognizer(type, Iata25StartTable, 0, 0, false, TwoWidthMinRatio, TwoWidthMaxRatio);
	const CBarcodeSymbolRecognizerTwoLevel stop =
		IsIndustrial
			? MakeTwoLevelRecognizer(type, Industrial25StopTable, 2, 0, false, TwoWidthMinRatio, TwoWidthMaxRatio)
			: MakeTwoLevelRecognizer(type, Iata25StopTable, 1, 0, false, TwoWidthMinRatio, TwoWidthMaxRatio);
	const CBarcodeSymbolRecognizerTwoLevel digit =
		MakeTwoLevelRecognizer(type, DigitTable, 2, 0, false, TwoWidthMinRatio, TwoWidthMaxRatio);
	if (!RecognizeSymbolAt(start, widths, coordinates, Ranges[0], NewSymbol(0)) ||
		!RecognizeSymbolAt(stop, widths, coordinates, Ranges[count - 1], NewSymbol(count - 1)))
		return false;
	for (int p = 1; p < count - 1; p++)
		if (!RecognizeSymbolAt(digit, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return true;
}

bool CBarcodeIndustrialAndIATA25::VerifyCheckCharacter(int) const
{
	// These codes have no check character, so the model base never asks.
	ZOBJ_INTERNAL_ERROR_TEXT(L"unreachable: these codes have no check character, so the model base never asks", 0);
}

// Matrix 2 of 5.

CBarcodeMatrix25::CBarcodeMatrix25(bool checkCharacter) : CBarcodeModel(Matrix25Layout, checkCharacter)
{
	PathLimit = Code25PathLimit;
}

void CBarcodeMatrix25::GetRatioBounds(int& low, int& high) const
{
	low = TwoWidthMinRatio;
	high = TwoWidthMaxRatio;
}

bool CBarcodeMatrix25::checkGapsUniform(const CElementArray& widths) const
{
	ZObj::CArray<int> gaps;
	for (int p = 1; p < Ranges.Size(); p++) {
		const int index = Ranges[p].Begin - 1;
		if (index >= 0 && index < widths.Size())
			gaps.Add(widths[index]);
	}
	return IsUniformWidthSet(gaps.GetPtr(), gaps.Size());
}

bool CBarcodeMatrix25::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	if (count < 3 || !checkGapsUniform(widths))
		return false;
	const CBarcodeSymbolRecognizerTwoLevel ends =
		MakeTwoLevelRecognizer(BTB_Matrix25, Matrix25StartStopTable, 1, 0, true, TwoWidthMinRatio, TwoWidthMaxRatio);
	if (!RecognizeSymbolAt(ends, widths, coordinates, Ranges[0], NewSymbol(0)) ||
		!RecognizeSymbolAt(ends, widths, coordinates, Ranges[count - 1], NewSymbol(count - 1)))
		return false;
	const CBarcodeSymbolRecognizerTwoLevel twoBars =
		MakeTwoLevelRecognizer(BTB_Matrix25, Matrix25TwoBarsTable, 2, 0, true, TwoWidthMinRatio, TwoWidthMaxRatio);
	const CBarcodeSymbolRecognizerTwoLevel barSpace =
		MakeTwoLevelRecognizer(BTB_Matrix25, Matrix25BarSpaceTable, 1, 1, true, TwoWidthMinRatio, TwoWidthMaxRatio);
	const CBarcodeSymbolRecognizerTwoLevel twoSpaces =
		MakeTwoLevelRecognizer(BTB_Matrix25, Matrix25TwoSpacesTable, 0, 2, true, TwoWidthMinRatio, TwoWidthMaxRatio);
	for (int p = 1; p < count - 1; p++) {
		CBarcodeSymbolVariants fromTwoBars, fromBarSpace, fromTwoSpaces, spacesAndMixed;
		RecognizeSymbolAt(twoBars, widths, coordinates, Ranges[p], fromTwoBars);
		RecognizeSymbolAt(barSpace, widths, coordinates, Ranges[p], fromBarSpace);
		RecognizeSymbolAt(twoSpaces, widths, coordinates, Ranges[p], fromTwoSpaces);
		fromTwoSpaces.Merge(fromBarSpace, spacesAndMixed);
		if (!fromTwoBars.Merge(spacesAndMixed, NewSymbol(p)))
			return false;
	}
	return true;
}

bool CBarcodeMatrix25::VerifyCheckCharacter(int node) const
{
	int sum = 0, k = 0;
	for (int n = FindPathNode(node, Symbols.Size() - 2); n >= 0 && Nodes[n].Position >= 1; n = Nodes[n].Previous, k++)
		sum += NodeVariant(n).Pattern->Value * (k % 2 == 0 ? 1 : 3);
	return sum % 10 == 0;
}

} // namespace Barcodes_PAVO4

#include "Codabar.h"

#include <ZObj/Exceptions.h>

#include <initializer_list>

namespace Barcodes_PAVO4 {

namespace {

const CBarcodeLayoutRow CodabarLayout[] = {{7, 1, 1, 1}, {7, 1, 1, VariableRepeat}, {7, 1, 1, 1}, {0, 0, 0, 0}};
const int CodabarPathLimit = 10;
const int CodabarModulus = 16;

// One wide bar, two wide spaces.
const CBarcodeSymbolPattern StartStopPatterns[] = {MakePattern(U"A", 16, "0011010"), MakePattern(U"B", 17, "0101001"),
	MakePattern(U"C", 18, "0001011"), MakePattern(U"D", 19, "0001110")};
// One wide bar, one wide space.
const CBarcodeSymbolPattern DigitPatterns[] = {MakePattern(U"0", 0, "0000011"), MakePattern(U"1", 1, "0000110"),
	MakePattern(U"2", 2, "0001001"), MakePattern(U"3", 3, "1100000"), MakePattern(U"4", 4, "0010010"),
	MakePattern(U"5", 5, "1000010"), MakePattern(U"6", 6, "0100001"), MakePattern(U"7", 7, "0100100"),
	MakePattern(U"8", 8, "0110000"), MakePattern(U"9", 9, "1001000"), MakePattern(U"-", 10, "0001100"),
	MakePattern(U"$", 11, "0011000")};
// Three wide bars.
const CBarcodeSymbolPattern LongPatterns[] = {MakePattern(U":", 12, "1000101"), MakePattern(U"/", 13, "1010001"),
	MakePattern(U".", 14, "1010100"), MakePattern(U"+", 15, "0010101")};

const CBarcodeSymbolTable StartStopTable = MakeTable(StartStopPatterns, 7);
const CBarcodeSymbolTable DigitTable = MakeTable(DigitPatterns, 7);
const CBarcodeSymbolTable LongTable = MakeTable(LongPatterns, 7);

} // namespace

CBarcodeCodabar::CBarcodeCodabar(bool checkCharacter) : CBarcodeModel(CodabarLayout, checkCharacter)
{
	PathLimit = CodabarPathLimit;
}

void CBarcodeCodabar::GetRatioBounds(int& low, int& high) const
{
	low = 2;
	high = 3;
}

bool CBarcodeCodabar::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	// At least one data character besides the check character.
	if (count <= (CheckCharacter ? 3 : 2))
		return false;
	CBarcodeSymbolRecognizerTwoLevel startStop(BTB_Codabar, &StartStopTable, true, 1, 2, true);
	CBarcodeSymbolRecognizerTwoLevel digits(BTB_Codabar, &DigitTable, true, 1, 1, true);
	CBarcodeSymbolRecognizerTwoLevel longs(BTB_Codabar, &LongTable, true, 3, 0, true);
	startStop.SetRatioBounds(2, 3);
	digits.SetRatioBounds(2, 3);
	longs.SetRatioBounds(2, 3);
	for (const int position : {0, count - 1})
		if (!RecognizeSymbolAt(startStop, widths, coordinates, Ranges[position], NewSymbol(position)))
			return false;
	for (int p = 1; p < count - 1; p++) {
		CBarcodeSymbolVariants fromDigits, fromLongs;
		RecognizeSymbolAt(digits, widths, coordinates, Ranges[p], fromDigits);
		RecognizeSymbolAt(longs, widths, coordinates, Ranges[p], fromLongs);
		if (!fromDigits.Merge(fromLongs, NewSymbol(p)))
			return false;
	}
	return true;
}

bool CBarcodeCodabar::VerifyCheckCharacter(int node) const
{
	int sum = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous)
		sum += NodeVariant(n).Pattern->Value;
	return sum % CodabarModulus == 0;
}

void CBarcodeCodabar::BuildText(CBarcodeTextArray& letters, int node) const
{
	const int count = Symbols.Size();
	letters.Letters.SetSize(count);
	int following = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous) {
		const int position = Nodes[n].Position;
		const int transition = GetTransitionWeight(n);
		CBarcodeTextElement& letter = letters.Letters[position];
		InitLetterFromVariant(letter, *Symbols[position], Nodes[n].Variant);
		letter.Weight += (transition + following) / 2;
		following = transition;
	}
	for (const int position : {0, count - 1})
		if (IsStartStopLetter(letters.Letters[position]))
			letters.Letters[position].IsStartStop = true;
	if (CheckCharacter)
		letters.Letters.DeleteAt(count - 2);
}

bool CBarcodeCodabar::IsStartStopLetter(const CBarcodeTextElement& letter) const
{
	return letter.Text.Length() == 1 && letter.Text[0] >= L'A' && letter.Text[0] <= L'D';
}

} // namespace Barcodes_PAVO4

#include "Code93.h"

#include <ZObj/Exceptions.h>

#include <climits>

namespace Barcodes_PAVO4 {

namespace {

const CBarcodeLayoutRow Code93Layout[] = {
	{6, 1, 0, 1}, {6, 1, 0, VariableRepeat}, {6, 1, 0, 1}, {6, 1, 0, 1}, {7, 1, 0, 1}, {0, 0, 0, 0}};
const int Code93Modulus = 47;

const CBarcodeSymbolPattern StartPatterns[] = {MakePattern(U"", 47, "111141")};
const CBarcodeSymbolPattern StopPatterns[] = {MakePattern(U"", 48, "1111411")};
// The shift characters ($), (%), (/), (+) have no text and carry their shift kind as tag.
const CBarcodeSymbolPattern DataPatterns[] = {
	MakePattern(U"0", 0, "131112"),	   MakePattern(U"1", 1, "111213"),	  MakePattern(U"2", 2, "111312"),
	MakePattern(U"3", 3, "111411"),	   MakePattern(U"4", 4, "121113"),	  MakePattern(U"5", 5, "121212"),
	MakePattern(U"6", 6, "121311"),	   MakePattern(U"7", 7, "111114"),	  MakePattern(U"8", 8, "131211"),
	MakePattern(U"9", 9, "141111"),	   MakePattern(U"A", 10, "211113"),	  MakePattern(U"B", 11, "211212"),
	MakePattern(U"C", 12, "211311"),   MakePattern(U"D", 13, "221112"),	  MakePattern(U"E", 14, "221211"),
	MakePattern(U"F", 15, "231111"),   MakePattern(U"G", 16, "112113"),	  MakePattern(U"H", 17, "112212"),
	MakePattern(U"I", 18, "112311"),   MakePattern(U"J", 19, "122112"),	  MakePattern(U"K", 20, "132111"),
	MakePattern(U"L", 21, "111123"),   MakePattern(U"M", 22, "111222"),	  MakePattern(U"N", 23, "111321"),
	MakePattern(U"O", 24, "121122"),   MakePattern(U"P", 25, "131121"),	  MakePattern(U"Q", 26, "212112"),
	MakePattern(U"R", 27, "212211"),   MakePattern(U"S", 28, "211122"),	  MakePattern(U"T", 29, "211221"),
	MakePattern(U"U", 30, "221121"),   MakePattern(U"V", 31, "222111"),	  MakePattern(U"W", 32, "112122"),
	MakePattern(U"X", 33, "112221"),   MakePattern(U"Y", 34, "122121"),	  MakePattern(U"Z", 35, "123111"),
	MakePattern(U"-", 36, "121131"),   MakePattern(U".", 37, "311112"),	  MakePattern(U" ", 38, "311211"),
	MakePattern(U"$", 39, "321111"),   MakePattern(U"/", 40, "112131"),	  MakePattern(U"+", 41, "113121"),
	MakePattern(U"%", 42, "211131"),   MakePattern(U"", 43, "121221", 1), MakePattern(U"", 44, "312111", 2),
	MakePattern(U"", 45, "311121", 3), MakePattern(U"", 46, "122211", 4)};

const CBarcodeSymbolTable StartTable = MakeTable(StartPatterns, 6);
const CBarcodeSymbolTable StopTable = MakeTable(StopPatterns, 7);
const CBarcodeSymbolTable DataTable = MakeTable(DataPatterns, 6);

// The full-ASCII character of letter `index` (0 = "A" .. 25 = "Z") after a shift; 0 is NUL (no letter).
int shiftedCharacter(int shift, int index)
{
	switch (shift) {
	case 1: // ($): control characters 1-26
		return 1 + index;
	case 2: { // (%)
		static const int Codes[26] = {27, 28, 29,  30,	31,	 59,  60,  61, 62, 63, 91,	92,	 93,
									  94, 95, 123, 124, 125, 126, 127, 0,  64, 96, 127, 127, 127};
		return Codes[index];
	}
	case 3: // (/): punctuation 33-58
		return index < 15 ? 33 + index : (index < 25 ? 48 + index - 15 : 58);
	case 4: // (+): lower case
		return 97 + index;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of shift", 0);
	}
}

} // namespace

CBarcodeCode93::CBarcodeCode93() : CBarcodeModel(Code93Layout, true) {}

bool CBarcodeCode93::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	CBarcodeSymbolRecognizerMultyLevel start(BTB_Code93, 0, &StartTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel stop(BTB_Code93, 0, &StopTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel data(BTB_Code93, 0, &DataTable, true, false);
	if (!RecognizeSymbolAt(start, widths, coordinates, Ranges[0], NewSymbol(0)) ||
		!RecognizeSymbolAt(stop, widths, coordinates, Ranges[count - 1], NewSymbol(count - 1)))
		return false;
	for (int p = 1; p < count - 1; p++)
		if (!RecognizeSymbolAt(data, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return true;
}

bool CBarcodeCode93::VerifyCheckCharacter(int node) const
{
	const int n = Symbols.Size();
	auto value = [&](int position) { return NodeVariant(FindPathNode(node, position)).Pattern->Value; };
	// K covers the data and C with weights 1 .. 15 from the right, C the data with weights 1 .. 20.
	int k = 0;
	for (int p = n - 3; p >= 1; p--)
		k += value(p) * ((n - p - 3) % 15 + 1);
	if (k % Code93Modulus != value(n - 2))
		return false;
	int c = 0;
	for (int p = n - 4; p >= 1; p--)
		c += value(p) * ((n - p - 4) % 20 + 1);
	return c % Code93Modulus == value(n - 3);
}

void CBarcodeCode93::BuildText(CBarcodeTextArray& letters, int node) const
{
	const int n = Symbols.Size();
	int shift = 0;
	for (int i = 0; i < n; i++) {
		const int current = FindPathNode(node, i);
		const int following = i + 1 < n ? GetTransitionWeight(FindPathNode(node, i + 1)) : 0;
		const int around = (GetTransitionWeight(current) + following) / 2;
		const CBarcodeRecVariant& variant = NodeVariant(current);
		if (i == 0 || i >= n - 3) {
			letters.ExtraWeight += around + variant.Weight;
			continue;
		}
		const int value = variant.Pattern->Value;
		int code;
		if (shift != 0) {
			// Only the letters A-Z follow a shift.
			if (value < 10 || value > 35) {
				letters.Letters.DeleteAll();
				letters.ExtraWeight = INT_MAX;
				return;
			}
			code = shiftedCharacter(shift, value - 10);
			shift = 0;
		} else if (variant.Pattern->Tag != 0) {
			shift = variant.Pattern->Tag;
			code = 0;
		} else {
			code = static_cast<int>(variant.Pattern->Text[0]);
		}
		if (code == 0) {
			letters.ExtraWeight += around + variant.Weight;
			continue;
		}
		CBarcodeTextElement letter;
		InitLetterFromVariant(letter, *Symbols[i], Nodes[current].Variant);
		const wchar_t character = static_cast<wchar_t>(code);
		letter.Text = ZObj::CUnicodeString(&character, 1);
		letter.Weight += around;
		letters.Letters.Add(letter);
	}
}

} // namespace Barcodes_PAVO4

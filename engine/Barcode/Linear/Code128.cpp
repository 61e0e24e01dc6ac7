#include "Code128.h"

#include <ZObj/Exceptions.h>

#include <array>
#include <cstdint>

namespace Barcodes_PAVO4 {

const char* const Code128Modules[103] = {
	"212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
	"231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
	"223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
	"111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
	"132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
	"311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
	"121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
	"413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
	"421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
	"113141", "114131", "311141", "411131"};

namespace {

const CBarcodeLayoutRow Code128Layout[] = {
	{6, 1, 0, 1}, {6, 1, 0, VariableRepeat}, {6, 1, 0, 1}, {7, 1, 0, 1}, {0, 0, 0, 0}};

const int Fnc1Value = 102;
const int Code128Modulus = 103;
const int CharacterCount = 103;
// Two boundary estimates closer than this (coordinate units) are the same boundary.
const int BoundaryTolerance = 4;

const char32_t Fnc1 = 0x11, Fnc2 = 0x12, Fnc3 = 0x13, Fnc4 = 0x14;

const CBarcodeSymbolPattern StartPatterns[] = {MakePattern(U"", 103, "211412", CS_A),
											   MakePattern(U"", 104, "211214", CS_B),
											   MakePattern(U"", 105, "211232", CS_C)};
const CBarcodeSymbolPattern StopPatterns[] = {MakePattern(U"", 106, "2331112", CS_A)};

typedef std::array<CBarcodeSymbolPattern, CharacterCount> TCodeSetPatterns;

CBarcodeSymbolPattern characterPattern(int value, char32_t c0, char32_t c1, int tag)
{
	const char32_t text[3] = {c0, c1, 0};
	return MakePattern(text, value, Code128Modules[value], tag);
}

// Built once at load time from the module table.
// Values 0-63 the characters 32-95, 64 NUL (no text), 65-95 the characters 1-31, then the functions.
TCodeSetPatterns makeCodeSetA()
{
	TCodeSetPatterns table{};
	for (int v = 0; v < 96; v++)
		table[v] = characterPattern(v, v < 64 ? 32 + v : (v == 64 ? 0 : v - 64), 0, CS_A);
	table[96] = characterPattern(96, Fnc3, 0, CS_A);
	table[97] = characterPattern(97, Fnc2, 0, CS_A);
	table[98] = characterPattern(98, 0, 0, CS_ShiftFromA);
	table[99] = characterPattern(99, 0, 0, CS_C);
	table[100] = characterPattern(100, 0, 0, CS_B);
	table[101] = characterPattern(101, Fnc4, 0, CS_A);
	table[102] = characterPattern(102, Fnc1, 0, CS_A);
	return table;
}

TCodeSetPatterns makeCodeSetB()
{
	TCodeSetPatterns table{};
	for (int v = 0; v < 96; v++)
		table[v] = characterPattern(v, 32 + v, 0, CS_B);
	table[96] = characterPattern(96, Fnc3, 0, CS_B);
	table[97] = characterPattern(97, Fnc2, 0, CS_B);
	table[98] = characterPattern(98, 0, 0, CS_ShiftFromB);
	table[99] = characterPattern(99, 0, 0, CS_C);
	table[100] = characterPattern(100, Fnc4, 0, CS_B);
	table[101] = characterPattern(101, 0, 0, CS_A);
	table[102] = characterPattern(102, Fnc1, 0, CS_B);
	return table;
}

TCodeSetPatterns makeCodeSetC()
{
	TCodeSetPatterns table{};
	for (int v = 0; v < 100; v++)
		table[v] = characterPattern(v, U'0' + v / 10, U'0' + v % 10, CS_C);
	table[100] = characterPattern(100, 0, 0, CS_B);
	table[101] = characterPattern(101, 0, 0, CS_A);
	table[102] = characterPattern(102, Fnc1, 0, CS_C);
	return table;
}

const TCodeSetPatterns CodeSetAPatterns = makeCodeSetA();
const TCodeSetPatterns CodeSetBPatterns = makeCodeSetB();
const TCodeSetPatterns CodeSetCPatterns = makeCodeSetC();

const CBarcodeSymbolTable StartTable = MakeTable(StartPatterns, 6);
const CBarcodeSymbolTable StopTable = MakeTable(StopPatterns, 7);
const CBarcodeSymbolTable CodeSetATable{CodeSetAPatterns.data(), CharacterCount, 6};
const CBarcodeSymbolTable CodeSetBTable{CodeSetBPatterns.data(), CharacterCount, 6};
const CBarcodeSymbolTable CodeSetCTable{CodeSetCPatterns.data(), CharacterCount, 6};

} // namespace

CBarcodeCode128::CBarcodeCode128(bool checkCharacter, bool leadingFnc1)
	: CBarcodeModel(Code128Layout, checkCharacter), LeadingFNC1(leadingFnc1)
{}

int CBarcodeCode128::RecognizeWithBoundaries(CBarcodeTextArray& letters, const CElementArray& widths,
											 int scaleNumerator, int scaleDenominator, const CElementArray& coordinates,
											 const CElementArray& hints)
{
	ZOBJ_ASSERT(scaleNumerator >= 1 && scaleDenominator != -scaleNumerator);
	if (hints.IsEmpty())
		return Recognize(letters, widths, coordinates);
	buildRangesFromBoundaries(widths, scaleNumerator, scaleDenominator, coordinates, hints);
	if (Ranges.IsEmpty())
		return MA_NotRecognized;
	return recognizeRanges(letters, widths, coordinates);
}

int CBarcodeCode128::findElementNearBoundary(const CElementArray& widths, int a, int b,
											 const CElementArray& coordinates, int start, int hint, bool before)
{
	for (int j = start; j <= widths.Size() && j >= 1; j += 2) {
		// The element's middle moved by half its width, in coordinate units.
		const int64_t shift = static_cast<int64_t>(widths[j - 1]) * b;
		const int64_t twiceA = 2 * static_cast<int64_t>(a);
		const int64_t scaled = static_cast<int64_t>(coordinates[j]) * twiceA + (before ? -shift : shift);
		const int64_t position = scaled / twiceA;
		const int64_t distance = position > hint ? position - hint : hint - position;
		if (distance < BoundaryTolerance)
			return j;
		if (position > hint)
			return -1;
	}
	return -1;
}

void CBarcodeCode128::buildRangesFromBoundaries(const CElementArray& widths, int a, int b,
												const CElementArray& coordinates, const CElementArray& hints)
{
	Ranges.DeleteAll();
	if (coordinates.Size() < 3)
		return;
	ZOBJ_ASSERT(coordinates.Size() == widths.Size() + 2);
	int k = 0;
	for (int i = 0; i + 1 < hints.Size(); i++) {
		const int r = findElementNearBoundary(widths, a, b, coordinates, k + 1, hints[i], true);
		const int e = findElementNearBoundary(widths, a, b, coordinates, k + 2, hints[i + 1], false);
		if (r >= 0 && e >= 0 && e - r == 5) {
			Ranges.Add(CBarcodeElementRange{r - 1, e, 1});
			k = r - 1;
		} else {
			Ranges.Add(CBarcodeElementRange{-1, -1, 1});
		}
	}
}

bool CBarcodeCode128::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int count = Ranges.Size();
	if (count < 2)
		return false;
	CBarcodeSymbolRecognizerMultyLevel start(BTB_Code128, 0, &StartTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel stop(BTB_Code128, 0, &StopTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel data(BTB_Code128, 0, &CodeSetATable, true, false);
	if (!RecognizeSymbolAt(start, widths, coordinates, Ranges[0], NewSymbol(0)))
		return false;
	if (!RecognizeSymbolAt(stop, widths, coordinates, Ranges[count - 1], NewSymbol(count - 1)))
		return false;
	for (int p = 1; p < count - 1; p++)
		if (!RecognizeSymbolAt(data, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return true;
}

bool CBarcodeCode128::VerifyCheckCharacter(int node) const
{
	const int n = Symbols.Size();
	if (n < 3)
		return false;
	if (LeadingFNC1 && (n < 4 || NodeVariant(FindPathNode(node, 1)).Pattern->Value != Fnc1Value))
		return false;
	const int checkNode = FindPathNode(node, n - 2);
	int sum = 0;
	int n0 = Nodes[checkNode].Previous;
	for (; n0 >= 0 && Nodes[n0].Position >= 1; n0 = Nodes[n0].Previous) {
		const int value = NodeVariant(n0).Pattern->Value;
		// FNC1 within the data belongs to the GS1 form only.
		if (value == Fnc1Value && !LeadingFNC1 && !Fnc1InData)
			return false;
		sum += value * Nodes[n0].Position;
	}
	ZOBJ_ASSERT(n0 >= 0);
	sum += NodeVariant(n0).Pattern->Value;
	return sum % Code128Modulus == NodeVariant(checkNode).Pattern->Value;
}

void CBarcodeCode128::BuildText(CBarcodeTextArray& letters, int node) const
{
	const int n = Symbols.Size();
	int codeSet = CS_A;
	for (int i = 0; i < n; i++) {
		const int current = FindPathNode(node, i);
		const int following = i + 1 < n ? GetTransitionWeight(FindPathNode(node, i + 1)) : 0;
		const int around = (GetTransitionWeight(current) + following) / 2;
		const CBarcodeRecVariant& variant = NodeVariant(current);
		if (i == 0 || i >= n - 2) {
			letters.ExtraWeight += around + variant.Weight;
			codeSet = variant.Pattern->Tag;
			continue;
		}

		// The character in the code set in force.
		const int value = variant.Pattern->Value;
		const CBarcodeSymbolPattern* row;
		switch (codeSet) {
		case CS_A:
			row = CodeSetATable.FindPatternByValue(value);
			codeSet = row->Tag;
			break;
		case CS_B:
			row = CodeSetBTable.FindPatternByValue(value);
			codeSet = row->Tag;
			break;
		case CS_C:
			row = CodeSetCTable.FindPatternByValue(value);
			codeSet = row->Tag;
			break;
		case CS_ShiftFromA:
			row = CodeSetBTable.FindPatternByValue(value);
			codeSet = CS_A;
			break;
		case CS_ShiftFromB:
			row = CodeSetATable.FindPatternByValue(value);
			codeSet = CS_B;
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of codeSet", 0);
		}
		ZOBJ_ASSERT(row != nullptr);
		if (row->Text[0] == 0 || (i == 1 && LeadingFNC1)) {
			letters.ExtraWeight += around + variant.Weight;
			continue;
		}
		CBarcodeTextElement letter;
		InitLetterFromVariant(letter, *Symbols[i], Nodes[current].Variant);
		letter.Text = PatternText(*row);
		letter.Weight += around;
		letters.Letters.Add(letter);
	}
}

} // namespace Barcodes_PAVO4

#include "EanUpc.h"

#include <Barcode/Matrix/GridFit.h>
#include <ZObj/Exceptions.h>

#include <cstdint>

namespace Barcodes_PAVO4 {

namespace {

const int EanModules = 95;
const int EanPathLimit = 32;
const int ShortPathLimit = 10;

// Guards and separators.
const CBarcodeSymbolPattern GuardPatterns[] = {MakePattern(U"", 0, "111", 1)};
const CBarcodeSymbolPattern CentrePatterns[] = {MakePattern(U"", 0, "11111", 1)};
const CBarcodeSymbolPattern UpcEEndPatterns[] = {MakePattern(U"", 0, "111111", 1)};
const CBarcodeSymbolPattern AddOnStartPatterns[] = {MakePattern(U"", 0, "112", 1)};
const CBarcodeSymbolPattern AddOnSeparatorPatterns[] = {MakePattern(U"", 0, "11", 1)};

// Number set A (tag 0) and B (tag 1); the right-hand digits have the widths of set A, bar first.
const CBarcodeSymbolPattern TwoParityPatterns[] = {
	MakePattern(U"1", 1, "2221", 0), MakePattern(U"2", 2, "2122", 0), MakePattern(U"3", 3, "1411", 0),
	MakePattern(U"4", 4, "1132", 0), MakePattern(U"5", 5, "1231", 0), MakePattern(U"6", 6, "1114", 0),
	MakePattern(U"7", 7, "1312", 0), MakePattern(U"8", 8, "1213", 0), MakePattern(U"9", 9, "3112", 0),
	MakePattern(U"0", 0, "3211", 0), MakePattern(U"1", 1, "1222", 1), MakePattern(U"2", 2, "2212", 1),
	MakePattern(U"3", 3, "1141", 1), MakePattern(U"4", 4, "2311", 1), MakePattern(U"5", 5, "1321", 1),
	MakePattern(U"6", 6, "4111", 1), MakePattern(U"7", 7, "2131", 1), MakePattern(U"8", 8, "3121", 1),
	MakePattern(U"9", 9, "2113", 1), MakePattern(U"0", 0, "1123", 1)};

// The parities of left digits 2-6 per EAN-13 first digit (1 = set B), as a number with digit 2 highest.
const CBarcodeSymbolPattern FirstDigitPatterns[] = {
	MakePattern(U"0", 0, "00000", 0),  MakePattern(U"1", 1, "01011", 11), MakePattern(U"2", 2, "01101", 13),
	MakePattern(U"3", 3, "01110", 14), MakePattern(U"4", 4, "10011", 19), MakePattern(U"5", 5, "11001", 25),
	MakePattern(U"6", 6, "11100", 28), MakePattern(U"7", 7, "10101", 21), MakePattern(U"8", 8, "10110", 22),
	MakePattern(U"9", 9, "11010", 26)};

// UPC-E: the parities of the six digits per check digit; number system 1 uses the complements.
const CBarcodeSymbolPattern UpcESystem0Patterns[] = {
	MakePattern(U"0", 0, "111000", 56), MakePattern(U"1", 1, "110100", 52), MakePattern(U"2", 2, "110010", 50),
	MakePattern(U"3", 3, "110001", 49), MakePattern(U"4", 4, "101100", 44), MakePattern(U"5", 5, "100110", 38),
	MakePattern(U"6", 6, "100011", 35), MakePattern(U"7", 7, "101010", 42), MakePattern(U"8", 8, "101001", 41),
	MakePattern(U"9", 9, "100101", 37)};
const CBarcodeSymbolPattern UpcESystem1Patterns[] = {
	MakePattern(U"0", 0, "000111", 7),	MakePattern(U"1", 1, "001011", 11), MakePattern(U"2", 2, "001101", 13),
	MakePattern(U"3", 3, "001110", 14), MakePattern(U"4", 4, "010011", 19), MakePattern(U"5", 5, "011001", 25),
	MakePattern(U"6", 6, "011100", 28), MakePattern(U"7", 7, "010101", 21), MakePattern(U"8", 8, "010110", 22),
	MakePattern(U"9", 9, "011010", 26)};
const CBarcodeSymbolPattern NumberSystemPatterns[] = {MakePattern(U"0", 0, "0"), MakePattern(U"1", 1, "1")};

// The five-digit add-on: the parities of its digits per check value.
const CBarcodeSymbolPattern Sup5ParityPatterns[] = {
	MakePattern(U"0", 0, "11000", 24), MakePattern(U"1", 1, "10100", 20), MakePattern(U"2", 2, "10010", 18),
	MakePattern(U"3", 3, "10001", 17), MakePattern(U"4", 4, "01100", 12), MakePattern(U"5", 5, "00110", 6),
	MakePattern(U"6", 6, "00011", 3),  MakePattern(U"7", 7, "01010", 10), MakePattern(U"8", 8, "01001", 9),
	MakePattern(U"9", 9, "00101", 5)};

const CBarcodeSymbolTable GuardTable = MakeTable(GuardPatterns, 3);
const CBarcodeSymbolTable CentreTable = MakeTable(CentrePatterns, 5);
const CBarcodeSymbolTable UpcEEndTable = MakeTable(UpcEEndPatterns, 6);
const CBarcodeSymbolTable AddOnStartTable = MakeTable(AddOnStartPatterns, 3);
const CBarcodeSymbolTable AddOnSeparatorTable = MakeTable(AddOnSeparatorPatterns, 2);
const CBarcodeSymbolTable TwoParityTable = MakeTable(TwoParityPatterns, 4);
const CBarcodeSymbolTable OddParityTable{TwoParityPatterns, 10, 4};
const CBarcodeSymbolTable FirstDigitTable = MakeTable(FirstDigitPatterns, 5);
const CBarcodeSymbolTable UpcESystem0Table = MakeTable(UpcESystem0Patterns, 6);
const CBarcodeSymbolTable UpcESystem1Table = MakeTable(UpcESystem1Patterns, 6);
const CBarcodeSymbolTable Sup5ParityTable = MakeTable(Sup5ParityPatterns, 5);

const CBarcodeLayoutRow Ean13Layout[] = {{3, 1, 0, 1}, {4, 1, 0, 6}, {5, 1, 0, 1},
										 {4, 1, 0, 6}, {3, 1, 0, 1}, {0, 0, 0, 0}};
const CBarcodeLayoutRow Ean8Layout[] = {{3, 1, 0, 1}, {4, 1, 0, 4}, {5, 1, 0, 1},
										{4, 1, 0, 4}, {3, 1, 0, 1}, {0, 0, 0, 0}};
const CBarcodeLayoutRow UpcELayout[] = {{3, 1, 0, 1}, {4, 1, 0, 6}, {6, 1, 0, 1}, {0, 0, 0, 0}};
const CBarcodeLayoutRow Sup5Layout[] = {{3, 1, 0, 1}, {4, 1, 0, 1}, {2, 1, 0, 1}, {4, 1, 0, 1},
										{2, 1, 0, 1}, {4, 1, 0, 1}, {2, 1, 0, 1}, {4, 1, 0, 1},
										{2, 1, 0, 1}, {4, 1, 0, 1}, {0, 0, 0, 0}};
const CBarcodeLayoutRow Sup2Layout[] = {{3, 1, 0, 1}, {4, 1, 0, 1}, {2, 1, 0, 1}, {4, 1, 0, 1}, {0, 0, 0, 0}};

// Integer rounding of a / b with halves away from zero, b > 0.
int64_t roundHalfAway(int64_t a, int64_t b)
{
	return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

int clampModules(int64_t value, int modules)
{
	return value < 0 ? 0 : (value > modules ? modules : static_cast<int>(value));
}

// The module count of each element of the range on the fitted grid.
int gridModule(const CRegularGridFit& grid, int border)
{
	const int64_t position = grid.Positions()[border] - grid.BestShift();
	return clampModules(roundHalfAway(position * grid.Cells(), grid.Total()), grid.Cells());
}

void getRangeModules(const CRegularGridFit& grid, const CBarcodeElementRange& range, int* modules)
{
	int k = 0;
	for (int i = range.Begin; i < range.End; i += range.Step, k++)
		modules[k] = gridModule(grid, i + 1) - gridModule(grid, i);
}

// The weights 1, 3, 1, ... from the check digit leftwards, over the digit positions from `last` down to
// `first`, skipping `skip`.
int weightedDigitSum(int node, int last, int first, int skip,
					 const ZObj::CFastArray<CBarcodeModel::CPathNode, 256>& nodes,
					 const ZObj::CObjectArray<CBarcodeSymbolVariants>& symbols)
{
	int sum = 0;
	int count = 0;
	for (int n = node; n >= 0; n = nodes[n].Previous) {
		const int position = nodes[n].Position;
		if (position > last || position < first || position == skip)
			continue;
		const int value = symbols[position]->Variants[nodes[n].Variant].Pattern->Value;
		sum += value * (count % 2 == 0 ? 1 : 3);
		count++;
	}
	return sum;
}

} // namespace

// EAN-13 and UPC-A.

CBarcodeEAN13AndUPCA::CBarcodeEAN13AndUPCA(bool isEan13) : CBarcodeModel(Ean13Layout, true), IsEAN13(isEan13)
{
	PathLimit = EanPathLimit;
}

bool CBarcodeEAN13AndUPCA::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	// Guards.
	CBarcodeSymbolRecognizerMultyLevel guard(BTB_Ean13, 0, &GuardTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel centre(BTB_Ean13, 0, &CentreTable, true, false);
	if (!RecognizeSymbolAt(guard, widths, coordinates, Ranges[0], NewSymbol(0)) ||
		!RecognizeSymbolAt(guard, widths, coordinates, Ranges[14], NewSymbol(14)) ||
		!RecognizeSymbolAt(centre, widths, coordinates, Ranges[7], NewSymbol(7)))
		return false;

	// A clean print reads digit by digit on one grid of 95 modules.
	if (recognizeDigitsOnModuleGrid(widths, coordinates))
		return true;

	// Otherwise every digit on its own.
	CBarcodeSymbolRecognizerMultyLevel left(BTB_Ean13, 0, IsEAN13 ? &TwoParityTable : &OddParityTable, true, true);
	CBarcodeSymbolRecognizerMultyLevel right(BTB_Ean13, 0, &OddParityTable, true, true);
	for (int p = 1; p <= 13; p++) {
		if (p == 7)
			continue;
		if (!RecognizeSymbolAt(p < 7 ? left : right, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	}
	return true;
}

bool CBarcodeEAN13AndUPCA::recognizeDigitsOnModuleGrid(const CElementArray& widths, const CElementArray& coordinates)
{
	CRegularGridFit::CIntList elementWidths;
	for (int i = 0; i < widths.Size(); i++)
		elementWidths.Add(widths[i]);
	const CRegularGridFit grid(elementWidths, EanModules);
	if (grid.Total() <= 0)
		return false;
	CStatisticBarcodeSymbolRecognizer twoParity(BTB_Ean13, 0, &TwoParityTable, true);
	CStatisticBarcodeSymbolRecognizer oddParity(BTB_Ean13, 0, &OddParityTable, true);
	for (int p = 1; p <= 13; p++) {
		if (p == 7)
			continue;
		const CStatisticBarcodeSymbolRecognizer& recognizer = p < 7 && IsEAN13 ? twoParity : oddParity;
		const CBarcodeElementRange& range = Ranges[p];
		int modules[MaxSymbolElements];
		getRangeModules(grid, range, modules);
		CBarcodeSymbolVariants& symbol = NewSymbol(p);
		if (!recognizer.RecognizeModules(symbol.Variants, widths.GetPtr(), widths.Size(), range, modules))
			return false;
		symbol.Variants.Truncate(1);
		symbol.StartPosition = coordinates[range.Begin];
		symbol.EndPosition = coordinates[range.End - range.Step + 2];
	}
	return true;
}

bool CBarcodeEAN13AndUPCA::decodeFirstDigit(int node) const
{
	int key = 0;
	for (int n = FindPathNode(node, 6); n >= 0 && Nodes[n].Position >= 1; n = Nodes[n].Previous)
		key += NodeVariant(n).Pattern->Tag << (6 - Nodes[n].Position);
	FirstDigit = FirstDigitTable.FindPatternByTag(key);
	return FirstDigit != nullptr;
}

bool CBarcodeEAN13AndUPCA::VerifyCheckCharacter(int node) const
{
	if (!decodeFirstDigit(node))
		return false;
	const int sum = weightedDigitSum(node, 13, 1, 7, Nodes, Symbols);
	// Twelve digits counted: the first digit weighs 1.
	return (sum + FirstDigit->Value) % 10 == 0;
}

void CBarcodeEAN13AndUPCA::BuildText(CBarcodeTextArray& letters, int node) const
{
	ZOBJ_ASSERT(FirstDigit != nullptr);
	letters.Letters.SetSize(13);
	for (CBarcodeTextElement& letter : letters.Letters)
		ClearLetter(letter);
	// The first digit spans the whole left half.
	InitLetter(letters.Letters[0], PatternText(*FirstDigit), Symbols[1]->StartPosition, Symbols[6]->EndPosition);
	int following = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous) {
		const int position = Nodes[n].Position;
		const int transition = GetTransitionWeight(n);
		const int around = (following + transition) / 2;
		following = transition;
		if (position == 0 || position == 7 || position == 14) {
			letters.ExtraWeight += around + NodeVariant(n).Weight;
			continue;
		}
		CBarcodeTextElement& letter = letters.Letters[position < 7 ? position : position - 1];
		InitLetterFromVariant(letter, *Symbols[position], Nodes[n].Variant);
		letter.Weight += around;
	}
	if (!IsEAN13) {
		ZOBJ_ASSERT(FirstDigit->Value == 0);
		letters.Letters.DeleteAt(0);
	}
}

// EAN-8.

CBarcodeEAN8::CBarcodeEAN8() : CBarcodeModel(Ean8Layout, true)
{
	PathLimit = ShortPathLimit;
}

bool CBarcodeEAN8::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	CBarcodeSymbolRecognizerMultyLevel guard(BTB_Ean8, 0, &GuardTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel centre(BTB_Ean8, 0, &CentreTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel digit(BTB_Ean8, 0, &OddParityTable, true, false);
	if (!RecognizeSymbolAt(guard, widths, coordinates, Ranges[0], NewSymbol(0)) ||
		!RecognizeSymbolAt(guard, widths, coordinates, Ranges[10], NewSymbol(10)) ||
		!RecognizeSymbolAt(centre, widths, coordinates, Ranges[5], NewSymbol(5)))
		return false;
	for (int p = 1; p <= 9; p++)
		if (p != 5 && !RecognizeSymbolAt(digit, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return true;
}

bool CBarcodeEAN8::VerifyCheckCharacter(int node) const
{
	return weightedDigitSum(node, 9, 1, 5, Nodes, Symbols) % 10 == 0;
}

void CBarcodeEAN8::BuildText(CBarcodeTextArray& letters, int node) const
{
	letters.Letters.SetSize(8);
	int following = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous) {
		const int position = Nodes[n].Position;
		const int transition = GetTransitionWeight(n);
		const int around = (following + transition) / 2;
		following = transition;
		if (position == 0 || position == 5 || position == 10) {
			letters.ExtraWeight += around + NodeVariant(n).Weight;
			continue;
		}
		CBarcodeTextElement& letter = letters.Letters[position < 5 ? position - 1 : position - 2];
		InitLetterFromVariant(letter, *Symbols[position], Nodes[n].Variant);
		letter.Weight += around;
	}
}

// UPC-E.

CBarcodeUPCE::CBarcodeUPCE() : CBarcodeModel(UpcELayout, true)
{
	PathLimit = ShortPathLimit;
}

bool CBarcodeUPCE::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	const int last = Ranges.Size() - 1;
	CBarcodeSymbolRecognizerMultyLevel start(BTB_UpcE, 0, &GuardTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel end(BTB_UpcE, 0, &UpcEEndTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel digit(BTB_UpcE, 0, &TwoParityTable, true, false);
	if (!RecognizeSymbolAt(start, widths, coordinates, Ranges[0], NewSymbol(0)) ||
		!RecognizeSymbolAt(end, widths, coordinates, Ranges[last], NewSymbol(last)))
		return false;
	for (int p = 1; p < last; p++)
		if (!RecognizeSymbolAt(digit, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return true;
}

bool CBarcodeUPCE::VerifyCheckCharacter(int node) const
{
	int key = 0;
	for (int n = FindPathNode(node, 6); n >= 0 && Nodes[n].Position >= 1; n = Nodes[n].Previous)
		key += NodeVariant(n).Pattern->Tag << (6 - Nodes[n].Position);
	if ((CheckDigitRow = UpcESystem0Table.FindPatternByTag(key)) != nullptr) {
		NumberSystem = 0;
		return true;
	}
	if ((CheckDigitRow = UpcESystem1Table.FindPatternByTag(key)) != nullptr) {
		NumberSystem = 1;
		return true;
	}
	NumberSystem = -1;
	return false;
}

void CBarcodeUPCE::BuildText(CBarcodeTextArray& letters, int node) const
{
	ZOBJ_ASSERT(Symbols.Size() == 8 && CheckDigitRow != nullptr && (NumberSystem == 0 || NumberSystem == 1));
	letters.Letters.SetSize(8);
	const int left = Symbols[1]->StartPosition;
	const int right = Symbols[6]->EndPosition;
	InitLetter(letters.Letters[0], PatternText(NumberSystemPatterns[NumberSystem]), left, right);
	int following = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous) {
		const int position = Nodes[n].Position;
		const int transition = GetTransitionWeight(n);
		const int around = (following + transition) / 2;
		following = transition;
		if (position == 0 || position == 7) {
			letters.ExtraWeight += around + NodeVariant(n).Weight;
			continue;
		}
		CBarcodeTextElement& letter = letters.Letters[position];
		InitLetterFromVariant(letter, *Symbols[position], Nodes[n].Variant);
		letter.Weight += around;
	}
	InitLetter(letters.Letters[7], PatternText(*CheckDigitRow), left, right);
}

// The add-ons.

CBarcodeSupplement::CBarcodeSupplement(int digits)
	: CBarcodeModel(digits == 5 ? Sup5Layout : Sup2Layout, true), digitCount(digits)
{
	ZOBJ_ASSERT(digits == 5 || digits == 2);
	PathLimit = ShortPathLimit;
}

bool CBarcodeSupplement::RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates)
{
	CBarcodeSymbolRecognizerMultyLevel start(0, digitCount == 5 ? 4 : 2, &AddOnStartTable, true, false);
	CBarcodeSymbolRecognizerMultyLevel digit(0, digitCount == 5 ? 4 : 2, &TwoParityTable, true, true);
	CBarcodeSymbolRecognizerMultyLevel separator(0, digitCount == 5 ? 4 : 2, &AddOnSeparatorTable, true, false);
	if (!RecognizeSymbolAt(start, widths, coordinates, Ranges[0], NewSymbol(0)))
		return false;
	for (int p = 1; p < Ranges.Size(); p++)
		if (!RecognizeSymbolAt(p % 2 == 1 ? digit : separator, widths, coordinates, Ranges[p], NewSymbol(p)))
			return false;
	return true;
}

bool CBarcodeSupplement::VerifyCheckCharacter(int node) const
{
	if (digitCount == 2) {
		const CBarcodeSymbolPattern& first = *NodeVariant(FindPathNode(node, 1)).Pattern;
		const CBarcodeSymbolPattern& second = *NodeVariant(FindPathNode(node, 3)).Pattern;
		const int value = 10 * first.Value + second.Value;
		return first.Tag * 2 + second.Tag == value % 4;
	}
	// Digits 5, 3, 1 weigh 3 and digits 4, 2 weigh 9; the sum's last digit is carried by the parities.
	int sum = 0, parities = 0, c = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous) {
		if (Nodes[n].Position % 2 == 0)
			continue;
		const CBarcodeSymbolPattern& digit = *NodeVariant(n).Pattern;
		sum += digit.Value * (c % 2 == 0 ? 3 : 9);
		parities ^= digit.Tag << c;
		c++;
	}
	const CBarcodeSymbolPattern* row = Sup5ParityTable.FindPatternByValue(sum % 10);
	return row != nullptr && row->Tag == parities;
}

void CBarcodeSupplement::BuildText(CBarcodeTextArray& letters, int node) const
{
	letters.Letters.SetSize(digitCount);
	int following = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous) {
		const int position = Nodes[n].Position;
		const int transition = GetTransitionWeight(n);
		const int around = (following + transition) / 2;
		following = transition;
		if (position % 2 == 0) {
			letters.ExtraWeight += around + NodeVariant(n).Weight;
			continue;
		}
		CBarcodeTextElement& letter = letters.Letters[position / 2];
		InitLetterFromVariant(letter, *Symbols[position], Nodes[n].Variant);
		letter.Weight += around;
	}
}

} // namespace Barcodes_PAVO4

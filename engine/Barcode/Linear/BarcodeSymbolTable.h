#pragma once
// Symbol pattern tables of the bar-width symbologies: per character its text, its value for check sums
// and code sets, its element words (modules for width-coded tables, 0 narrow / 1 wide for two-width ones)
// and a key of the symbology's own. Tables are constant data of the symbology models.

namespace Barcodes_PAVO4 {

// The most elements one symbol has (the stop character of Code 128 has seven, two-width symbols nine).
const int MaxSymbolElements = 10;

struct CBarcodeSymbolPattern {
	// The character(s) the pattern stands for, zero-terminated; empty for a pattern that produces no text
	// (a shift, a start or stop).
	char32_t Text[3];
	int Value;
	int Elements[MaxSymbolElements];
	// Code 93: shift kind; stacked symbols: cluster; EAN-13 first digit: its parity pattern; else 0.
	int Tag;
};
static_assert(sizeof(CBarcodeSymbolPattern) == 15 * 4, "a pattern is fifteen 32-bit words");

struct CBarcodeSymbolTable {
	const CBarcodeSymbolPattern* Patterns;
	int Count;
	// Elements per symbol, 1 .. MaxSymbolElements.
	int ElementCount;

	// The first pattern whose ElementCount element words equal `elements`, or null.
	const CBarcodeSymbolPattern* FindPattern(const int* elements) const
	{
		for (int i = 0; i < Count; i++) {
			bool equal = true;
			for (int k = 0; k < ElementCount && equal; k++)
				equal = Patterns[i].Elements[k] == elements[k];
			if (equal)
				return &Patterns[i];
		}
		return nullptr;
	}
	const CBarcodeSymbolPattern* FindPatternByValue(int value) const
	{
		for (int i = 0; i < Count; i++)
			if (Patterns[i].Value == value)
				return &Patterns[i];
		return nullptr;
	}
	const CBarcodeSymbolPattern* FindPatternByTag(int tag) const
	{
		for (int i = 0; i < Count; i++)
			if (Patterns[i].Tag == tag)
				return &Patterns[i];
		return nullptr;
	}
};

} // namespace Barcodes_PAVO4

namespace Barcodes_PAVO4 {

// A pattern from a digit string of element words ("000110100" for a two-width symbol, "212222" for a
// width-coded one), so that tables read like the published ones.
constexpr CBarcodeSymbolPattern MakePattern(const char32_t* text, int value, const char* elements, int tag = 0)
{
	CBarcodeSymbolPattern pattern{{0, 0, 0}, value, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, tag};
	for (int i = 0; i < 3 && text[i] != 0; i++)
		pattern.Text[i] = text[i];
	for (int i = 0; i < MaxSymbolElements && elements[i] != 0; i++)
		pattern.Elements[i] = elements[i] - '0';
	return pattern;
}

template <int N> constexpr CBarcodeSymbolTable MakeTable(const CBarcodeSymbolPattern (&patterns)[N], int elementCount)
{
	return CBarcodeSymbolTable{patterns, N, elementCount};
}

} // namespace Barcodes_PAVO4

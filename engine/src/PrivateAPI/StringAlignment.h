#pragma once
// Alignment of two strings by edit distance, marking where they differ: " " a character kept, "C" a
// character changed, "I" a character present only in that string.

#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

// The edit-distance table of two strings, stored row by row: a row per character of the first string
// plus one, a column per character of the second plus one.
struct CEditDistanceTable {
	ZObj::CArray<int> Cells;
	int Rows;
	int Width;

	CEditDistanceTable() : Rows(0), Width(0) {}
	int Cell(int row, int column) const { return Cells[row * Width + column]; }
	int& Cell(int row, int column) { return Cells[row * Width + column]; }
};

// Resizes and fills the table; characters are compared as 32-bit values.
void CalculateEditDistanceTable(const ZObj::CUnicodeString& first, const ZObj::CUnicodeString& second,
								CEditDistanceTable& table);
// From a filled table, the difference marks of the two strings (of the two strings' lengths).
void MarkStringDifferences(ZObj::CUnicodeString& firstMarks, ZObj::CUnicodeString& secondMarks,
						   const CEditDistanceTable& table);

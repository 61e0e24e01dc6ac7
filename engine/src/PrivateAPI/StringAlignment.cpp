#include "StringAlignment.h"

#include <ZObj/Exceptions.h>

#include <climits>

namespace {

const wchar_t KeptMark = L' ';
const wchar_t ChangedMark = L'C';
const wchar_t InsertedMark = L'I';

int smallest(int a, int b, int c)
{
	const int ab = a < b ? a : b;
	return ab < c ? ab : c;
}

} // namespace

void CalculateEditDistanceTable(const ZObj::CUnicodeString& first, const ZObj::CUnicodeString& second,
								CEditDistanceTable& table)
{
	const int firstLength = first.Length();
	const int secondLength = second.Length();
	const long long cells = static_cast<long long>(firstLength + 1) * (secondLength + 1);
	if (cells > INT_MAX) {
		ZObj::ThrowMemoryException();
	}
	table.Rows = firstLength + 1;
	table.Width = secondLength + 1;
	table.Cells.SetSize(static_cast<int>(cells));

	for (int column = 0; column < table.Width; column++) {
		table.Cell(0, column) = column;
	}
	const wchar_t* firstText = first.Ptr();
	const wchar_t* secondText = second.Ptr();
	for (int i = 0; i < firstLength; i++) {
		int* previousRow = &table.Cell(i, 0);
		int* row = &table.Cell(i + 1, 0);
		row[0] = i + 1;
		for (int k = 0; k < secondLength; k++) {
			if (firstText[i] == secondText[k]) {
				row[k + 1] = previousRow[k];
			} else {
				row[k + 1] = 1 + smallest(previousRow[k + 1], row[k], previousRow[k]);
			}
		}
	}
}

void MarkStringDifferences(ZObj::CUnicodeString& firstMarks, ZObj::CUnicodeString& secondMarks,
						   const CEditDistanceTable& table)
{
	ZOBJ_ASSERT(table.Rows >= 1 && table.Width >= 1 && table.Cells.Size() == table.Rows * table.Width);
	const int firstLength = table.Rows - 1;
	const int secondLength = table.Width - 1;
	firstMarks = ZObj::CUnicodeString(KeptMark, firstLength);
	secondMarks = ZObj::CUnicodeString(KeptMark, secondLength);
	wchar_t* first = firstMarks.GetBuffer(firstLength);
	wchar_t* second = secondMarks.GetBuffer(secondLength);

	int row = table.Rows - 1;
	int column = table.Width - 1;
	while (column > 0) {
		if (row == 0) {
			second[column - 1] = InsertedMark;
			column--;
			continue;
		}
		const int left = table.Cell(row, column - 1);
		const int up = table.Cell(row - 1, column);
		const int diagonal = table.Cell(row - 1, column - 1);
		const bool leftIsSmaller = left <= up;
		const int smaller = leftIsSmaller ? left : up;
		if (smaller < diagonal) {
			if (leftIsSmaller) {
				second[column - 1] = InsertedMark;
				column--;
			} else {
				first[row - 1] = InsertedMark;
				row--;
			}
			continue;
		}
		if (diagonal != table.Cell(row, column)) {
			first[row - 1] = ChangedMark;
			second[column - 1] = ChangedMark;
		}
		row--;
		column--;
	}
	for (; row > 0; row--) {
		first[row - 1] = InsertedMark;
	}
	firstMarks.ReleaseBuffer(firstLength);
	secondMarks.ReleaseBuffer(secondLength);
}

#include "Pdf417Patterns.h"

#include <Barcode/Linear/SymbolRecognizer.h>

#include <climits>

namespace Barcodes_PAVO4 {

namespace {

const CBarcodeSymbolPattern StartPatterns[] = {MakePattern(U"", 0, "81111113")};
const CBarcodeSymbolPattern StopPatterns[] = {MakePattern(U"", 0, "711311121")};
const CBarcodeSymbolPattern StopHeadPatterns[] = {MakePattern(U"", 0, "71131")};
const CBarcodeSymbolTable StartTable = {StartPatterns, 1, 8};
const CBarcodeSymbolTable StopTable = {StopPatterns, 1, 9};
const CBarcodeSymbolTable StopHeadTable = {StopHeadPatterns, 1, 5};

int recognize(const CBarcodeSymbolTable& table, const int* widths, int count, bool trace, int first, int end)
{
	if (first < 0 || end > count) {
		return INT_MAX;
	}
	const CBarcodeSymbolRecognizerMultyLevel recognizer(BTB_Pdf417, 0, &table, trace, true);
	CBarcodeRecVariants variants;
	if (recognizer.Recognize(variants, widths, count, CBarcodeElementRange{first, end, 1}) == 0) {
		return INT_MAX;
	}
	return variants[0].Weight;
}

} // namespace

int RecognizeStartPattern(const int* widths, int count, bool trace, int& first, int& end)
{
	first = 0;
	for (int i = 2; i <= 6 && i < count; i += 2) {
		if (widths[i] > widths[first]) {
			first = i;
		}
	}
	end = first + 8;
	return recognize(StartTable, widths, count, trace, first, end);
}

int RecognizeStopPattern(const int* widths, int count, bool trace, int& first, int& end)
{
	first = count - 9;
	end = count;
	return recognize(StopTable, widths, count, trace, first, end);
}

int RecognizeStopPatternHead(const int* widths, int count, bool trace, int& first, int& end)
{
	first = count - 5;
	end = count;
	if (count < 7) {
		return INT_MAX;
	}
	auto w = [&](int fromEnd) { return static_cast<long long>(widths[count - fromEnd]); };
	// The wide first bar of the stop pattern against the bars after it.
	int k = 0;
	if (w(3) > 4 * w(1)) {
		k = 2;
	} else if (w(5) > 2 * (w(3) + w(1))) {
		k = 4;
	} else if (3 * w(7) > 4 * (w(5) + w(3) + w(1))) {
		k = 6;
	} else {
		return INT_MAX;
	}
	first = count - k - 1;
	end = count - k + 4;
	if (end > count) {
		return INT_MAX;
	}
	return recognize(StopHeadTable, widths, count, trace, first, end);
}

int RecognizeStopOrStopHead(const int* widths, int count, bool trace, int& first, int& end, bool& isHead)
{
	int fullFirst = 0;
	int fullEnd = 0;
	const int full = RecognizeStopPattern(widths, count, trace, fullFirst, fullEnd);
	int headFirst = 0;
	int headEnd = 0;
	const int head = RecognizeStopPatternHead(widths, count, trace, headFirst, headEnd);
	isHead = head < full;
	first = isHead ? headFirst : fullFirst;
	end = isHead ? headEnd : fullEnd;
	return isHead ? head : full;
}

} // namespace Barcodes_PAVO4

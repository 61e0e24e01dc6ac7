#pragma once
// Where the start and the stop pattern lie in a sequence of element widths measured across a stacked
// symbol, and how well they match: each function returns the weight of the best match (lower is better)
// or INT_MAX, and the element range [first, end) it covers. Entry 0 of the widths is a bar.

namespace Barcodes_PAVO4 {

// The start pattern from the widest of the first four bars (the first of equals): noise bars in front of
// the symbol do not hide its 8-module bar.
int RecognizeStartPattern(const int* widths, int count, bool trace, int& first, int& end);
// The full stop pattern on the last nine elements.
int RecognizeStopPattern(const int* widths, int count, bool trace, int& first, int& end);
// The stop pattern's first five elements, when its end is lost: its wide first bar is looked for among
// the last bars.
int RecognizeStopPatternHead(const int* widths, int count, bool trace, int& first, int& end);
// The better of the two; the head only when strictly better.
int RecognizeStopOrStopHead(const int* widths, int count, bool trace, int& first, int& end, bool& isHead);

} // namespace Barcodes_PAVO4

#pragma once
// Candidate symbols of one symbol position, kept few and sorted by weight (lower is better), and the
// splitter that cuts a scan line's elements into one range per symbol position by a symbology's layout.

#include "BarClass.h"
#include "BarcodeSymbolTable.h"

#include <ZObj/Array.h>
#include <ZObj/Object.h>

#include <new>
#include <type_traits>

namespace Barcodes_PAVO4 {

// A candidate heavier than this is never kept.
const int MaxVariantWeight = 299;
// The most candidates a position keeps.
const int MaxVariants = 4;
// The weight of a candidate not yet weighed.
const int UnweighedWeight = 32767;

struct CBarcodeRecVariant {
	const CBarcodeSymbolPattern* Pattern = nullptr;
	int Weight = UnweighedWeight;
	CBarClass Modules;
	CTwoLevelBarClass TwoLevel;
	// True when Modules holds the statistics behind the weight, false when TwoLevel does.
	bool ModuleBased = false;
};

// At most four variants, best first; on equal weights the later insert comes first. Only the variants
// held are ever written or copied: recognizers make many lists per symbol and most stay short or empty.
class CBarcodeRecVariants {
public:
	CBarcodeRecVariants() {}
	CBarcodeRecVariants(const CBarcodeRecVariants& other);
	CBarcodeRecVariants& operator=(const CBarcodeRecVariants& other);

	int Size() const { return count; }
	bool IsEmpty() const { return count == 0; }
	const CBarcodeRecVariant& operator[](int index) const;
	void DeleteAll() { count = 0; }

	// Keeps the variant when it weighs at most 299 and at most twice the best plus 30.
	void Insert(const CBarcodeRecVariant& variant);
	// Whether Insert keeps a variant of this weight.
	bool Takes(int weight) const;
	// Cuts at the first variant heavier than twice the best plus 30.
	void TrimByBest();
	// Keeps the first n, 1 <= n <= Size().
	void Truncate(int n);
	// Adds the variants of two lists in weight order, each pattern once: a pattern found in only one list
	// pays `penalty`; one found in both keeps its lower weight, or the mean with `average`.
	void MergeWithPenalty(const CBarcodeRecVariants& first, const CBarcodeRecVariants& second, int penalty,
						  bool average);
	bool HasPattern(const CBarcodeSymbolPattern* pattern) const;

private:
	// Slots from `count` on hold no variant.
	union {
		CBarcodeRecVariant variants[MaxVariants];
	};
	int count = 0;

	void place(int index, const CBarcodeRecVariant& variant) { new (&variants[index]) CBarcodeRecVariant(variant); }
};

// The candidates of one symbol position with the pixel positions of the symbol's ends.
class CBarcodeSymbolVariants : public ZObj::CFastObject {
public:
	CBarcodeRecVariants Variants;
	int StartPosition = -1;
	int EndPosition = -1;

	// Merges this list and the other's into `out` in weight order, each pattern once; true when `out` is
	// not empty.
	bool Merge(const CBarcodeSymbolVariants& other, CBarcodeSymbolVariants& out) const;
	void CopyTo(CBarcodeSymbolVariants& destination) const;
};

// One row of a symbol layout; a layout ends with an all-zero row.
struct CBarcodeLayoutRow {
	int ElementCount;
	int Step;
	// Elements skipped after each symbol; may be negative.
	int Gap;
	// Symbols in this row; VariableRepeat for any number.
	int Repeat;
};
const int VariableRepeat = 32767;

// The elements begin, begin + step, ... below end.
struct CBarcodeElementRange {
	int Begin;
	int End;
	int Step;
	int Count() const { return (End - Begin) / Step; }
};

typedef ZObj::CArray<CBarcodeElementRange> CBarcodeRanges;

class CBarcodeSplitter {
public:
	explicit CBarcodeSplitter(const CBarcodeLayoutRow* layout);

	// Exact split of the element indices first .. last; 0 <= first < last.
	bool Split(CBarcodeRanges& ranges, int first, int last) const;
	// Merges spurious narrow elements of the widths (and their coordinates) until the count fits, then
	// splits; false when it does not fit.
	bool SplitWithCorrection(CBarcodeRanges& ranges, ZObj::CArray<int>& widths, ZObj::CArray<int>& coordinates) const;

	static void MergeNarrowestElement(ZObj::CArray<int>& widths, ZObj::CArray<int>& coordinates);

private:
	const CBarcodeLayoutRow* layout;
	int firstVariable;
	int lastVariable;
	int lastRow;
	int tailLength;

	void emitRanges(CBarcodeRanges& ranges, int& position, const CBarcodeLayoutRow& row, bool all) const;
};

} // namespace Barcodes_PAVO4

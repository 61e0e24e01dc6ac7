#include "BarcodeRecVariants.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

// The limit of a list whose best weighs `best`: hopeless candidates stay out.
int weightLimit(int best)
{
	return 2 * best + 30;
}

} // namespace

// Variants are plain values: a slot takes one by copy construction and is left without destruction.
static_assert(std::is_trivially_copyable<CBarcodeRecVariant>::value &&
				  std::is_trivially_destructible<CBarcodeRecVariant>::value,
			  "a variant must be a plain value");

CBarcodeRecVariants::CBarcodeRecVariants(const CBarcodeRecVariants& other) : count(other.count)
{
	for (int i = 0; i < count; i++)
		place(i, other.variants[i]);
}

CBarcodeRecVariants& CBarcodeRecVariants::operator=(const CBarcodeRecVariants& other)
{
	if (&other != this) {
		count = other.count;
		for (int i = 0; i < count; i++)
			place(i, other.variants[i]);
	}
	return *this;
}

const CBarcodeRecVariant& CBarcodeRecVariants::operator[](int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < count);
	return variants[index];
}

bool CBarcodeRecVariants::Takes(int weight) const
{
	if (weight > MaxVariantWeight)
		return false;
	if (count > 0 && weight > weightLimit(variants[0].Weight))
		return false;
	// A full list takes only what goes before its last variant.
	return count < MaxVariants || variants[count - 1].Weight >= weight;
}

void CBarcodeRecVariants::Insert(const CBarcodeRecVariant& variant)
{
	const int weight = variant.Weight;
	if (!Takes(weight))
		return;
	int position = count;
	while (position > 0 && variants[position - 1].Weight >= weight)
		position--;
	if (count == MaxVariants)
		count--;
	for (int i = count; i > position; i--)
		place(i, variants[i - 1]);
	place(position, variant);
	count++;
}

void CBarcodeRecVariants::TrimByBest()
{
	if (count == 0)
		return;
	const int limit = weightLimit(variants[0].Weight);
	for (int i = 1; i < count; i++) {
		if (variants[i].Weight > limit) {
			count = i;
			return;
		}
	}
}

void CBarcodeRecVariants::Truncate(int n)
{
	ZOBJ_ASSERT(n >= 1 && n <= count);
	count = n;
}

bool CBarcodeRecVariants::HasPattern(const CBarcodeSymbolPattern* pattern) const
{
	for (int i = 0; i < count; i++)
		if (variants[i].Pattern == pattern)
			return true;
	return false;
}

void CBarcodeRecVariants::MergeWithPenalty(const CBarcodeRecVariants& first, const CBarcodeRecVariants& second,
										   int penalty, bool average)
{
	if (first.IsEmpty() && second.IsEmpty())
		return;
	int i = 0, j = 0;
	while (count < MaxVariants && (i < first.count || j < second.count)) {
		// Weight order; on equal weights the second list's variant first.
		const bool takeSecond =
			i >= first.count || (j < second.count && second.variants[j].Weight <= first.variants[i].Weight);
		const CBarcodeRecVariant& source = takeSecond ? second.variants[j++] : first.variants[i++];
		if (HasPattern(source.Pattern))
			continue;
		const CBarcodeRecVariants& other = takeSecond ? first : second;
		const bool otherLeft = takeSecond ? i < first.count : j < second.count;
		CBarcodeRecVariant merged = source;
		const CBarcodeRecVariant* twin = nullptr;
		for (int k = 0; k < other.count && twin == nullptr; k++)
			if (other.variants[k].Pattern == source.Pattern)
				twin = &other.variants[k];
		if (otherLeft && twin != nullptr) {
			if (average)
				merged.Weight = (source.Weight + twin->Weight) / 2;
		} else {
			merged.Weight += penalty;
		}
		Insert(merged);
	}
	TrimByBest();
}

bool CBarcodeSymbolVariants::Merge(const CBarcodeSymbolVariants& other, CBarcodeSymbolVariants& out) const
{
	out.Variants.DeleteAll();
	const CBarcodeSymbolVariants& positions = Variants.IsEmpty() ? other : *this;
	out.StartPosition = positions.StartPosition;
	out.EndPosition = positions.EndPosition;
	const CBarcodeRecVariants& a = Variants;
	const CBarcodeRecVariants& b = other.Variants;
	int i = 0, j = 0;
	while (out.Variants.Size() < MaxVariants && (i < a.Size() || j < b.Size())) {
		const bool takeB = i >= a.Size() || (j < b.Size() && b[j].Weight <= a[i].Weight);
		const CBarcodeRecVariant& source = takeB ? b[j++] : a[i++];
		if (!out.Variants.HasPattern(source.Pattern))
			out.Variants.Insert(source);
	}
	return !out.Variants.IsEmpty();
}

void CBarcodeSymbolVariants::CopyTo(CBarcodeSymbolVariants& destination) const
{
	if (&destination != this)
		destination.Variants = Variants;
	destination.StartPosition = StartPosition;
	destination.EndPosition = EndPosition;
}

CBarcodeSplitter::CBarcodeSplitter(const CBarcodeLayoutRow* rows)
	: layout(rows), firstVariable(-1), lastVariable(-1), lastRow(-1), tailLength(0)
{
	for (int r = 0; layout[r].ElementCount != 0 || layout[r].Step != 0 || layout[r].Repeat != 0; r++) {
		lastRow = r;
		if (layout[r].Repeat == VariableRepeat) {
			if (firstVariable < 0)
				firstVariable = r;
			lastVariable = r;
		}
	}
	ZOBJ_ASSERT(lastRow >= 0);
	if (lastVariable == lastRow) {
		tailLength = -layout[lastRow].Step;
	} else {
		tailLength = -layout[lastRow].Gap;
		for (int r = lastVariable + 1; r <= lastRow; r++)
			tailLength += (layout[r].Step * layout[r].ElementCount + layout[r].Gap) * layout[r].Repeat;
	}
}

void CBarcodeSplitter::emitRanges(CBarcodeRanges& ranges, int& position, const CBarcodeLayoutRow& row, bool all) const
{
	const int repeat = all ? row.Repeat : 1;
	for (int k = 0; k < repeat; k++) {
		const int end = position + row.Step * row.ElementCount;
		ranges.Add(CBarcodeElementRange{position, end, row.Step});
		position = end + row.Gap;
	}
}

bool CBarcodeSplitter::Split(CBarcodeRanges& ranges, int first, int last) const
{
	ZOBJ_ASSERT(first >= 0 && first < last);
	ranges.DeleteAll();
	int p = first;
	const CBarcodeLayoutRow& final = layout[lastRow];
	const int target = last + final.Step;

	if (firstVariable < 0) {
		for (int r = 0; r <= lastRow; r++)
			emitRanges(ranges, p, layout[r], true);
		return p - final.Gap == target;
	}

	for (int r = 0; r < firstVariable; r++)
		emitRanges(ranges, p, layout[r], true);
	while (p + tailLength < target) {
		for (int r = firstVariable; r <= lastVariable; r++)
			emitRanges(ranges, p, layout[r], false);
	}
	if (p + tailLength != target)
		return false;
	for (int r = lastVariable + 1; r <= lastRow; r++)
		emitRanges(ranges, p, layout[r], true);
	ZOBJ_ASSERT(p - final.Gap == target);
	return true;
}

bool CBarcodeSplitter::SplitWithCorrection(CBarcodeRanges& ranges, ZObj::CArray<int>& widths,
										   ZObj::CArray<int>& coordinates) const
{
	// Elements of the fixed rows (gaps counted once per row) and per round of the variable rows.
	int fixed = 0, variable = 0;
	for (int r = 0; r <= lastRow; r++) {
		const CBarcodeLayoutRow& row = layout[r];
		fixed += row.Gap > 0 ? row.Gap : 0;
		if (row.Repeat == VariableRepeat)
			variable += row.ElementCount;
		else
			fixed += row.ElementCount * row.Repeat;
	}

	if (variable == 0) {
		while (widths.Size() > fixed)
			MergeNarrowestElement(widths, coordinates);
		return widths.Size() == fixed && fixed >= 2 && Split(ranges, 0, fixed - 1);
	}

	const int initial = widths.Size();
	while ((widths.Size() - fixed) / variable >= 1) {
		if ((widths.Size() - fixed) % variable == 0)
			return Split(ranges, 0, widths.Size() - 1);
		if (3 * widths.Size() < initial)
			return false;
		MergeNarrowestElement(widths, coordinates);
	}
	return false;
}

void CBarcodeSplitter::MergeNarrowestElement(ZObj::CArray<int>& widths, ZObj::CArray<int>& coordinates)
{
	const int count = widths.Size();
	ZOBJ_ASSERT(count >= 2 && coordinates.Size() >= count + 2);
	int narrowest = -1;
	for (int i = 0; i < count; i++)
		if (widths[i] < 32767 && (narrowest < 0 || widths[i] < widths[narrowest]))
			narrowest = i;
	if (narrowest < 0)
		return;
	const int a = narrowest;
	if (a == 0) {
		widths[1] += widths[0];
		widths.DeleteAt(0);
		coordinates.DeleteAt(2);
	} else if (a == count - 1) {
		widths[a - 1] += widths[a];
		widths.DeleteAt(a);
		coordinates.DeleteAt(a + 1);
	} else {
		// A narrow element and its right neighbour fold into the left neighbour.
		widths[a - 1] += widths[a] + widths[a + 1];
		widths.DeleteAt(a, 2);
		coordinates.DeleteAt(a + 1, 2);
	}
}

} // namespace Barcodes_PAVO4

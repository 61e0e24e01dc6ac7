#include "SymbolRecognizer.h"

#include <ZObj/Exceptions.h>

#include <cstdint>

namespace Barcodes_PAVO4 {

namespace {

// A simple result below this weight is trusted without the statistic recognizer.
const int ConvincingSimpleWeight = 16;
// What a pattern that only one of the statistic weighings accepts pays.
const int SingleWeighingPenalty = 6;
// Types whose statistic weighings are averaged rather than the lower kept: the stacked symbology alone
// among those in use.
const int NonAveragingTypes = 0x47FDF;

// Pattern elements are single digits of modules.
const int MaxPatternModules = 9;

// a / b rounded half up, for any sign of a and b > 0.
int64_t roundHalfUp(int64_t a, int64_t b)
{
	const int64_t n = a + b / 2;
	int64_t q = n / b;
	if (n % b != 0 && n < 0)
		q--;
	return q;
}

} // namespace

CBarcodeSymbolRecognizer::CBarcodeSymbolRecognizer(int type, int supplement, const CBarcodeSymbolTable* table,
												   bool trace)
	: Table(table), Trace(trace), Type(type), Supplement(supplement)
{
	const bool typeBit = type != 0 && (type & (type - 1)) == 0 && (type <= 0x10000 || type == 0x40000);
	ZOBJ_ASSERT(table != nullptr &&
				((typeBit && supplement == 0) || (type == 0 && (supplement == 2 || supplement == 4))));
}

bool CBarcodeSymbolRecognizer::rangeInside(const CBarcodeElementRange& range, int widthCount)
{
	return range.Step > 0 && range.Begin >= 0 && range.End > range.Begin && range.End - range.Step < widthCount &&
		   range.Count() <= MaxSymbolElements;
}

int CBarcodeSymbolRecognizer::moduleWeight(const CBarClass& modules) const
{
	const bool code128 = Type == BTB_Code128 && (Supplement & 6) == 0;
	return modules.OddDispersion() + modules.EvenDispersion() +
		   (code128 ? modules.Code128RatioWeight() : modules.GroupRatioWeight());
}

void CBarcodeSymbolRecognizer::addModules(CBarcodeRecVariant& variant, const int* widths,
										  const CBarcodeElementRange& range)
{
	ZOBJ_ASSERT(variant.ModuleBased);
	for (int k = 0, index = range.Begin; index < range.End; k++, index += range.Step)
		variant.Modules.Add(variant.Pattern->Elements[k], widths[index], index % 2 == 1);
}

CBarcodeSymbolRecognizerTwoLevel::CBarcodeSymbolRecognizerTwoLevel(int type, const CBarcodeSymbolTable* table,
																   bool trace, int evenWideCount, int oddWideCount,
																   bool bothParities)
	: CBarcodeSymbolRecognizer(type, 0, table, trace), EvenWideCount(evenWideCount), OddWideCount(oddWideCount),
	  BothParities(bothParities)
{}

void CBarcodeSymbolRecognizerTwoLevel::SetRatioBounds(int min, int max)
{
	ZOBJ_ASSERT(min > 0 && min < max);
	MinRatio = min;
	MaxRatio = max;
}

void CBarcodeSymbolRecognizerTwoLevel::markWidest(int* flags, const int* widths, const CBarcodeElementRange& range,
												  int parity, int wideCount) const
{
	const int count = range.Count();
	for (int n = 0; n < wideCount; n++) {
		int held = -1;
		for (int k = 0; k < count; k++) {
			const int index = range.Begin + k * range.Step;
			if (flags[k] || index % 2 != parity)
				continue;
			// The first of equal maxima wins.
			if (held < 0 || widths[index] > widths[range.Begin + held * range.Step])
				held = k;
		}
		ZOBJ_ASSERT(held >= 0);
		flags[held] = 1;
	}
}

int CBarcodeSymbolRecognizerTwoLevel::Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
												const CBarcodeElementRange& range) const
{
	out.DeleteAll();
	if (!rangeInside(range, widthCount) || range.Count() != Table->ElementCount)
		return 0;
	int flags[MaxSymbolElements] = {};
	CBarcodeRecVariant variant;
	variant.ModuleBased = false;
	if (BothParities || range.Begin % 2 == 1)
		markWidest(flags, widths, range, 1, OddWideCount);
	if (BothParities || range.Begin % 2 == 0)
		markWidest(flags, widths, range, 0, EvenWideCount);

	for (int k = 0, index = range.Begin; index < range.End; k++, index += range.Step)
		variant.TwoLevel.Add(flags[k] != 0, index % 2 == 0, widths[index]);
	variant.Weight = variant.TwoLevel.Weight(MinRatio, MaxRatio);
	variant.Pattern = Table->FindPattern(flags);
	if (variant.Pattern != nullptr) {
		out.Insert(variant);
		out.TrimByBest();
	}
	return out.Size();
}

bool CBarcodeSymbolSimpleRecognizer::ConvertToModules(const int* widths, const CBarcodeElementRange& range,
													  int* modules) const
{
	ZOBJ_ASSERT(Table->Count >= 1 && Table->ElementCount >= 1);
	int symbolModules = 0;
	for (int k = 0; k < Table->ElementCount; k++)
		symbolModules += Table->Patterns[0].Elements[k];
	ZOBJ_ASSERT(symbolModules >= 1);
	const int n = Table->ElementCount;
	ZOBJ_ASSERT(range.End - range.Begin >= n);

	// Cumulative pixel positions; the module width is total / symbolModules.
	int64_t cumulative[MaxSymbolElements + 1] = {};
	for (int k = 0; k < n; k++)
		cumulative[k + 1] = cumulative[k] + widths[range.Begin + k];
	const int64_t total = cumulative[n];
	if (total <= 0)
		return false;

	// Round each boundary to modules; the accumulated boundary error must stay within a third of a module
	// per inner element.
	int64_t sum = 0, error = 0;
	for (int k = 0; k < n; k++) {
		const int64_t m =
			roundHalfUp(cumulative[k + 1] * symbolModules, total) - roundHalfUp(cumulative[k] * symbolModules, total);
		modules[k] = static_cast<int>(m < 1 ? 1 : m);
		sum += modules[k];
		const int64_t boundary = roundHalfUp(sum * total, symbolModules);
		error += boundary > cumulative[k + 1] ? boundary - cumulative[k + 1] : cumulative[k + 1] - boundary;
	}
	return sum == symbolModules && error <= roundHalfUp((n - 2) * total, 3 * static_cast<int64_t>(symbolModules));
}

int CBarcodeSymbolSimpleRecognizer::Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
											  const CBarcodeElementRange& range) const
{
	out.DeleteAll();
	if (range.Begin < 0 || range.Begin + Table->ElementCount > widthCount)
		return 0;
	int modules[MaxSymbolElements];
	if (!ConvertToModules(widths, range, modules))
		return 0;
	CBarcodeRecVariant variant;
	variant.Pattern = Table->FindPattern(modules);
	if (variant.Pattern == nullptr)
		return 0;
	variant.ModuleBased = true;
	const CBarcodeElementRange consecutive{range.Begin, range.Begin + Table->ElementCount, 1};
	addModules(variant, widths, consecutive);
	variant.Weight = moduleWeight(variant.Modules);
	out.Insert(variant);
	return 1;
}

int CStatisticBarcodeSymbolRecognizer::Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
												 const CBarcodeElementRange& range) const
{
	out.DeleteAll();
	if (!rangeInside(range, widthCount) || range.Count() != Table->ElementCount)
		return 0;
	// Every pattern weighs the same widths: each element's width^2 / modules is worked out once per module
	// count (the same quotient CBarClass::Add takes, so the weights do not change).
	const int count = range.Count();
	int elementWidths[MaxSymbolElements];
	bool odd[MaxSymbolElements];
	double squares[MaxSymbolElements][MaxPatternModules + 1];
	for (int k = 0, index = range.Begin; k < count; k++, index += range.Step) {
		const int width = widths[index];
		ZOBJ_ASSERT(width >= 0);
		elementWidths[k] = width;
		odd[k] = index % 2 == 1;
		squares[k][0] = 0;
		for (int m = 1; m <= MaxPatternModules; m++)
			squares[k][m] = static_cast<double>(width) * width / m;
	}
	CBarcodeRecVariants independent, dependent;
	for (int p = 0; p < Table->Count; p++) {
		const CBarcodeSymbolPattern* pattern = &Table->Patterns[p];
		CBarClass classes;
		for (int k = 0; k < count; k++) {
			const int modules = pattern->Elements[k];
			ZOBJ_ASSERT(modules >= 1 && modules <= MaxPatternModules);
			CBarClass::CGroup& group = odd[k] ? classes.Odd : classes.Even;
			group.Modules += modules;
			group.Width += elementWidths[k];
			group.WeightedSquares += squares[k][modules];
		}
		// Bars and spaces as two classes with a module width each, and as one class. Most patterns fit
		// neither list: the variant is made only for those that one of them takes.
		const int independentWeight = moduleWeight(classes);
		const int dependentWeight = classes.TotalDispersion();
		if (!independent.Takes(independentWeight) && !dependent.Takes(dependentWeight))
			continue;
		CBarcodeRecVariant variant;
		variant.Pattern = pattern;
		variant.ModuleBased = true;
		variant.Modules = classes;
		variant.Weight = independentWeight;
		independent.Insert(variant);
		variant.Weight = dependentWeight;
		dependent.Insert(variant);
	}
	independent.TrimByBest();
	dependent.TrimByBest();

	if (dependent.IsEmpty()) {
		out = independent;
	} else if (independent.IsEmpty()) {
		out = dependent;
	} else {
		const bool average = (Supplement & 6) == 0 && (Type & NonAveragingTypes) == 0;
		out.MergeWithPenalty(independent, dependent, SingleWeighingPenalty, average);
	}
	return out.Size();
}

bool CStatisticBarcodeSymbolRecognizer::RecognizeModules(CBarcodeRecVariants& out, const int* widths, int widthCount,
														 const CBarcodeElementRange& range, const int* modules) const
{
	out.DeleteAll();
	if (!rangeInside(range, widthCount) || range.Count() != Table->ElementCount)
		return false;
	CBarcodeRecVariant variant;
	variant.Pattern = Table->FindPattern(modules);
	if (variant.Pattern == nullptr)
		return false;
	variant.ModuleBased = true;
	addModules(variant, widths, range);
	variant.Weight = variant.Modules.TotalDispersion();
	out.Insert(variant);
	return true;
}

CBarcodeSymbolRecognizerMultyLevel::CBarcodeSymbolRecognizerMultyLevel(int type, int supplement,
																	   const CBarcodeSymbolTable* table, bool trace,
																	   bool simpleFirst)
	: CBarcodeSymbolRecognizer(type, supplement, table, trace), useSimpleRecognizer(simpleFirst)
{}

int CBarcodeSymbolRecognizerMultyLevel::Recognize(CBarcodeRecVariants& out, const int* widths, int widthCount,
												  const CBarcodeElementRange& range) const
{
	out.DeleteAll();
	if (widthCount < Table->ElementCount || widthCount < range.End)
		return 0;
	if (useSimpleRecognizer) {
		CBarcodeSymbolSimpleRecognizer simple(Type, Supplement, Table, Trace);
		simple.Recognize(out, widths, widthCount, range);
		out.TrimByBest();
		if (!out.IsEmpty() && out[0].Weight < ConvincingSimpleWeight)
			return out.Size();
	}
	out.DeleteAll();
	CStatisticBarcodeSymbolRecognizer statistic(Type, Supplement, Table, Trace);
	return statistic.Recognize(out, widths, widthCount, range);
}

} // namespace Barcodes_PAVO4

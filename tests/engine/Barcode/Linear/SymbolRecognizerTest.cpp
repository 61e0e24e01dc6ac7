#include <Barcode/Linear/SymbolRecognizer.h>

#include "../Pdf417/Pdf417TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Barcodes_PAVO4;

namespace {

const CBarcodeSymbolPattern Patterns[] = {MakePattern(U"a", 0, "11"), MakePattern(U"b", 1, "12"),
										  MakePattern(U"c", 2, "21"), MakePattern(U"d", 3, "13"),
										  MakePattern(U"e", 4, "31")};

std::vector<int> weightsOf(const CBarcodeRecVariants& list)
{
	std::vector<int> weights;
	for (int i = 0; i < list.Size(); i++)
		weights.push_back(list[i].Weight);
	return weights;
}

CBarcodeRecVariant variant(int pattern, int weight)
{
	CBarcodeRecVariant v;
	v.Pattern = &Patterns[pattern];
	v.Weight = weight;
	return v;
}

} // namespace

TEST(BarcodeRecVariants, InsertKeepsFourBestWithinLimits)
{
	struct CCase {
		std::vector<int> Before;
		int Insert;
		std::vector<int> After;
	};
	const CCase cases[] = {
		{{}, 299, {299}},
		{{}, 300, {}},
		{{10}, 50, {10, 50}},
		{{10}, 51, {10}},
		{{5, 7, 9, 12}, 8, {5, 7, 8, 9}},
		{{5, 7, 9, 12}, 13, {5, 7, 9, 12}},
		{{5, 7, 9, 12}, 12, {5, 7, 9, 12}},
		{{5, 7, 9, 12}, 7, {5, 7, 7, 9}},
		{{20, 45, 60}, 4, {4, 20, 45, 60}},
	};
	for (const CCase& c : cases) {
		CBarcodeRecVariants list;
		for (int w : c.Before)
			list.Insert(variant(0, w));
		list.Insert(variant(1, c.Insert));
		EXPECT_EQ(weightsOf(list), c.After) << c.Insert;
	}
	// The new equal weight goes before the old one, which falls out at the end.
	CBarcodeRecVariants list;
	for (int w : {5, 7, 9, 12})
		list.Insert(variant(0, w));
	list.Insert(variant(1, 12));
	EXPECT_EQ(list[3].Pattern, &Patterns[1]);
	// A new best does not cut the old entries; TrimByBest does.
	CBarcodeRecVariants trimmed;
	for (int w : {20, 45, 60, 4})
		trimmed.Insert(variant(0, w));
	trimmed.TrimByBest();
	EXPECT_EQ(weightsOf(trimmed), (std::vector<int>{4, 20}));
	EXPECT_TRUE(Pdf417Test::RaisesInternalError([&] { trimmed.Truncate(3); }));
}

TEST(BarcodeRecVariants, MergeWithPenalty)
{
	// Pattern 0 in both lists (10 and 21), pattern 1 only in the second, pattern 2 only in the first.
	CBarcodeRecVariants first, second;
	first.Insert(variant(0, 10));
	first.Insert(variant(2, 12));
	second.Insert(variant(1, 8));
	second.Insert(variant(0, 21));
	CBarcodeRecVariants lower, mean;
	lower.MergeWithPenalty(first, second, 6, false);
	mean.MergeWithPenalty(first, second, 6, true);
	EXPECT_EQ(weightsOf(lower), (std::vector<int>{10, 14, 18}));
	EXPECT_EQ(lower[0].Pattern, &Patterns[0]);
	EXPECT_EQ(weightsOf(mean), (std::vector<int>{14, 15, 18}));
}

TEST(BarcodeSplitter, SplitsByLayout)
{
	const CBarcodeLayoutRow ean13[] = {{3, 1, 0, 1}, {4, 1, 0, 6}, {5, 1, 0, 1},
									   {4, 1, 0, 6}, {3, 1, 0, 1}, {0, 0, 0, 0}};
	const CBarcodeLayoutRow codabar[] = {{7, 1, 1, 1}, {7, 1, 1, VariableRepeat}, {7, 1, 1, 1}, {0, 0, 0, 0}};
	const CBarcodeLayoutRow interleaved[] = {
		{4, 1, 0, 1}, {5, 2, -9, VariableRepeat}, {5, 2, -1, VariableRepeat}, {3, 1, 0, 1}, {0, 0, 0, 0}};
	struct CCase {
		const CBarcodeLayoutRow* Layout;
		int Count;
		bool Fits;
		std::vector<std::vector<int>> Ranges;
	};
	const CCase cases[] = {
		{ean13, 59, true, {}},
		{ean13, 60, false, {}},
		{codabar, 31, true, {{0, 7, 1}, {8, 15, 1}, {16, 23, 1}, {24, 31, 1}}},
		{codabar, 30, false, {}},
		{interleaved, 17, true, {{0, 4, 1}, {4, 14, 2}, {5, 15, 2}, {14, 17, 1}}},
		{interleaved, 27, true, {{0, 4, 1}, {4, 14, 2}, {5, 15, 2}, {14, 24, 2}, {15, 25, 2}, {24, 27, 1}}},
	};
	for (const CCase& c : cases) {
		CBarcodeSplitter splitter(c.Layout);
		CBarcodeRanges ranges;
		ASSERT_EQ(splitter.Split(ranges, 0, c.Count - 1), c.Fits) << c.Count;
		if (!c.Ranges.empty()) {
			std::vector<std::vector<int>> got;
			for (const CBarcodeElementRange& r : ranges)
				got.push_back({r.Begin, r.End, r.Step});
			EXPECT_EQ(got, c.Ranges);
		}
	}

	// One element too many: merged away at an end, the split succeeds; inside, two fold and it fails.
	CBarcodeSplitter splitter(ean13);
	for (int narrowest : {0, 59, 30}) {
		ZObj::CArray<int> widths, coordinates;
		for (int i = 0; i < 60; i++)
			widths.Add(i == narrowest ? 1 : 5);
		for (int i = 0; i < 62; i++)
			coordinates.Add(i * 5);
		CBarcodeRanges ranges;
		EXPECT_EQ(splitter.SplitWithCorrection(ranges, widths, coordinates), narrowest != 30) << narrowest;
		EXPECT_EQ(widths.Size(), narrowest != 30 ? 59 : 58);
		EXPECT_EQ(coordinates.Size(), widths.Size() + 2);
	}
}

TEST(SymbolRecognizer, Recognizers)
{
	// Code 39 "0": elements 3, 4 and 6 wide.
	const CBarcodeSymbolPattern code39[] = {MakePattern(U"0", 0, "000110100")};
	const CBarcodeSymbolTable table39 = MakeTable(code39, 9);
	CBarcodeSymbolRecognizerTwoLevel twoLevel(0x1, &table39, true, 2, 1, true);
	twoLevel.SetRatioBounds(2, 1024);
	const int widths39[] = {10, 10, 10, 30, 30, 10, 30, 10, 10};
	CBarcodeRecVariants out;
	ASSERT_EQ(twoLevel.Recognize(out, widths39, 9, CBarcodeElementRange{0, 9, 1}), 1);
	EXPECT_EQ(out[0].Weight, 0);
	EXPECT_TRUE(Pdf417Test::RaisesInternalError([&] { twoLevel.SetRatioBounds(3, 3); }));
	// A range past the widths gives nothing and reads nothing.
	EXPECT_EQ(twoLevel.Recognize(out, widths39, 5, CBarcodeElementRange{0, 9, 1}), 0);

	// Module conversion: 1.5 + 1.5 modules round to 2 and 1 by cumulative positions, not 2 and 2.
	const CBarcodeSymbolPattern modules[] = {MakePattern(U"x", 0, "2121")};
	const CBarcodeSymbolTable table = MakeTable(modules, 4);
	CBarcodeSymbolSimpleRecognizer simple(0x8, 0, &table, true);
	int converted[4];
	const int half[] = {15, 15, 20, 10};
	ASSERT_TRUE(simple.ConvertToModules(half, CBarcodeElementRange{0, 4, 1}, converted));
	EXPECT_EQ(std::vector<int>(converted, converted + 4), (std::vector<int>{2, 1, 2, 1}));

	// Code 128 modules: a symbol that rounds to 10 modules is refused by the simple recognizer.
	const CBarcodeSymbolPattern c128[] = {MakePattern(U"0", 0, "212222")};
	const CBarcodeSymbolTable table128 = MakeTable(c128, 6);
	CBarcodeSymbolSimpleRecognizer simple128(0x8, 0, &table128, true);
	const int exact[] = {20, 10, 20, 20, 20, 20};
	EXPECT_EQ(simple128.Recognize(out, exact, 6, CBarcodeElementRange{0, 6, 1}), 1);
	EXPECT_EQ(out[0].Weight, 0);
	const int squeezed[] = {20, 2, 20, 20, 20, 20};
	EXPECT_EQ(simple128.Recognize(out, squeezed, 6, CBarcodeElementRange{0, 6, 1}), 0);
	// The statistic recognizer still weighs it, with a large weight.
	CStatisticBarcodeSymbolRecognizer statistic(0x8, 0, &table128, true);
	EXPECT_EQ(statistic.Recognize(out, exact, 6, CBarcodeElementRange{0, 6, 1}), 1);
	EXPECT_EQ(out[0].Weight, 0);
}

#include <Barcode/Pdf417/Pdf417ReedSolomon.h>
#include <Barcode/Pdf417/Pdf417Rows.h>

#include "Pdf417TestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

// Code-word patterns by value (the candidates only need their values here).
struct CCodeWords {
	CBarcodeSymbolPattern Patterns[929];
	CCodeWords()
	{
		for (int v = 0; v < 929; v++)
			Patterns[v] = MakePattern(U"", v, "11111111");
	}
};
const CCodeWords CodeWords;

CBarcodeSymbolVariants candidates(const std::vector<std::pair<int, int>>& valueWeights, int start = 0, int end = 0)
{
	CBarcodeSymbolVariants list;
	for (const auto& vw : valueWeights) {
		CBarcodeRecVariant v;
		v.Pattern = &CodeWords.Patterns[vw.first];
		v.Weight = vw.second;
		list.Variants.Insert(v);
	}
	list.StartPosition = start;
	list.EndPosition = end;
	return list;
}

std::vector<std::pair<int, int>> listOf(const CBarcodeSymbolVariants& list)
{
	std::vector<std::pair<int, int>> out;
	for (int i = 0; i < list.Variants.Size(); i++)
		out.push_back({list.Variants[i].Pattern->Value, list.Variants[i].Weight});
	return out;
}

} // namespace

TEST(Pdf417Rows, MergedCandidates)
{
	CBarcodePDF417Symbol empty;
	CBarcodeSymbolVariants out;
	empty.GetVariants(0, out);
	EXPECT_TRUE(out.Variants.IsEmpty());
	EXPECT_TRUE(Pdf417Test::RaisesInternalError([&] { empty.GetVariants(3, out); }));

	// Only the narrow reading has width candidates: exactly those, with its positions.
	CBarcodePDF417Symbol narrow;
	narrow.SetVariants(candidates({{7, 3}, {8, 9}}, 40, 57), 1, true, false);
	narrow.GetVariants(1, out);
	EXPECT_EQ(listOf(out), (std::vector<std::pair<int, int>>{{7, 3}, {8, 9}}));
	EXPECT_EQ(out.StartPosition, 40);
	EXPECT_EQ(out.EndPosition, 57);

	// Width 10 and sampled 20 of one code word: the mean 15; found only by sampling: 20 + 6.
	CBarcodePDF417Symbol both;
	both.SetVariants(candidates({{5, 10}}, 1, 2), 2, false, false);
	both.SetVariants(candidates({{5, 20}, {6, 20}}), 2, false, true);
	both.GetVariants(2, out);
	EXPECT_EQ(listOf(out), (std::vector<std::pair<int, int>>{{5, 15}, {6, 26}}));
	EXPECT_EQ(out.StartPosition, 1);
}

TEST(Pdf417Rows, DetectCluster)
{
	struct CCase {
		std::vector<int> Votes; // per symbol: the cluster of its best candidate, -1 none, 3 a tie of 0 and 1
		int Cluster;
	};
	const CCase cases[] = {
		{{0, 0, 0, 1, 1, 1, 2}, 0}, {{1, 1, 2, 2}, 1}, {{2}, 2}, {{}, -1}, {{-1, -1}, -1}, {{3, 1}, 1}, {{3}, 0}};
	for (const CCase& c : cases) {
		CBarcodePDF417Row row(0, 10, static_cast<int>(c.Votes.size()));
		for (int i = 0; i < row.Symbols.Size(); i++) {
			const int v = c.Votes[i];
			if (v == 3) {
				row.Symbols[i].SetVariants(candidates({{1, 4}}), 0, false, false);
				row.Symbols[i].SetVariants(candidates({{1, 4}}), 1, false, false);
			} else if (v >= 0) {
				row.Symbols[i].SetVariants(candidates({{1, 4}}), v, false, false);
				row.Symbols[i].SetVariants(candidates({{1, 9}}), (v + 1) % 3, false, false);
			}
		}
		row.DetectCluster();
		EXPECT_EQ(row.Cluster, c.Cluster);
	}
}

TEST(Pdf417Rows, IndicatorsAndRowNumber)
{
	// Left 95 (10) and 61 (2), right 119 (3) and 64 (20), cluster 1: (95, 119) at 13 wins, row 10.
	CBarcodePDF417Row row(0, 12, 4);
	EXPECT_EQ(row.InnerTop, 0);
	EXPECT_EQ(row.InnerBottom, 12);
	row.Symbols.First().SetVariants(candidates({{95, 10}, {61, 2}}), 1, false, false);
	row.Symbols.Last().SetVariants(candidates({{119, 3}, {64, 20}}), 1, false, false);
	row.Cluster = 1;
	row.ReadIndicators();
	EXPECT_EQ(row.RowNumber, 10);
	EXPECT_EQ(row.LeftIndicator, 95);
	EXPECT_EQ(row.RightIndicator, 119);
	// Without a cluster nothing is read.
	row.Cluster = -1;
	row.ReadIndicators();
	EXPECT_EQ(row.RowNumber, -1);
	EXPECT_EQ(row.LeftIndicator, -1);
	// A right indicator without candidates gives no row number.
	CBarcodePDF417Row lonely(0, 12, 3);
	lonely.Cluster = 0;
	lonely.Symbols.First().SetVariants(candidates({{30, 1}}), 0, false, false);
	lonely.ReadIndicators();
	EXPECT_EQ(lonely.RowNumber, -1);

	// Checks: cluster 1 rows carry the level on the left and the row count on the right.
	CBarcodePDF417Row checked(0, 12, 3);
	checked.Cluster = 1;
	checked.LeftIndicator = 30 + 7;
	checked.RightIndicator = 30 + 3;
	checked.RowNumber = 4;
	checked.CheckIndicators(3, -1, 5);
	EXPECT_EQ(checked.LeftIndicator, 37);
	EXPECT_EQ(checked.RowNumber, 4);
	checked.CheckIndicators(4, -1, 5);
	EXPECT_EQ(checked.LeftIndicator, 37);
	EXPECT_EQ(checked.RightIndicator, -1);
	EXPECT_EQ(checked.RowNumber, -1);
}

TEST(Pdf417Rows, Dimensions)
{
	auto votes = [](std::vector<int> values) {
		ZObj::CArray<int> list;
		for (int v : values)
			list.Add(v);
		return CPdf417Dimensions::MajorityValue(list);
	};
	EXPECT_EQ(votes({4, 4, 5, 5}), 4);
	EXPECT_EQ(votes({3, 4, 5}), -1);
	EXPECT_EQ(votes({}), -1);

	// A symbol of 12 rows, 4 data columns, level 2: every row's indicators as an encoder writes them.
	const int rowCount = 12, columns = 4, level = 2;
	std::vector<CBarcodePDF417Row> rows;
	for (int r = 0; r < rowCount; r++)
		rows.emplace_back(10 * r, 10 * r + 9, columns + 2);
	CPdf417Dimensions dimensions;
	for (int r = 0; r < rowCount; r++) {
		const int group = 30 * (r / 3);
		const int rowsValue = (rowCount - 1) / 3, levelValue = 3 * level + (rowCount - 1) % 3,
				  columnsValue = columns - 1;
		const int left[] = {rowsValue, levelValue, columnsValue};
		const int right[] = {columnsValue, rowsValue, levelValue};
		const int cluster = r % 3;
		rows[r].Symbols.First().SetVariants(candidates({{group + left[cluster], 1}}), cluster, false, false);
		rows[r].Symbols.Last().SetVariants(candidates({{group + right[cluster], 1}}), cluster, false, false);
		rows[r].Cluster = cluster;
		dimensions.Rows.Add(&rows[r]);
	}
	dimensions.SeparatorCount = columns + 3;
	ASSERT_TRUE(dimensions.AnalyzeRowIndicators());
	EXPECT_EQ(dimensions.RowCount, 12);
	EXPECT_EQ(dimensions.ColumnCount, 4);
	EXPECT_EQ(dimensions.ErrorCorrectionLevel, 2);
	for (int r = 0; r < rowCount; r++)
		EXPECT_EQ(rows[r].RowNumber, r);
	ASSERT_TRUE(dimensions.CalculateAverageRowHeight());
	EXPECT_EQ(dimensions.AverageRowHeight.ToDouble(), 9.0);

	// An image showing one row less than the indicators say does not agree.
	dimensions.Rows.DeleteLast();
	EXPECT_FALSE(dimensions.AnalyzeRowIndicators());

	// Level 2 with 2 columns and 3 rows: 8 check words do not fit in 6, the level is unknown.
	CPdf417Dimensions small;
	std::vector<CBarcodePDF417Row> three;
	for (int r = 0; r < 3; r++)
		three.emplace_back(0, 5, 4);
	three[0].Cluster = 0, three[0].LeftIndicator = 0, three[0].RightIndicator = 1;
	three[1].Cluster = 1, three[1].LeftIndicator = 3 * 2 + 2, three[1].RightIndicator = 0;
	three[2].Cluster = 2, three[2].LeftIndicator = 1, three[2].RightIndicator = 3 * 2 + 2;
	for (CBarcodePDF417Row& row : three)
		small.Rows.Add(&row);
	ASSERT_TRUE(small.CalculateDimensions());
	EXPECT_EQ(small.RowCount, 3);
	EXPECT_EQ(small.ColumnCount, 2);
	EXPECT_EQ(small.ErrorCorrectionLevel, -1);

	// No numbered row: no average height.
	CPdf417Dimensions none;
	none.Rows.Add(&three[0]);
	EXPECT_FALSE(none.CalculateAverageRowHeight());
	EXPECT_EQ(none.AverageRowHeight.Numerator(), -1);
}

// Rows whose data symbols offer the code words of a symbol decode through the matrix; a row without
// cluster becomes erasures and is restored by the check words.
TEST(Pdf417Rows, CodeWordMatrixFromRows)
{
	// "PDF41" with level 2 (8 check words) over 3 rows of 4 data columns, check words from the field
	// arithmetic the symbol uses.
	const int data[] = {4, 453, 178, 121};
	int word[MaxCodeWords] = {};
	const int total = 12;
	for (int i = 0; i < 4; i++)
		word[total - 1 - i] = data[i];
	// Check words: the decoder fills 8 erasures at positions 0..7 (a word of only erasures there).
	for (int i = 0; i < 8; i++)
		word[i] = ErasedCodeWord;
	ASSERT_TRUE(CorrectResidueCodeWord(word, total, 4));

	std::vector<CBarcodePDF417Row> rows;
	for (int r = 0; r < 3; r++)
		rows.emplace_back(0, 5, 6);
	ZObj::CArray<CBarcodePDF417Row*> pointers;
	for (int r = 0; r < 3; r++) {
		rows[r].Cluster = r;
		for (int c = 0; c < 4; c++)
			rows[r].Symbols[c + 1].SetVariants(candidates({{word[total - 1 - (4 * r + c)], 2}}), r, false, false);
		pointers.Add(&rows[r]);
	}
	rows[1].Cluster = -1;
	CPDF417CodeWordMatrix matrix;
	ReadCodeWordMatrix(pointers, 2, matrix);
	EXPECT_EQ(matrix.CodeWords[4], ErasedCodeWord);
	EXPECT_EQ(matrix.CodeWords[0], 4);
	CBarcodePDF417Recognizer recognizer(matrix, 28591, true);
	ASSERT_TRUE(recognizer.ReadCodeWords());
	EXPECT_EQ(recognizer.CodeWords.Size(), 4);
	EXPECT_EQ(recognizer.CodeWords[3], 121);
}

// The cluster tables: every code word once per cluster, 17 modules of widths 1 to 6, the cluster formula,
// and the tables' first entries as the symbology publishes them.
TEST(Pdf417Rows, ClusterTables)
{
	for (int cluster = 0; cluster < Pdf417ClusterCount; cluster++) {
		const CBarcodeSymbolTable& table = Pdf417ClusterTables[cluster];
		ASSERT_EQ(table.Count, 929);
		ASSERT_EQ(table.ElementCount, 8);
		for (int v = 0; v < 929; v++) {
			const CBarcodeSymbolPattern& p = table.Patterns[v];
			EXPECT_EQ(p.Value, v);
			EXPECT_EQ(p.Tag, cluster);
			int sum = 0;
			for (int k = 0; k < 8; k++) {
				EXPECT_TRUE(p.Elements[k] >= 1 && p.Elements[k] <= 6);
				sum += p.Elements[k];
			}
			EXPECT_EQ(sum, Pdf417SymbolModules);
			EXPECT_EQ((p.Elements[0] - p.Elements[2] + p.Elements[4] - p.Elements[6] + 9) % 9, 3 * cluster);
			// FindPattern finds every entry by its widths (the entries differ).
			EXPECT_EQ(table.FindPattern(p.Elements), &p);
		}
	}
	const int first[3][8] = {{3, 1, 1, 1, 1, 1, 3, 6}, {5, 1, 1, 1, 1, 1, 2, 5}, {2, 1, 1, 1, 1, 1, 5, 5}};
	for (int cluster = 0; cluster < 3; cluster++)
		EXPECT_EQ(std::vector<int>(Pdf417ClusterTables[cluster].Patterns[0].Elements,
								   Pdf417ClusterTables[cluster].Patterns[0].Elements + 8),
				  std::vector<int>(first[cluster], first[cluster] + 8));
}

TEST(Pdf417Rows, MoveSymbolsOverlappingEitherWay)
{
	// Storage for six symbols; three live ones, told apart by their rectangles and elements.
	alignas(CBarcodePDF417Symbol) unsigned char storage[6 * sizeof(CBarcodePDF417Symbol)];
	CBarcodePDF417Symbol* slots = reinterpret_cast<CBarcodePDF417Symbol*>(storage);
	for (int i = 0; i < 3; i++) {
		CBarcodePDF417Symbol* symbol = new (slots + i) CBarcodePDF417Symbol();
		symbol->Full.Rect.Left = 10 + i;
		for (int k = 0; k <= 40; k++) // past the inline room
			symbol->Narrow.Elements.Widths.Add(100 * i + k);
	}
	auto expectAt = [&](int first) {
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(10 + i, slots[first + i].Full.Rect.Left);
			ASSERT_EQ(41, slots[first + i].Narrow.Elements.Widths.Size());
			EXPECT_EQ(100 * i + 40, slots[first + i].Narrow.Elements.Widths[40]);
		}
	};
	// Up by two (overlapping), down by one (overlapping), up by three (apart).
	CBarcodePDF417Symbol::MoveSymbols(slots + 2, slots, 3);
	expectAt(2);
	CBarcodePDF417Symbol::MoveSymbols(slots + 1, slots + 2, 3);
	expectAt(1);
	CBarcodePDF417Symbol::MoveSymbols(slots + 3, slots, 0);
	expectAt(1);
	for (int i = 1; i < 4; i++)
		slots[i].~CBarcodePDF417Symbol();
}

// The model of columns and rows: separators on drawn columns and on zint symbols, the peak search and the
// taper of histograms, the readings' rectangles, the row search rectangle and the replacement of rows.

#include <Barcode/Pdf417/Pdf417ImagePreparer.h>
#include <Barcode/Pdf417/Pdf417Model.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

// The references a model keeps, with the image they describe.
struct CModelInputs {
	CRLEImageHolder Image;
	CRect ImageRect;
	CRect DataRect;
	ZObj::rational CodewordWidth;
};

// `lines` lines in which a code word `width` pixels wide starts, at each x of `starts`, with a bar of
// `bar` pixels; the data rectangle spans [left, right).
CModelInputs drawnColumns(const std::vector<int>& starts, int bar, int left, int right, int width, int lines = 20)
{
	std::string line(static_cast<size_t>(right + 10), '.');
	for (int x : starts)
		for (int k = 0; k < bar; k++)
			line[static_cast<size_t>(x + k)] = '#';
	CModelInputs inputs;
	inputs.Image = BarcodeTest::ImageFromRows(std::vector<std::string>(static_cast<size_t>(lines), line));
	inputs.ImageRect = CRect(0, 0, right + 10, lines);
	inputs.DataRect = CRect(left, 0, right, lines);
	inputs.CodewordWidth = ZObj::rational(width);
	return inputs;
}

std::vector<int> separatorsOf(const CBarcodePDF417& model)
{
	return std::vector<int>(model.Separators.begin(), model.Separators.end());
}

} // namespace

TEST(Pdf417Model, SeparatorsOfDrawnColumns)
{
	struct {
		const char* Name;
		std::vector<int> Starts;
		int Right;
		std::vector<int> Expected;
		bool Found;
	} cases[] = {
		// Regular columns 34 pixels wide: one separator at each code word's first bar.
		{"regular", {0, 34, 68, 102, 136}, 170, {0, 34, 68, 102, 136, 170}, true},
		// One code word without its bar: the blank window's separator falls at its end and is dropped as
		// too close to the next; the double column keeps its two ends, nothing inside it to split at.
		{"bar missing", {0, 34, 102, 136}, 170, {0, 34, 102, 136, 170}, true},
		// The data rectangle one code word wide: only its two edges, no column.
		{"one code word", {0}, 34, {0, 34}, false},
	};
	for (const auto& c : cases) {
		const CModelInputs in = drawnColumns(c.Starts, 4, 0, c.Right, 34);
		CBarcodePDF417 model(in.Image, in.ImageRect, in.DataRect, in.CodewordWidth);
		EXPECT_EQ(c.Found, model.FindSeparators()) << c.Name;
		EXPECT_EQ(c.Expected, separatorsOf(model)) << c.Name;
		EXPECT_EQ(model.SeparatorCount, model.Separators.Size()) << c.Name;
	}
}

TEST(Pdf417Model, CorrectSeparatorsSplitsWideAndMergesNarrowColumns)
{
	// Columns of 34 pixels; a gap of 68 (two columns) is split at the bar inside it, a gap of 6 loses its
	// left separator.
	const CModelInputs in = drawnColumns({0, 34, 68, 102, 136, 170, 204}, 6, 0, 238, 34);
	struct {
		std::vector<int> Separators;
		std::vector<int> Expected;
	} cases[] = {
		{{0, 34, 68, 136, 170, 204, 238}, {0, 34, 68, 102, 136, 170, 204, 238}},
		{{0, 34, 68, 102, 130, 136, 170, 204, 238}, {0, 34, 68, 102, 136, 170, 204, 238}},
	};
	for (const auto& c : cases) {
		CBarcodePDF417 model(in.Image, in.ImageRect, in.DataRect, in.CodewordWidth);
		for (int x : c.Separators)
			model.Separators.Add(x);
		model.CorrectSeparators();
		EXPECT_EQ(c.Expected, separatorsOf(model));
	}
}

TEST(Pdf417Model, TaperAndNearestPeak)
{
	CHistogram taper(0, 9);
	taper.Fill(0, 9, 100);
	CBarcodePDF417::TaperHistogram(taper, 1, 5);
	const std::vector<int> tapered = {80, 84, 88, 92, 96, 96, 92, 88, 84, 80};
	for (int i = 0; i <= 9; i++)
		EXPECT_EQ(tapered[static_cast<size_t>(i)], taper.Get(i)) << i;
	CHistogram odd(0, 4);
	odd.Fill(0, 4, 50);
	CBarcodePDF417::TaperHistogram(odd, 1, 5);
	EXPECT_EQ(50, odd.Get(2));

	struct {
		std::vector<int> Values;
		int Position;
		int Back;
		int Forward;
		int Expected;
	} cases[] = {
		{{0, 0, 0, 5, 0, 0, 0}, 1, 2, 5, 3}, // forward peak only
		{{0, 7, 0, 0, 0, 0, 0}, 3, 5, 2, 1}, // backward peak only
		{{0, 4, 0, 0, 0, 4, 0}, 2, 5, 5, 1}, // nearer peak wins
		{{0, 0, 4, 0, 6, 0, 0}, 3, 5, 5, 4}, // equal distance: the higher
		{{0, 0, 5, 0, 5, 0, 0}, 3, 5, 5, 4}, // equal distance and height: forward
		{{0, 0, 0, 3, 0, 0, 0}, 3, 2, 2, 3}, // already on the peak
		{{0, 0, 0, 0, 0, 0, 9}, 3, 2, 2, 3}, // peak beyond the window
		{{0, 2, 3, 3, 3, 1, 0}, 1, 2, 5, 2}, // plateau: its first position
	};
	for (const auto& c : cases) {
		CHistogram h(0, static_cast<int>(c.Values.size()) - 1);
		for (size_t i = 0; i < c.Values.size(); i++)
			h.Set(static_cast<int>(i), c.Values[i]);
		EXPECT_EQ(c.Expected, CBarcodePDF417::FindNearestPeak(h, c.Position, c.Back, c.Forward)) << c.Position;
	}
}

TEST(Pdf417Model, ReadingRectanglesAndSnapping)
{
	// Bars start at 0, 34, 68 on every line; separators one and two pixels off snap onto them (1.5 modules
	// are 3 pixels), one 14 pixels off stays.
	const CModelInputs in = drawnColumns({0, 34, 68}, 6, 0, 102, 34, 40);
	CBarcodePDF417 model(in.Image, in.ImageRect, in.DataRect, in.CodewordWidth);
	for (int x : {1, 32, 54, 102})
		model.Separators.Add(x);
	struct {
		int Top;
		int Bottom;
		int NarrowTop;
		int NarrowBottom;
	} bands[] = {{0, 4, 0, 4}, {10, 18, 12, 16}, {20, 40, 25, 35}, {0, 3, 0, 3}};
	CBarcodePDF417::CRowArray rows;
	for (const auto& b : bands)
		rows.Add(new CBarcodePDF417Row(b.Top, b.Bottom, 3));
	model.PlaceSymbols(rows);
	for (int i = 0; i < rows.Size(); i++) {
		const CBarcodePDF417Row& row = *rows[i];
		EXPECT_EQ(bands[i].NarrowTop, row.Symbols[0].Narrow.Rect.Top) << i;
		EXPECT_EQ(bands[i].NarrowBottom, row.Symbols[0].Narrow.Rect.Bottom) << i;
		EXPECT_EQ(bands[i].Top, row.Symbols[0].Full.Rect.Top) << i;
		EXPECT_EQ(0, row.Symbols[0].Full.Rect.Left);
		EXPECT_EQ(34, row.Symbols[0].Full.Rect.Right);
		EXPECT_EQ(34, row.Symbols[1].Full.Rect.Left);
		EXPECT_EQ(54, row.Symbols[1].Full.Rect.Right);
		EXPECT_EQ(54, row.Symbols[2].Full.Rect.Left);
	}
	model.ReplaceRows(-1, -1, rows);
	EXPECT_TRUE(rows.IsEmpty());
	EXPECT_EQ(4, model.Rows.Size());
}

TEST(Pdf417Model, RowsSearchRectAndReplacement)
{
	const CModelInputs in = drawnColumns({0, 34, 68}, 6, 0, 102, 34, 200);
	CBarcodePDF417 model(in.Image, in.ImageRect, in.DataRect, in.CodewordWidth);
	for (int x : {0, 34, 68, 102})
		model.Separators.Add(x);
	CSeparatorList lines;
	for (int y : {100, 112, 124, 136, 148})
		lines.Add(y);
	CBarcodePDF417::CRowArray rows;
	model.BuildRows(lines, rows);
	ASSERT_EQ(4, rows.Size());
	model.ReplaceRows(-1, -1, rows);
	model.Rows[3]->RowNumber = 5;
	model.Rows[0]->RowNumber = 2;
	model.AverageRowHeight = ZObj::rational(12);
	// Row 3 says row 5: 6 1/3 rows of 12 lines above its bottom (148 - 76).
	EXPECT_EQ(CRect(0, 72, 102, 148), model.GetRowsSearchRect(-1, 3));
	// Below row 0 (row 2) of 8 rows: 6 1/3 rows below its top, at most the image's lines.
	model.RowCount = 8;
	EXPECT_EQ(CRect(0, 100, 102, 176), model.GetRowsSearchRect(0, -1));
	model.RowCount = 30;
	EXPECT_EQ(CRect(0, 100, 102, 200), model.GetRowsSearchRect(0, -1));
	model.RowCount = -1;
	EXPECT_EQ(CRect(0, 112, 102, 200), model.GetRowsSearchRect(1, -1));
	EXPECT_EQ(CRect(0, 112, 102, 136), model.GetRowsSearchRect(1, 2));

	// Rows 1..2 replaced by three new rows; the others keep their place.
	CSeparatorList newLines;
	for (int y : {112, 120, 128, 136})
		newLines.Add(y);
	model.BuildRows(newLines, rows);
	model.ReplaceRows(1, 2, rows);
	ASSERT_EQ(5, model.Rows.Size());
	const int tops[] = {100, 112, 120, 128, 136};
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(tops[i], model.Rows[i]->Top) << i;
	EXPECT_EQ(5, model.Rows[4]->RowNumber);
}

TEST(Pdf417Model, GeometryOfZintSymbols)
{
	struct {
		const char* Columns;
		int Separators;
		int Rows;
	} cases[] = {{"--cols=3", 6, 16}, {"--cols=7", 10, 8}};
	const std::string data = "Columns and rows of a stacked symbol 0123456789";
	for (const auto& c : cases) {
		const CRLEImageHolder image =
			BarcodeTest::EncodeBarcode("zint", {"-b", "55", "--secure=2", c.Columns, "-d", data});
		ASSERT_FALSE(image.IsNull()) << "zint and python3 with PIL are needed";
		CPDF417ImagePreparer preparer(&image, 15, 300, 7);
		ASSERT_TRUE(preparer.Prepare());
		CBarcodePDF417 model(preparer.GetWorkImage(), preparer.GetSymbolRect(), preparer.GetDataRect(),
							 preparer.GetCodewordWidth());
		ASSERT_TRUE(model.FindGeometry()) << c.Columns;
		EXPECT_EQ(c.Separators, model.Separators.Size()) << c.Columns;
		EXPECT_GE(model.Rows.Size(), 3) << c.Columns;
		for (int i = 0; i + 1 < model.Rows.Size(); i++) {
			EXPECT_EQ(model.Rows[i]->Bottom, model.Rows[i + 1]->Top);
			EXPECT_LE(model.Rows[i]->InnerTop, model.Rows[i]->InnerBottom);
		}
	}
}

#include "../BarcodeTestSupport.h"

#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <Barcode/Matrix/BitModuleRecognizer.h>
#include <Barcode/Matrix/GridFit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

CGridLineList lines(std::initializer_list<int> values)
{
	CGridLineList list;
	for (int v : values) {
		list.Add(v);
	}
	return list;
}

// Horizontal stripes 10 lines high in columns [from, to), starting `offset` lines down.
std::vector<std::string> stripes(std::vector<std::string> rows, int from, int to, int offset)
{
	for (size_t y = 0; y < rows.size(); y++) {
		const bool black = ((static_cast<int>(y) + 100 - offset) / 10) % 2 == 0;
		for (int x = from; x < to; x++) {
			rows[y][x] = black ? '#' : '.';
		}
	}
	return rows;
}

} // namespace

TEST(BarcodeUtils2D, MarginsAndRectangles)
{
	const CRLEImageHolder original = ImageFromRows({"#..#", ".##.", "...."});
	CRLEImageHolder same = original;
	Barcode2D::AddMargins(same, 0, 0, 0, 0);
	EXPECT_EQ(RowsOf(*same), RowsOf(*original));
	CRLEImageHolder widened = original;
	Barcode2D::AddMargins(widened, 1, 2, 2, 1);
	EXPECT_EQ(RowsOf(*widened),
			  (std::vector<std::string>{".......", "..#..#.", "...##..", ".......", ".......", "......."}));
	EXPECT_BARCODE_ERROR(Barcode2D::AddMargins(widened, -1, 0, 0, 0));

	CRect rect(2, 3, 5, 7);
	MirrorRectHorizontally(rect, 10);
	EXPECT_EQ(rect.left, 5);
	EXPECT_EQ(rect.right, 8);
	const CRect normal = NormalizeRect(9, 1, 2, 8);
	EXPECT_EQ(normal.left, 2);
	EXPECT_EQ(normal.top, 1);
	EXPECT_EQ(normal.right, 9);
	EXPECT_EQ(normal.bottom, 8);
}

TEST(BarcodeUtils2D, NearestLinesAndDistances)
{
	struct TCase {
		int Value;
		int Expected;
	} cases[] = {{5, 0}, {6, 1}, {-4, 0}, {99, 1}, {10, 1}, {0, 0}};
	const CGridLineList two = lines({0, 10});
	for (const TCase& c : cases) {
		EXPECT_EQ(FindNearestLineIndex(c.Value, two), c.Expected) << c.Value;
	}
	EXPECT_EQ(FindNearestLineIndex(7, CGridLineList()), 0);

	const CGridLineList a = lines({0, 10, 20, 30}), b = lines({3, 13, 23, 33});
	EXPECT_EQ(Barcode2D::SumOfNearestDistances(a, 0, 3, b, 0, 3, 3), 0);
	// Distances 3, 3, 3, 3 with the end terms doubled.
	EXPECT_EQ(Barcode2D::SumOfNearestDistances(a, 0, 3, b, 0, 3, 0), 18);
	EXPECT_EQ(Barcode2D::SumOfNearestDistances(a, 2, 1, b, 0, 3, 0), 0);
	EXPECT_BARCODE_ERROR(Barcode2D::SumOfNearestDistances(a, 0, 4, b, 0, 3, 0));
}

TEST(BarcodeUtils2D, GridSlopeFromTwoBands)
{
	std::vector<std::string> rows(120, std::string(120, '.'));
	rows = stripes(rows, 0, 20, 0);
	rows = stripes(rows, 100, 120, 3);
	const CRLEImageHolder image = ImageFromRows(rows);
	const ZObj::rational module(10, 1);
	EXPECT_EQ(Barcode2D::EstimateGridSlope(*image, CRect(0, 0, 120, 120), 20, module, false), ZObj::rational(3, 100));
	// Bands that cannot be told apart give no slope.
	EXPECT_EQ(Barcode2D::EstimateGridSlope(*image, CRect(0, 0, 120, 120), 120, module, false), ZObj::rational(0, 1));
	// Level stripes give none either.
	rows = stripes(rows, 100, 120, 0);
	EXPECT_EQ(Barcode2D::EstimateGridSlope(*ImageFromRows(rows), CRect(0, 0, 120, 120), 20, module, false),
			  ZObj::rational(0, 1));
}

TEST(BarcodeUtils2D, ProfilesAndRunLengths)
{
	CHistogram zero(0, 9);
	EXPECT_EQ(Barcode2D::FindProfileEdge(zero, false, 0), -1);
	EXPECT_EQ(Barcode2D::FindProfileEdge(zero, true, 0), -1);
	CHistogram falling(0, 4);
	for (int i = 0; i <= 4; i++) {
		falling.Set(i, 10 - 2 * i);
	}
	EXPECT_EQ(Barcode2D::FindProfileEdge(falling, false, 5), 0);
	// A profile with a plateau: the edge is where it first exceeds the threshold.
	CHistogram plateau(0, 9);
	const int values[10] = {3, 1, 0, 2, 8, 9, 9, 7, 1, 0};
	for (int i = 0; i < 10; i++) {
		plateau.Set(i, values[i]);
	}
	EXPECT_EQ(Barcode2D::FindProfileEdge(plateau, false, 5), 4);
	EXPECT_EQ(Barcode2D::FindProfileEdge(plateau, true, 5), 7);

	const CRLEImageHolder cells = ImageFromRows({"##..##..", "##..##..", "........"});
	CHistogram counts(0, 2);
	Barcode2D::CountBlackInCell(*cells, 1, 5, counts);
	EXPECT_EQ(counts.Get(0), 2);
	EXPECT_EQ(counts.Get(2), 0);

	// 100 pixels wide: runs of at most 10 count.
	std::string row(100, '.');
	EXPECT_EQ(Barcode2D::GetTypicalRunLength(*ImageFromRows({std::string(100, '#')})), 2);
	row.replace(0, 4, "####");
	row.replace(10, 4, "####");
	row.replace(30, 40, std::string(40, '#'));
	EXPECT_EQ(Barcode2D::GetTypicalRunLength(*ImageFromRows({row})), 4);
	EXPECT_EQ(Barcode2D::GetTypicalRunLength(*ImageFromRows({"#.#.#.#.#." + std::string(90, '.')})), 2);
}

TEST(BitModuleRecognizer, Scores)
{
	const CRLEImageHolder image = ImageFromRows({"####....", "####....", "####....", "####...."});
	CBitModuleRecognizer recognizer(image);
	struct TCase {
		int Left, Top, Right, Bottom, Expected;
	} cases[] = {{0, 0, 4, 4, 100}, {4, 0, 8, 4, -100}, {2, 0, 6, 4, -15}, {0, 0, 1, 1, 100}};
	for (const TCase& c : cases) {
		EXPECT_EQ(recognizer.Recognize(c.Left, c.Top, c.Right, c.Bottom), c.Expected) << c.Left;
	}
	// Random cells of a random image against the weights written out pixel by pixel.
	std::mt19937 random(102);
	std::vector<std::string> rows(24, std::string(31, '.'));
	for (std::string& row : rows) {
		for (char& pixel : row) {
			pixel = random() % 3 == 0 ? '#' : '.';
		}
	}
	const CRLEImageHolder noise = ImageFromRows(rows);
	CBitModuleRecognizer noiseRecognizer(noise);
	for (int trial = 0; trial < 200; trial++) {
		const int left = static_cast<int>(random() % 30), top = static_cast<int>(random() % 23);
		const int right = left + 1 + static_cast<int>(random() % (31 - left));
		const int bottom = top + 1 + static_cast<int>(random() % (24 - top));
		long long total = 0, balance = 0;
		for (int y = top; y < bottom; y++) {
			for (int x = left; x < right; x++) {
				const int w = 1 + std::min(std::min(x - left, right - x), std::min(y - top, bottom - y));
				total += w;
				balance += rows[y][x] == '#' ? w : -w;
			}
		}
		const long long scaled = 100 * balance;
		const int expected = static_cast<int>(scaled > 0 ? (scaled + total / 2) / total : (scaled - total / 2) / total);
		ASSERT_EQ(noiseRecognizer.Recognize(left, top, right, bottom), expected) << trial;
	}
	EXPECT_BARCODE_ERROR(recognizer.Recognize(6, 0, 9, 4));
}

TEST(GridFit, RegularGridAndBandCounter)
{
	struct TCase {
		std::vector<int> Widths;
		int Cells;
		std::vector<int> Positions;
		int Shift;
	} cases[] = {
		{{10, 10, 10, 10}, 4, {0, 10, 20, 30, 40}, 0},
		{{12, 10, 10, 8}, 4, {0, 12, 22, 32, 40}, 0},
		{{13, 10, 10, 10}, 4, {0, 13, 23, 33, 43}, 0}, // shifts 0 and 1 both cost 4
	};
	for (const TCase& c : cases) {
		CRegularGridFit::CIntList widths;
		for (int w : c.Widths) {
			widths.Add(w);
		}
		const CRegularGridFit fit(widths, c.Cells);
		ASSERT_EQ(fit.Positions().Size(), static_cast<int>(c.Positions.size()));
		for (size_t i = 0; i < c.Positions.size(); i++) {
			EXPECT_EQ(fit.Positions()[static_cast<int>(i)], c.Positions[i]);
		}
		EXPECT_EQ(fit.Total(), c.Positions.back());
		EXPECT_EQ(fit.BestShift(), c.Shift);
	}
	// Random widths against every shift tried in full.
	std::mt19937 random(29);
	for (int trial = 0; trial < 40; trial++) {
		CRegularGridFit::CIntList widths;
		const int count = 2 + trial % 9;
		for (int i = 0; i < count; i++) {
			widths.Add(1 + static_cast<int>(random() % 12));
		}
		const int cells = 1 + static_cast<int>(random() % 20);
		const CRegularGridFit fit(widths, cells);
		const int total = fit.Total();
		long long bestCost = -1;
		int bestShift = 0;
		for (int shift = -(total / cells); shift <= total / cells; shift++) {
			long long cost = std::abs(shift);
			for (int i = 0; i < fit.Positions().Size(); i++) {
				const long long x = fit.Positions()[i] - shift;
				const double c = std::min(std::max(std::round(static_cast<double>(x) * cells / total), 0.0),
										  static_cast<double>(cells));
				cost += std::llabs(static_cast<long long>(std::round(c * total / cells)) - x);
			}
			if (bestCost < 0 || cost < bestCost) {
				bestCost = cost;
				bestShift = shift;
			}
		}
		EXPECT_EQ(fit.BestShift(), bestShift) << "trial " << trial;
	}
	const CRLEImageHolder image = ImageFromRows({"##..####..", "..........", "#.#.#.#.#."});
	CRleBandCounter counter(image, CRect(1, 0, 9, 3));
	EXPECT_EQ(counter.CountDifferences(0, 0), 0);
	EXPECT_EQ(counter.CountDifferences(0, 1), 5);
	EXPECT_EQ(counter.CountDifferences(0, 2), 5);
}

#include "../BarcodeTestSupport.h"

#include <Barcode/Common/RowSeparators.h>

#include <gtest/gtest.h>

#include <random>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

CSeparatorList listOf(const std::vector<int>& values)
{
	CSeparatorList list;
	for (int v : values) {
		list.Add(v);
	}
	return list;
}

std::vector<int> vectorOf(const CSeparatorList& list)
{
	return std::vector<int>(list.begin(), list.end());
}

// Rows of `height` lines, each row its own random pattern of 4-pixel modules.
CRLEImageHolder stackedImage(int rows, int height, int modules, unsigned seed)
{
	std::mt19937 random(seed);
	std::vector<std::string> lines;
	for (int r = 0; r < rows; r++) {
		std::string line;
		for (int m = 0; m < modules; m++) {
			line += std::string(4, random() % 2 ? '#' : '.');
		}
		for (int k = 0; k < height; k++) {
			lines.push_back(line);
		}
	}
	return ImageFromRows(lines);
}

} // namespace

TEST(RowSeparatorsTest, FindsTheRowBoundariesOfAStack)
{
	for (int height : {6, 10, 13}) {
		CRLEImageHolder image = stackedImage(8, height, 30, static_cast<unsigned>(height));
		for (bool known : {false, true}) {
			CSeparatorList separators;
			FindRowSeparators(false, *image, separators, CRect(0, 0, image->Width, image->LineCount), true,
							  known ? ZObj::rational(height) : UnknownRowHeight());
			std::vector<int> expected;
			for (int r = 0; r <= 8; r++) {
				expected.push_back(r * height);
			}
			EXPECT_EQ(expected, vectorOf(separators)) << height << (known ? " known" : " unknown");
		}
	}
	// Too low for the band distance: nothing.
	CSeparatorList separators;
	FindRowSeparators(false, *stackedImage(1, 2, 10, 1), separators, CRect(0, 0, 40, 2), true, UnknownRowHeight());
	EXPECT_TRUE(separators.IsEmpty());
}

TEST(RowSeparatorsTest, RowHeightCorrectionAndMerging)
{
	EXPECT_EQ(ZObj::rational(0), EstimateRowHeight(listOf({5})));
	EXPECT_EQ(ZObj::rational(20), EstimateRowHeight(listOf({0, 20, 40, 60, 61})));
	EXPECT_EQ(ZObj::rational(41, 2), EstimateRowHeight(listOf({0, 20, 41, 61, 82})));

	CSeparatorList rows = listOf({0, 20, 25, 50, 80, 100});
	CorrectRows(rows, true, ZObj::rational(20));
	EXPECT_EQ((std::vector<int>{0, 20, 40, 60, 80, 100}), vectorOf(rows));

	// A short first row (with the ends included) merges into the second.
	rows = listOf({0, 3, 20, 40});
	MergeThinRows(ZObj::rational(20), rows, true);
	EXPECT_EQ((std::vector<int>{0, 20, 40}), vectorOf(rows));
	rows = listOf({0, 3, 20, 40});
	MergeThinRows(ZObj::rational(20), rows, false);
	EXPECT_EQ((std::vector<int>{0, 3, 20, 40}), vectorOf(rows));
	rows = listOf({0, 20, 29, 40, 60});
	MergeThinRows(ZObj::rational(20), rows, false);
	EXPECT_EQ((std::vector<int>{0, 20, 40, 60}), vectorOf(rows));

	EXPECT_EQ(1, FindNearestPosition(listOf({3, 9, 15}), ZObj::rational(21, 2)));
	EXPECT_BARCODE_ERROR(FindNearestPosition(CSeparatorList(), ZObj::rational(1)));
}

TEST(RowSeparatorsTest, LineDifferenceAndSmoothing)
{
	CRLEImageHolder image = ImageFromRows({"##..###...", ".##..#####"});
	EXPECT_EQ(6, CountLineDifference(image->Line(0), image->Line(1), 0, 10));
	EXPECT_EQ(2, CountLineDifference(image->Line(0), image->Line(1), 0, 4));
	EXPECT_EQ(0, CountLineDifference(image->Line(0), image->Line(0), 0, 10));
	CHistogram source(0, 4);
	for (int p = 0; p <= 4; p++) {
		source.Set(p, p == 2 ? 8 : 0);
	}
	CHistogram smoothed(0, 4);
	smoothed.Set(4, 77);
	source.SmoothInto(smoothed, 1);
	// Radius 1 in the middle: (0 + 2 * 8 + 0) / 4 at position 2, 8 / 4 next to it; radius 0 at the ends.
	EXPECT_EQ((std::vector<int>{0, 2, 4, 2, 77}),
			  (std::vector<int>{smoothed.Get(0), smoothed.Get(1), smoothed.Get(2), smoothed.Get(3), smoothed.Get(4)}));
}

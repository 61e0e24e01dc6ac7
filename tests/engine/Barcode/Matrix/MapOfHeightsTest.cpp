#include "../BarcodeTestSupport.h"

#include <Barcode/Matrix/MapOfHeights.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

// A bull's-eye of black rings at even Chebyshev distances up to `radius` from (c, c), in a size x size image.
std::vector<std::string> bullsEye(int size, int c, int radius)
{
	std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			const int d = std::max(std::abs(x - c), std::abs(y - c));
			rows[y][x] = d <= radius && d % 2 == 0 ? '#' : '.';
		}
	}
	return rows;
}

} // namespace

TEST(MapOfHeights, PeaksOfRings)
{
	// A bull's-eye: the heights rise by one per ring towards the centre.
	CMapOfHeights rings(ImageFromRows(bullsEye(23, 11, 6)));
	rings.Build(CRect(0, 0, 22, 22));
	EXPECT_EQ(rings.MaximumHeight(), 7);
	EXPECT_EQ(rings.MaximumX(), 11);
	EXPECT_EQ(rings.MaximumY(), 11);
	// Line 11 crosses every ring: runs at 5, 7, 9, 11 (centre), 13, 15, 17.
	const int runHeights[] = {1, 3, 5, 7, 5, 3, 1};
	const int gapHeights[] = {0, 2, 4, 6, 6, 4, 2};
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(rings.GetRunHeight(11, i), runHeights[i]) << i;
		EXPECT_EQ(rings.GetGapHeight(11, i), gapHeights[i]) << i;
	}
	EXPECT_EQ(rings.GetRunHeight(11, 7), 1);
	EXPECT_EQ(rings.GetGapHeight(11, 7), 0);

	// The top of the peak, the square of the inner rings, and the whole rectangle.
	const std::vector<TPlateauStretch> peak = rings.GetPlateauRegion(7);
	ASSERT_EQ(peak.size(), 1u);
	EXPECT_EQ(peak[0].Y, 11);
	EXPECT_EQ(peak[0].Left, 11);
	EXPECT_EQ(peak[0].Right, 12);
	const std::vector<TPlateauStretch> inner = rings.GetPlateauRegion(5);
	ASSERT_EQ(inner.size(), 5u);
	for (const TPlateauStretch& s : inner) {
		EXPECT_GE(s.Y, 9);
		EXPECT_LE(s.Y, 13);
		EXPECT_EQ(s.Left, 9);
		EXPECT_EQ(s.Right, 14);
	}
	EXPECT_EQ(rings.GetPlateauRegion(0).size(), 22u);
	EXPECT_BARCODE_ERROR(rings.GetPlateauRegion(8));

	// A black square on white: every run is height 1.
	std::vector<std::string> block(12, std::string(12, '.'));
	for (int y = 3; y < 8; y++) {
		block[y].replace(3, 5, "#####");
	}
	CMapOfHeights filled(ImageFromRows(block));
	filled.Build(CRect(0, 0, 11, 11));
	EXPECT_EQ(filled.MaximumHeight(), 1);

	// No black: no maximum point.
	CMapOfHeights empty(ImageFromRows(std::vector<std::string>(6, std::string(6, '.'))));
	empty.Build(CRect(0, 0, 5, 5));
	EXPECT_EQ(empty.MaximumHeight(), 0);
	EXPECT_EQ(empty.MaximumX(), -1);
	EXPECT_BARCODE_ERROR(empty.Build(CRect(0, 0, 6, 5)));
	EXPECT_BARCODE_ERROR(CMapOfHeights(ImageFromRows({"#."})).GetPlateauRegion(1));
}

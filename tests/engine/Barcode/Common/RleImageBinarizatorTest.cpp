// Module cells of drawn matrices: nominal cells on a regular print, borders that follow uneven modules,
// refused grids, and the cells' black counts against the drawn modules.

#include <Barcode/Common/RleImageBinarizator.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

// A checkerboard-like matrix (module (c, r) black when pattern[r][c] is '#'), column c `widths[c]` pixels
// wide, every row `height` lines.
std::vector<std::string> drawMatrix(const std::vector<std::string>& pattern, const std::vector<int>& widths, int height)
{
	std::vector<std::string> rows;
	for (const std::string& modules : pattern) {
		std::string line;
		for (size_t c = 0; c < modules.size(); c++)
			line += std::string(static_cast<size_t>(widths[c]), modules[c]);
		for (int k = 0; k < height; k++)
			rows.push_back(line);
	}
	return rows;
}

const std::vector<std::string> Pattern = {"#.#.#.", ".#.#.#", "##..##", "#....#", ".####.", "#.#.#."};

} // namespace

TEST(RleImageBinarizator, CellsFollowTheModulesTheImageShows)
{
	// A regular print: every cell is nominal and reads its module.
	const CRLEImageHolder regular = BarcodeTest::ImageFromRows(drawMatrix(Pattern, {5, 5, 5, 5, 5, 5}, 5));
	CRLEImageBinarizator binarizator(regular);
	ASSERT_TRUE(binarizator.Binarize(CRect(0, 0, 30, 30), 6, 6));
	for (int r = 0; r < 6; r++) {
		for (int c = 0; c < 6; c++) {
			const CModuleCell& cell = binarizator.Cell(c, r);
			EXPECT_EQ(CRect(5 * c, 5 * r, 5 * c + 5, 5 * r + 5), cell.Rect) << c << " " << r;
			EXPECT_EQ(Pattern[r][c] == '#', cell.IsBlack()) << c << " " << r;
		}
	}

	// Uneven module widths (4 and 6 pixels): the borders follow the edges and every cell still reads its
	// module.
	const std::vector<int> widths = {4, 6, 4, 6, 4, 6};
	const CRLEImageHolder uneven = BarcodeTest::ImageFromRows(drawMatrix(Pattern, widths, 5));
	CRLEImageBinarizator follower(uneven);
	ASSERT_TRUE(follower.Binarize(CRect(0, 0, 30, 30), 6, 6));
	EXPECT_EQ(4, follower.Cell(0, 0).Rect.right);
	EXPECT_EQ(10, follower.Cell(1, 0).Rect.right);
	for (int r = 0; r < 6; r++)
		for (int c = 0; c < 6; c++)
			EXPECT_EQ(Pattern[r][c] == '#', follower.Cell(c, r).IsBlack()) << c << " " << r;
}

TEST(RleImageBinarizator, RefusesUnusableGrids)
{
	const CRLEImageHolder image = BarcodeTest::ImageFromRows(drawMatrix(Pattern, {5, 5, 5, 5, 5, 5}, 5));
	CRLEImageBinarizator binarizator(image);
	EXPECT_FALSE(binarizator.Binarize(CRect(0, 0, 31, 30), 6, 6));
	EXPECT_FALSE(binarizator.Binarize(CRect(0, 0, 30, 30), 0, 6));
	EXPECT_FALSE(binarizator.Binarize(CRect(5, 5, 5, 30), 6, 6));
	// 27 pixels for 30 modules: cells under a pixel.
	EXPECT_FALSE(binarizator.Binarize(CRect(0, 0, 27, 27), 30, 30));
	EXPECT_EQ(30, binarizator.Columns());

	// The cell view stores inside the matrix only.
	std::vector<CModuleCell> matrix(6);
	CModuleGridWriter view(matrix, CRect(0, 0, 3, 2));
	CModuleCell cell;
	cell.SetRect(CRect(0, 0, 4, 4));
	view.SetCell(2, 1, cell);
	EXPECT_EQ(4, matrix[5].Rect.right);
	view.Transposed = true;
	view.SetCell(1, 0, cell);
	EXPECT_EQ(4, matrix[2].Rect.right);
	EXPECT_BARCODE_ERROR(view.SetCell(0, 7, cell));
}

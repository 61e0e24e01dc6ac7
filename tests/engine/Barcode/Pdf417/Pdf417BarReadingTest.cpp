// Code-word bars read from column profiles: drawn code words with clean, noisy, faint and half-covered
// bars, and unread entries read together as a block.

#include <Barcode/Pdf417/Pdf417BarReading.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

// A code word of module widths (bar first) at `scale` pixels per module, `lines` lines high.
std::vector<std::string> drawWord(const std::vector<int>& modules, int scale, int lines)
{
	std::string line;
	bool bar = true;
	for (const int m : modules) {
		line += std::string(static_cast<size_t>(m * scale), bar ? '#' : '.');
		bar = !bar;
	}
	return std::vector<std::string>(static_cast<size_t>(lines), line);
}

std::vector<int> sixteenths(const std::vector<int>& modules, int scale)
{
	std::vector<int> widths;
	for (const int m : modules)
		widths.push_back(16 * m * scale);
	return widths;
}

// Blackens `share` tenths of the lines of column x.
void shade(std::vector<std::string>& rows, int x, int share)
{
	for (size_t y = 0; y < rows.size(); y++)
		rows[y][x] = static_cast<int>(y % 10) < share ? '#' : '.';
}

const std::vector<int> Word = {3, 1, 1, 1, 1, 1, 3, 6};

} // namespace

TEST(Pdf417BarReading, MeasuresCleanNoisyFaintAndShadedBars)
{
	CPDF417BarReading reading;
	// Clean: eight widths at the first thresholds.
	ASSERT_TRUE(MeasurePdf417Bars(*BarcodeTest::ImageFromRows(drawWord(Word, 3, 10)), 8, reading));
	EXPECT_EQ(sixteenths(Word, 3), reading.Widths);
	EXPECT_EQ(16u, reading.Edges.size());
	EXPECT_EQ(0, reading.Edges[0]);
	EXPECT_EQ(4, reading.Centres[0]);

	// A speck column 80 percent black in the last space is a bar at 1/3-2/3, not at 1/4-3/4.
	std::vector<std::string> noisy = drawWord(Word, 3, 10);
	shade(noisy, 44, 8);
	ASSERT_TRUE(MeasurePdf417Bars(*BarcodeTest::ImageFromRows(noisy), 8, reading));
	EXPECT_EQ(8u, reading.Widths.size());
	EXPECT_EQ(3 * 16, reading.Widths[1]);

	// A faint bar (60 percent black) missed at 2/3 is found at one half.
	std::vector<std::string> faint = drawWord(Word, 3, 10);
	for (int x = 12; x < 15; x++)
		shade(faint, x, 6);
	ASSERT_TRUE(MeasurePdf417Bars(*BarcodeTest::ImageFromRows(faint), 8, reading));
	EXPECT_EQ(8u, reading.Widths.size());

	// Rising and falling zones half black: the core plus half of each zone.
	std::vector<std::string> shaded = drawWord(Word, 4, 10);
	for (std::string& row : shaded)
		row = "." + row;
	shade(shaded, 0, 5);
	shade(shaded, 13, 5);
	ASSERT_TRUE(MeasurePdf417Bars(*BarcodeTest::ImageFromRows(shaded), 8, reading));
	EXPECT_EQ(16 * 12 + 8 + 8, reading.Widths[0]);

	// Too few bars at every threshold: no reading.
	EXPECT_FALSE(MeasurePdf417Bars(*BarcodeTest::ImageFromRows(drawWord({9, 8}, 2, 4)), 8, reading));
}

TEST(Pdf417BarReading, UnreadEntriesAreReadAsOneBlock)
{
	// Three code words side by side after a read entry; the unread entries' rectangles do not follow the
	// words' borders, only their union covers the three words.
	std::vector<std::string> rows = drawWord(Word, 3, 12);
	const std::vector<std::string> second = drawWord({1, 1, 2, 2, 3, 3, 4, 1}, 3, 12);
	const std::vector<std::string> third = drawWord({2, 2, 2, 2, 2, 2, 2, 3}, 3, 12);
	for (size_t y = 0; y < rows.size(); y++)
		rows[y] = "......" + rows[y] + second[y] + third[y] + "......";
	const CRLEImageHolder image = BarcodeTest::ImageFromRows(rows);
	std::vector<CPDF417BarEntry> entries(4);
	entries[0].Rect = CRect(0, 0, 6, 12);
	entries[0].HasReading[1] = true;
	entries[1].Rect = CRect(4, 0, 60, 12);
	entries[2].Rect = CRect(60, 0, 100, 12);
	entries[3].Rect = CRect(100, 0, 159, 12);
	ReadMissingPdf417Entries(*image, entries, 1);
	for (int j = 1; j <= 3; j++)
		ASSERT_TRUE(entries[j].HasReading[1]) << j;
	EXPECT_EQ(sixteenths(Word, 3), entries[1].Reading[1].Widths);
	EXPECT_EQ(sixteenths({1, 1, 2, 2, 3, 3, 4, 1}, 3), entries[2].Reading[1].Widths);
	EXPECT_EQ(6, entries[1].Rect.left);
	EXPECT_EQ(6 + 51, entries[2].Rect.left);
	// The other slot is untouched.
	EXPECT_FALSE(entries[1].HasReading[0]);
}

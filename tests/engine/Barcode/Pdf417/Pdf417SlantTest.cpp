// The stacked-symbol preparer's slant and row-skew measurements on drawn pattern bars: each doubtful case
// gives no correction, the plain cases the slope the drawing has.

#include <Barcode/Pdf417/Pdf417ImagePreparer.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

const int Width = 120;

// A black bar per entry: columns [left, right) on lines [top, bottom], its left and right edges moved by
// `lean` columns every `every` lines (0: upright).
struct CBar {
	int Left;
	int Right;
	int Top;
	int Bottom; // last line
	int Lean = 0;
	int Every = 0;
};

CRLEImageHolder draw(const std::vector<CBar>& bars, int lines)
{
	std::vector<std::string> rows(lines, std::string(Width, '.'));
	for (const CBar& bar : bars) {
		for (int y = bar.Top; y <= bar.Bottom; y++) {
			const int shift = bar.Every > 0 ? (y - bar.Top) / bar.Every * bar.Lean : 0;
			for (int x = bar.Left + shift; x < bar.Right + shift; x++) {
				rows[y][x] = '#';
			}
		}
	}
	return BarcodeTest::ImageFromRows(rows);
}

const CRect StartRect(10, 0, 40, 140);
const CRect StopRect(70, 0, 110, 140);

bool isZero(const CRect& rect)
{
	return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

} // namespace

TEST(Pdf417Slant, RowSlopeOfThePatternBars)
{
	struct CCase {
		const char* Name;
		CBar Start;
		CBar Stop;
		int Numerator; // expected slope, 0/1 for none
		int Denominator;
	};
	// A bar's height is its last line less its first. Bar centres: start (16 + 24) / 2 = 20, stop
	// (80 + 90) / 2 = 85; dx doubled = 130.
	const CCase cases[] = {
		{"level bars", {16, 24, 20, 120}, {80, 90, 20, 120}, 0, 1},
		// Heights 100 and 111: 100/111 is below 10/11, not the bars of one symbol.
		{"heights 100 and 111", {16, 24, 20, 120}, {80, 90, 20, 131}, 0, 1},
		// Heights 100 and 110 (10/11 is not below the bound) with the stop bar's centre 5 lines lower: dy
		// doubled 10.
		{"heights 100 and 110", {16, 24, 20, 120}, {80, 90, 20, 130}, 10, 130},
		// Centres one line apart (doubled 2) give a slope; half a line (doubled 1) gives none.
		{"one line apart", {16, 24, 20, 120}, {80, 90, 21, 121}, 2, 130},
		{"half a line apart", {16, 24, 20, 120}, {80, 90, 20, 121}, 0, 1},
		// No bar at all inside the stop rectangle.
		{"no stop bar", {16, 24, 20, 120}, {0, 0, 0, -1}, 0, 1},
	};
	for (const CCase& c : cases) {
		std::vector<CBar> bars{c.Start};
		if (c.Stop.Right > c.Stop.Left) {
			bars.push_back(c.Stop);
		}
		const CRLEImageHolder image = draw(bars, 140);
		const ZObj::rational slope = CPDF417ImagePreparer::RowSlopeFromPatterns(image, StartRect, StopRect).Reduced();
		const ZObj::rational expected = ZObj::rational(c.Numerator, c.Denominator).Reduced();
		EXPECT_EQ(slope.Numerator(), expected.Numerator()) << c.Name;
		EXPECT_EQ(slope.Denominator(), expected.Denominator()) << c.Name;
	}
}

TEST(Pdf417Slant, BigBarAndCoveredRows)
{
	// A bar of 8 columns on lines 20..119 and a thin 2-column line: the bar is found with its extent.
	const CRLEImageHolder image = draw({{16, 24, 20, 119}, {30, 32, 0, 139}}, 140);
	const CRect bar = CPDF417ImagePreparer::FindBigBlackBar(image, StartRect);
	EXPECT_EQ(bar.left, 16);
	EXPECT_EQ(bar.right, 24);
	EXPECT_EQ(bar.top, 20);
	EXPECT_EQ(bar.bottom, 119);
	// Only scattered one-pixel dots: no column reaches the threshold.
	std::vector<std::string> dots(140, std::string(Width, '.'));
	for (int y = 0; y < 140; y += 7) {
		dots[y][12 + y % 20] = '#';
	}
	EXPECT_TRUE(isZero(CPDF417ImagePreparer::FindBigBlackBar(BarcodeTest::ImageFromRows(dots), StartRect)));

	// A 10-column rectangle keeps, with the limit -1 (half its width), only the lines with 5 black pixels in
	// it: lines 30..59 carry 6, lines 20..29 and 60..69 carry 4.
	std::vector<std::string> rows(100, std::string(Width, '.'));
	for (int y = 20; y < 70; y++) {
		const int count = y >= 30 && y < 60 ? 6 : 4;
		for (int x = 0; x < count; x++) {
			rows[y][50 + x] = '#';
		}
		rows[y][47] = '#'; // outside the rectangle: not counted
	}
	CRect rect(50, 0, 60, 100);
	CPDF417ImagePreparer::TrimRectToCoveredRows(BarcodeTest::ImageFromRows(rows), rect, -1);
	EXPECT_EQ(rect.top, 30);
	EXPECT_EQ(rect.bottom, 60);
	EXPECT_EQ(rect.left, 50);
	EXPECT_EQ(rect.right, 60);
	// No line reaches the limit: the rectangle stays.
	CRect unchanged(50, 0, 60, 100);
	CPDF417ImagePreparer::TrimRectToCoveredRows(BarcodeTest::ImageFromRows(rows), unchanged, 9);
	EXPECT_EQ(unchanged.top, 0);
	EXPECT_EQ(unchanged.bottom, 100);
}

TEST(Pdf417Slant, SlantOfThePatterns)
{
	// Both patterns lean right by a column every 4 lines (edges are measured as line y's less line y + 1's,
	// so the mean shift is about -1/4 and the slant to remove about +1/4).
	const CRLEImageHolder same = draw({{14, 20, 10, 129, 1, 4}, {74, 82, 10, 129, 1, 4}}, 140);
	const double slant = CPDF417ImagePreparer::SlantFromPatterns(same, StartRect, StopRect).ToDouble();
	EXPECT_GT(slant, 0.2);
	EXPECT_LT(slant, 0.3);
	// The start pattern leans right, the stop pattern left: they disagree, no correction.
	const CRLEImageHolder opposite = draw({{14, 20, 10, 129, 1, 4}, {100, 108, 10, 129, -1, 4}}, 140);
	const ZObj::rational none = CPDF417ImagePreparer::SlantFromPatterns(opposite, StartRect, StopRect);
	EXPECT_EQ(none.Numerator(), 0);
	// Upright bars: nothing to correct.
	const CRLEImageHolder upright = draw({{14, 20, 10, 129}, {74, 82, 10, 129}}, 140);
	EXPECT_EQ(CPDF417ImagePreparer::SlantFromPatterns(upright, StartRect, StopRect).Numerator(), 0);
}

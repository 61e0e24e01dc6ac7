#include "TextureTestSupport.h"

#include <ZREmbed/DA/Texture/TextureRectCalculator.h>

using namespace DAEmbed_PAVO4;
using namespace TextureTest;

namespace {

class TextureRectCalculatorTest : public CAreaPoolTest {};

// A profile over [0, 200] with the given value on each stretch [from, to).
CDAHistogram Profile(const std::vector<std::tuple<int, int, int>>& stretches)
{
	CDAHistogram histogram(0, 200);
	for (const auto& [from, to, value] : stretches) {
		for (int x = from; x < to; x++) {
			histogram.Counter(x) = value;
		}
	}
	return histogram;
}

TEST_F(TextureRectCalculatorTest, SparseEndsBehindAWideGapAreCut)
{
	const struct {
		std::vector<std::tuple<int, int, int>> stretches;
		int lo, hi;
	} cases[] = {
		{{{2, 4, 1}, {20, 180, 10}}, 20, 179},	 // island, gap of 16 >= 72 / 8
		{{{12, 14, 1}, {20, 180, 10}}, 12, 179}, // gap of 6: the island stays
		{{{20, 180, 10}, {190, 192, 1}}, 20, 179},
		{{{20, 180, 10}, {184, 186, 1}}, 20, 185},
		{{{50, 53, 2}}, 0, 200}, // mass 6: the whole range, no pull-in
	};
	for (const auto& c : cases) {
		int lo = 0, hi = 0;
		TrimRange(Profile(c.stretches), 72, 9, true, lo, hi);
		EXPECT_EQ(c.lo, lo) << std::get<0>(c.stretches[0]);
		EXPECT_EQ(c.hi, hi) << std::get<0>(c.stretches[0]);
	}
}

TEST_F(TextureRectCalculatorTest, SpecksLeaveFootprintsOnBothProfiles)
{
	Run([&] {
		CTextureArea area{ZObj::CRect(50, 0, 200, 50), 0, 9, 3};
		CTextureObjectRectCalculator calculator(area, 72);
		CSimpleConnAreaList areas;
		areas.AddLast(new CSimpleConnArea(ZObj::CRect(100, 10, 103, 12), 6));
		areas.AddLast(new CSimpleConnArea(ZObj::CRect(150, 10, 154, 12), 6)); // 4 wide: not a speck
		calculator.ProcessObjects(areas);
		EXPECT_TRUE(areas.IsEmpty());
		calculator.HistX.Accumulate(50, 200);
		calculator.HistY.Accumulate(0, 50);
		for (int x = 90; x < 160; x++) {
			const int expected = x >= 97 && x < 106 ? (x >= 100 && x < 103 ? 2 : 1) : 0;
			EXPECT_EQ(expected, calculator.HistX.Counter(x)) << x;
		}
		EXPECT_EQ(1, calculator.HistY.Counter(8));
		EXPECT_EQ(2, calculator.HistY.Counter(11));
		EXPECT_EQ(0, calculator.HistY.Counter(14));
	});
}

TEST_F(TextureRectCalculatorTest, ShortRunsMakeTheRunProfile)
{
	// Rows 0..5 of a 40 x 6 page: row 0 a run of 4 (not counted), row 1 runs of 1 and 3, row 5 a run of 2.
	TBitmap bitmap(6, std::vector<bool>(40));
	for (int x = 10; x < 14; x++) {
		bitmap[0][x] = true;
	}
	bitmap[1][10] = true;
	for (int x = 20; x < 23; x++) {
		bitmap[1][x] = true;
	}
	bitmap[5][30] = bitmap[5][31] = true;
	const CPage page(bitmap);
	CTextureRunRectCalculator calculator(ZObj::CRect(0, 0, 40, 6), 8);
	calculator.Fill(page.view);
	calculator.HistY.Accumulate(0, 6);
	// Row 1 (2 runs): 2 above, 4 on it, 2 below; row 5 (1 run): 1 above, 2 on it, nothing past the range.
	const std::vector<int> rows{2, 4, 2, 0, 1, 2, 0};
	for (int y = 0; y <= 6; y++) {
		EXPECT_EQ(rows[y], calculator.HistY.Counter(y)) << y;
	}
	// Columns 10 to 13 and 20 to 22 each hold one short vertical run: weights 1, 2, 1 around each.
	calculator.HistX.Accumulate(0, 40);
	EXPECT_EQ(4, calculator.HistX.Counter(11));
	EXPECT_EQ(1, calculator.HistX.Counter(14));
	EXPECT_EQ(4, calculator.HistX.Counter(21));
}

} // namespace

#include <ZREmbed/DA/PageObjects/TextureCellFinalizer.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using ZObj::CArray;
using ZObj::CRect;

namespace {

CArray<CRect> rowOfSpecks(int count)
{
	CArray<CRect> specks;
	for (int i = 0; i < count; i++) {
		specks.Add(CRect(i * 8, 50, i * 8 + 3, 53));
	}
	return specks;
}

CArray<CRect> scatteredSpecks(int count)
{
	CArray<CRect> specks;
	for (int i = 0; i < count; i++) {
		specks.Add(CRect(i * 8, i * 8, i * 8 + 3, i * 8 + 3));
	}
	return specks;
}

} // namespace

TEST(TextureCellFinalizationTest, AlignedSpecksLeaveTheCountOnlyWithinLimits)
{
	const CRect cell(0, 0, 100, 100);
	// Twelve specks in one row band: all taken off; the column pass then sees fewer than ten.
	EXPECT_EQ(0, DiscountAlignedSpecks(12, cell, rowOfSpecks(12)));
	// Scattered specks stay texture.
	EXPECT_EQ(12, DiscountAlignedSpecks(12, cell, scatteredSpecks(12)));
	// Counts outside 10..39 are not looked at.
	EXPECT_EQ(9, DiscountAlignedSpecks(9, cell, rowOfSpecks(9)));
	EXPECT_EQ(40, DiscountAlignedSpecks(40, cell, rowOfSpecks(12)));
	// The same row of specks turned into a column.
	CArray<CRect> column;
	for (const CRect& r : rowOfSpecks(11)) {
		column.Add(CRect(r.top, r.left, r.bottom, r.right));
	}
	EXPECT_EQ(0, DiscountAlignedSpecks(11, cell, column));
}

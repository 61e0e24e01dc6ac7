#include "../BarcodeTestSupport.h"

#include <Barcode/Common/BarMeasure.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

ZObj::CArray<int32> arrayOf(const std::vector<int>& values)
{
	ZObj::CArray<int32> array;
	for (int v : values) {
		array.Add(v);
	}
	return array;
}

std::vector<int> vectorOf(const ZObj::CArray<int32>& array)
{
	return std::vector<int>(array.begin(), array.end());
}

} // namespace

TEST(BarMeasureTest, DistributionTables)
{
	int32 table[6];
	BuildDistributionTable(5, 2, table);
	EXPECT_EQ((std::vector<int>{0, 3, 5}), std::vector<int>(table, table + 3));
	BuildDistributionTable(4, 4, table);
	EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), std::vector<int>(table, table + 5));
	for (int big = 1; big < 40; big++) {
		for (int small = 1; small <= big; small++) {
			std::vector<int32> d(static_cast<std::size_t>(small) + 1);
			BuildDistributionTable(big, small, d.data());
			for (int i = 0; i <= small; i++) {
				ASSERT_EQ((i * big + small / 2) / small, d[i]) << big << "/" << small;
			}
		}
	}
}

TEST(BarMeasureTest, ResizeByMajority)
{
	CRLEImageHolder one = ImageFromRows({"#.", ".."});
	EXPECT_EQ((std::vector<std::string>{"."}), RowsOf(*CRLEImageData::Resize(one, 1, 1)));
	EXPECT_EQ((std::vector<std::string>{"#"}), RowsOf(*CRLEImageData::Resize(ImageFromRows({"#.", "#."}), 1, 1)));
	EXPECT_EQ(one.Ptr(), CRLEImageData::Resize(one, 2, 2).Ptr());
	EXPECT_EQ((std::vector<std::string>{"####..", "####..", "......"}),
			  RowsOf(*CRLEImageData::Resize(ImageFromRows({"##.", "..."}), 6, 3)));
	EXPECT_EQ((std::vector<std::string>{"#.", ".#"}),
			  RowsOf(*CRLEImageData::Resize(ImageFromRows({"###...", "###...", "...###", "...###"}), 2, 2)));
	EXPECT_EQ((std::vector<std::string>{"#.", "#.", ".#", ".#"}),
			  RowsOf(*CRLEImageData::Resize(ImageFromRows({"###...", "...###"}), 2, 4)));
	EXPECT_BARCODE_ERROR(CRLEImageData::Resize(one, 0, 1));

	CRLEImageHolder wide = ImageFromRuns(8, {{{1, 2}, {4, 8}}});
	CRLEImageData::ScaleWidth(wide, 4);
	EXPECT_EQ((std::vector<CRunList>{{{2, 4}}}), RunsOf(*wide));
	CRLEImageHolder tall = ImageFromRows({"#..", ".#.", "..#"});
	CRLEImageData::ScaleHeight(tall, 2);
	EXPECT_EQ((std::vector<std::string>{"##.", "..#"}), RowsOf(*tall));
	CRLEImageData::ScaleHeight(tall, 4);
	EXPECT_EQ((std::vector<std::string>{"##.", "##.", "..#", "..#"}), RowsOf(*tall));
}

TEST(BarMeasureTest, SlopeAndRatios)
{
	CRLEImageHolder bar = ImageFromRows({"..##..", "..##..", "..##.."});
	const ZObj::rational vertical = EstimateSlope(*bar, CRect(0, 0, 6, 3), 2);
	EXPECT_EQ(0, vertical.Numerator());
	CRLEImageHolder slanted = ImageFromRows({"##......", "..##....", "....##.."});
	EXPECT_TRUE(EstimateSlope(*slanted, CRect(0, 0, 8, 3), 1).IsSameRepresentation(ZObj::rational(0, 1)));
	EXPECT_EQ(ZObj::rational(-1, 1), EstimateSlope(*ImageFromRows({".##.", "..##"}), CRect(0, 0, 4, 2), 2));
	ZObj::CArray<ZObj::rational> list;
	ZObj::rational smallest, largest;
	GetRatioRange(list, smallest, largest);
	EXPECT_TRUE(smallest.IsSameRepresentation(ZObj::rational(-1, 1)));
	list.Add(ZObj::rational(1, 3));
	list.Add(ZObj::rational(-2, 7));
	list.Add(ZObj::rational(5, 9));
	GetRatioRange(list, smallest, largest);
	EXPECT_EQ(ZObj::rational(-2, 7), smallest);
	EXPECT_EQ(ZObj::rational(5, 9), largest);
}

TEST(BarMeasureTest, BarsInProfile)
{
	struct Case {
		std::vector<int> profile;
		int maxEntries;
		bool adaptive;
		int result;
		std::vector<int> centres;
		std::vector<int> widths;
	};
	const Case cases[] = {
		{{0, 0, 5, 5, 0, 0, 5, 5, 5, 0}, 100, false, 10, {1, 3, 5, 7, 9}, {2, 2, 2, 3, 1}},
		{{0, 0, 5, 5, 0, 0, 5, 5, 5, 0}, 2, false, 2, {1, 3, 5}, {2, 2, 2}},
		{{0, 0, 8, 8, 3, 8, 8, 0, 0, 0}, 100, false, 10, {1, 4, 8}, {2, 5, 3}},
		{{0, 0, 8, 8, 3, 8, 8, 0, 0, 0}, 100, true, 10, {1, 3, 4, 6, 8}, {2, 2, 1, 2, 3}},
		{{0, 1, 1, 0}, 100, false, 4, {2}, {4}},
	};
	for (const Case& c : cases) {
		CHistogram profile(0, static_cast<int>(c.profile.size()) - 1);
		for (std::size_t i = 0; i < c.profile.size(); i++) {
			profile.Set(static_cast<int>(i), c.profile[i]);
		}
		ZObj::CArray<int32> centres;
		ZObj::CArray<int32> widths;
		EXPECT_EQ(c.result, FindBarsInProfile(profile, centres, 0, 9 - (10 - static_cast<int>(c.profile.size())), 2,
											  widths, c.maxEntries, c.adaptive));
		EXPECT_EQ(c.centres, vectorOf(centres));
		EXPECT_EQ(c.widths, vectorOf(widths));
	}
}

TEST(BarMeasureTest, ElementWidths)
{
	struct Case {
		CRunList runs;
		std::vector<int> boundaries;
		int shift;
		bool ok;
		std::vector<int> widths;
		ZObj::rational factor;
	};
	const Case cases[] = {
		{{{10, 14}, {16, 23}, {25, 28}}, {10, 13, 16, 22, 25, 28}, 0, true, {128, 64, 224, 64}, ZObj::rational(32)},
		{{{10, 14}, {15, 23}, {26, 28}}, {10, 13, 16, 22, 25, 28}, 0, true, {256, 64, 448, 192}, ZObj::rational(64)},
		{{{10, 14}, {16, 23}, {25, 28}},
		 {10, 13, 16, 22, 25, 28, 30},
		 0,
		 true,
		 {128, 64, 224, 64, 96},
		 ZObj::rational(32)},
		{{{11, 15}, {17, 24}, {26, 29}}, {10, 13, 16, 22, 25, 28}, 1, true, {128, 64, 224, 64}, ZObj::rational(32)},
		{{{10, 14}}, {10, 13, 16, 22, 25, 28}, 0, false, {7}, ZObj::rational(3)},
		{{{10, 14}}, {10, 13}, 0, false, {7}, ZObj::rational(3)},
	};
	for (const Case& c : cases) {
		CRLEImageHolder image = ImageFromRuns(40, {c.runs, c.runs, c.runs});
		ZObj::CArray<int32> shifts = arrayOf({c.shift, c.shift, c.shift});
		ZObj::CArray<int32> widths = arrayOf({7});
		ZObj::rational factor(3);
		EXPECT_EQ(c.ok,
				  MeasureElementWidths(*image, CRect(0, 0, 40, 3), shifts, widths, arrayOf(c.boundaries), factor));
		EXPECT_EQ(c.widths, vectorOf(widths));
		EXPECT_TRUE(factor.IsSameRepresentation(c.factor)) << factor.Numerator() << "/" << factor.Denominator();
	}
}

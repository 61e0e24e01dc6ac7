#include "../BarcodeTestSupport.h"

#include <Barcode/Common/RleImage.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

// Every turn against its pixel formula, on random images with and without spare words.
TEST(RleImageTransformsTest, TurnsMovePixelsAsTheirFormulas)
{
	struct Case {
		const char* name;
		std::function<void(CRLEImageHolder&)> apply;
		bool swapsSize;
		// Source pixel of target pixel (x, y) for a source of width w and height h.
		std::function<std::pair<int, int>(int, int, int, int)> source;
	};
	const Case cases[] = {
		{"transpose", [](CRLEImageHolder& i) { i = CRLEImageData::Transpose(*i); }, true,
		 [](int x, int y, int, int) { return std::make_pair(y, x); }},
		{"mirror", CRLEImageData::MirrorHorizontally, false,
		 [](int x, int y, int w, int) { return std::make_pair(w - 1 - x, y); }},
		{"flip", CRLEImageData::FlipVertically, false,
		 [](int x, int y, int, int h) { return std::make_pair(x, h - 1 - y); }},
		{"clockwise", CRLEImageData::RotateClockwise, true,
		 [](int x, int y, int, int h) { return std::make_pair(y, h - 1 - x); }},
		{"counter-clockwise", CRLEImageData::RotateCounterClockwise, true,
		 [](int x, int y, int w, int) { return std::make_pair(w - 1 - y, x); }},
		{"half", CRLEImageData::Rotate180, false,
		 [](int x, int y, int w, int h) { return std::make_pair(w - 1 - x, h - 1 - y); }},
		{"half in place", CRLEImageData::Rotate180InPlace, false,
		 [](int x, int y, int w, int h) { return std::make_pair(w - 1 - x, h - 1 - y); }},
	};
	std::mt19937 random(11);
	for (int round = 0; round < 30; round++) {
		const int width = 1 + static_cast<int>(random() % 13);
		const int height = 1 + static_cast<int>(random() % 9);
		const std::vector<std::string> rows = RandomRows(random, width, height);
		for (const Case& c : cases) {
			CRLEImageHolder image = ImageFromRows(rows, round % 2 == 0 ? 0 : 5);
			CRLEImageHolder keep = image; // the source is shared: transforms must not write it
			c.apply(image);
			ASSERT_TRUE(image->IsValid()) << c.name;
			EXPECT_EQ(c.swapsSize ? height : width, image->Width) << c.name;
			EXPECT_EQ(c.swapsSize ? width : height, image->LineCount) << c.name;
			for (int y = 0; y < image->LineCount; y++) {
				for (int x = 0; x < image->Width; x++) {
					const auto from = c.source(x, y, width, height);
					EXPECT_EQ(rows[from.second][from.first] == '#', image->IsBlack(x, y))
						<< c.name << " " << x << "," << y;
				}
			}
			EXPECT_EQ(rows, RowsOf(*keep)) << c.name;
		}
	}
	// Transpose twice gives the image back.
	CRLEImageHolder image = ImageFromRows(RandomRows(random, 9, 7));
	EXPECT_TRUE(CRLEImageData::Transpose(*CRLEImageData::Transpose(*image))->Equals(*image));
	// The small examples: a 3 x 2 image with pixels (0, 0), (1, 1), (2, 1).
	const std::vector<std::string> small = {"#..", ".##"};
	CRLEImageHolder turned = ImageFromRows(small);
	CRLEImageData::RotateClockwise(turned);
	EXPECT_EQ((std::vector<CRunList>{{{1, 2}}, {{0, 1}}, {{0, 1}}}), RunsOf(*turned));
	turned = ImageFromRows(small);
	CRLEImageData::RotateCounterClockwise(turned);
	EXPECT_EQ((std::vector<CRunList>{{{1, 2}}, {{1, 2}}, {{0, 1}}}), RunsOf(*turned));
	turned = ImageFromRows(small);
	CRLEImageData::Rotate180(turned);
	EXPECT_EQ((std::vector<CRunList>{{{0, 2}}, {{2, 3}}}), RunsOf(*turned));
}

TEST(RleImageTransformsTest, CropTrimInvertAndScale)
{
	CRLEImageHolder image = ImageFromRows({".....", "..##.", ".#...", "....."});
	EXPECT_EQ((std::vector<std::string>{".##", "#.."}), RowsOf(*CRLEImageData::CopyRect(*image, CRect(1, 1, 4, 3))));
	EXPECT_TRUE(CRLEImageData::CopyRect(*image, CRect(2, 0, 2, 4)).IsNull());
	EXPECT_BARCODE_ERROR(CRLEImageData::CopyRect(*image, CRect(0, 0, 6, 1)));

	CRLEImageHolder trimmed = image;
	int top = 0, left = 0;
	CRLEImageData::TrimToContent(trimmed, top, left);
	EXPECT_EQ(1, top);
	EXPECT_EQ(1, left);
	EXPECT_EQ((std::vector<std::string>{".##", "#.."}), RowsOf(*trimmed));
	EXPECT_EQ(4, image->LineCount); // the shared source stays
	CRLEImageHolder white = ImageFromRows({"...", "..."});
	CRLEImageData::TrimToContent(white, top, left);
	EXPECT_TRUE(white.IsNull());
	EXPECT_EQ(2, top);

	EXPECT_EQ((std::vector<std::string>{"#####", "##..#", "#.###", "#####"}), RowsOf(*CRLEImageData::Invert(*image)));

	// Halving keeps a pixel pair that was black in both lines at both ends.
	EXPECT_TRUE(CRLEImageData::HalveResolution(*ImageFromRows({"##"})).IsNull());
	EXPECT_EQ(1, CRLEImageData::HalveResolution(*ImageFromRows({"##", "##", "##"}))->LineCount);
	EXPECT_EQ((std::vector<std::string>{"#.", ".#"}),
			  RowsOf(*CRLEImageData::HalveResolution(*ImageFromRows({"##..", "##..", "..##", "..##"}))));
	EXPECT_EQ((std::vector<std::string>{"####", "####", "..##", "..##"}),
			  RowsOf(*CRLEImageData::DoubleResolution(*ImageFromRows({"##", ".#"}))));
	CRLEImageHolder scaled = ImageFromRows({"#.", ".#"});
	CRLEImageData::ScaleByPowerOfTwo(scaled, 2);
	EXPECT_EQ(8, scaled->Width);
	CRLEImageData::ScaleByPowerOfTwo(scaled, -2);
	EXPECT_EQ((std::vector<std::string>{"#.", ".#"}), RowsOf(*scaled));
}

TEST(RleImageTransformsTest, StraightenAndShear)
{
	CRLEImageHolder image = ImageFromRuns(8, {{{2, 4}}, {{3, 5}}, {{4, 6}}});
	int origin = 0;
	int shifts[3] = {};
	CRLEImageData::Straighten(image, 1, 1, origin, shifts, 0);
	EXPECT_EQ((std::vector<CRunList>{{{0, 2}}, {{0, 2}}, {{0, 2}}}), RunsOf(*image));
	EXPECT_EQ(2, image->Width);
	EXPECT_EQ(2, origin);
	EXPECT_EQ((std::vector<int>{-2, -3, -4}), std::vector<int>(shifts, shifts + 3));
	image = ImageFromRuns(8, {{{2, 4}}, {{3, 5}}, {{4, 6}}});
	CRLEImageData::Straighten(image, 1, 2, origin, nullptr, 0);
	EXPECT_EQ((std::vector<CRunList>{{{0, 2}}, {{1, 3}}, {{1, 3}}}), RunsOf(*image));
	EXPECT_EQ(3, image->Width);
	image = ImageFromRuns(8, {{}, {}});
	CRLEImageData::Straighten(image, 1, 2, origin, nullptr, 0);
	EXPECT_EQ(1, image->Width);
	EXPECT_EQ(0, origin);
	EXPECT_BARCODE_ERROR(CRLEImageData::Straighten(image, 1, 2, origin, nullptr, -1));

	int offset = -7;
	image = ImageFromRuns(2, {{{0, 2}}, {{0, 2}}, {{0, 2}}});
	EXPECT_TRUE(CRLEImageData::ShearLines(image, 0, 1, offset));
	EXPECT_EQ(-7, offset);
	EXPECT_TRUE(CRLEImageData::ShearLines(image, 1, 1, offset));
	EXPECT_EQ((std::vector<CRunList>{{{3, 5}}, {{2, 4}}, {{1, 3}}}), RunsOf(*image));
	EXPECT_EQ(5, image->Width);
	EXPECT_EQ(3, offset);
	image = ImageFromRuns(2, {{{0, 2}}, {{0, 2}}, {{0, 2}}});
	EXPECT_TRUE(CRLEImageData::ShearLines(image, -1, 1, offset));
	EXPECT_EQ((std::vector<CRunList>{{{0, 2}}, {{1, 3}}, {{2, 4}}}), RunsOf(*image));
	EXPECT_EQ(0, offset);
	image = ImageFromRuns(32764, {{{0, 2}}, {{0, 2}}, {{0, 2}}});
	EXPECT_FALSE(CRLEImageData::ShearLines(image, 1, 1, offset));
	EXPECT_EQ(32764, image->Width);
	int hOffset = 0, vOffset = 0;
	image = ImageFromRows({"#.", ".#"});
	EXPECT_TRUE(CRLEImageData::Shear(image, 0, 1, 0, 1, hOffset, vOffset));
	EXPECT_EQ((std::vector<std::string>{"#.", ".#"}), RowsOf(*image));
}

TEST(RleImageTransformsTest, MorphologyOnLines)
{
	CRLEImageHolder lines = ImageFromRuns(6, {{{0, 4}}, {{1, 5}}, {{2, 6}}, {{0, 6}}});
	int top = -1, left = -1;
	CRLEImageHolder eroded = CRLEImageData::ErodeDown(*lines, 1, top, left);
	EXPECT_EQ((std::vector<CRunList>{{{0, 3}}, {{1, 4}}, {{1, 5}}}), RunsOf(*eroded));
	EXPECT_EQ(5, eroded->Width);
	EXPECT_EQ(0, top);
	EXPECT_EQ(1, left);
	EXPECT_TRUE(CRLEImageData::ErodeDown(*lines, 4, top, left).IsNull());
	EXPECT_BARCODE_ERROR(CRLEImageData::ErodeDown(*lines, -1, top, left));
	CRLEImageHolder dilated = CRLEImageData::DilateDown(*ImageFromRows({"#..", "..#"}), 1);
	EXPECT_EQ((std::vector<std::string>{"#..", "#.#", "..#"}), RowsOf(*dilated));

	CRLEImageHolder image = ImageFromRuns(12, {{{0, 1}, {3, 5}, {6, 12}}});
	CRLEImageData::RemoveThinRuns(image, 0);
	EXPECT_EQ((std::vector<CRunList>{{{0, 1}, {3, 5}, {6, 12}}}), RunsOf(*image));
	CRLEImageData::RemoveThinRuns(image, 1);
	EXPECT_EQ((std::vector<CRunList>{{{3, 5}, {6, 12}}}), RunsOf(*image));
	CRLEImageData::CloseShortGaps(image, 1);
	EXPECT_EQ((std::vector<CRunList>{{{3, 12}}}), RunsOf(*image));
	EXPECT_BARCODE_ERROR(CRLEImageData::CloseShortGaps(image, -1));
	CRLEImageHolder shortened = ImageFromRuns(12, {{{2, 4}, {6, 12}}});
	CRLEImageData::ShortenRuns(shortened, 2, top, left);
	EXPECT_EQ((std::vector<CRunList>{{{0, 4}}}), RunsOf(*shortened));
	EXPECT_EQ(6, left);
	CRLEImageHolder framed = ImageFromRows({"#"});
	CRLEImageData::AddWhiteFrame(framed, 1, 2, 3, 1);
	EXPECT_EQ((std::vector<std::string>{".....", "...#.", ".....", "....."}), RowsOf(*framed));
}

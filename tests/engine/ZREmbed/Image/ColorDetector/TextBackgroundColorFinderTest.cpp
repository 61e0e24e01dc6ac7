#include <ZREmbed/Image/ColorDetector/TextBackgroundColorFinder.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Image_PAVO4;

namespace {

struct TImage {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};

	TImage(int width, int height, int bits, unsigned char fill)
	{
		Record = {width, height, (width * bits / 8 + 3) / 4 * 4, bits, 300, nullptr};
		Pixels.assign(static_cast<size_t>(Record.ImageByteWidth) * height, fill);
		Record.Image = Pixels.data();
	}
	void Fill(const ZObj::CRect& rect, std::initializer_list<unsigned char> bytes)
	{
		const int step = Record.BitsPerPixel / 8;
		for (int y = rect.top; y < rect.bottom; y++) {
			for (int x = rect.left; x < rect.right; x++) {
				std::copy(bytes.begin(), bytes.end(),
						  Pixels.begin() + static_cast<size_t>(y) * Record.ImageByteWidth + x * step);
			}
		}
	}
};

// A mask whose black pixels are the given rectangles (not overlapping within a row).
PAVO4::CRleImage maskOf(int width, int height, std::initializer_list<ZObj::CRect> black)
{
	std::vector<PAVO4::TRleRun> rows;
	for (int y = 0; y < height; y++) {
		for (const ZObj::CRect& rect : black) {
			if (y >= rect.top && y < rect.bottom) {
				rows.push_back(PAVO4::TRleRun{static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.right)});
			}
		}
		rows.push_back(PAVO4::RleTerminator());
	}
	return PAVO4::CRleImage::FromRows(rows.data(), height, width);
}

ZObj::CArray<CColorAreaDescription> areasOf(std::initializer_list<std::pair<ZObj::CRect, int>> list)
{
	ZObj::CArray<CColorAreaDescription> areas;
	for (const auto& entry : list) {
		CColorAreaDescription area;
		area.Region = CColorRegion::Rectangle(entry.first);
		area.Flags = entry.second;
		areas.Add(area);
	}
	return areas;
}

template <class TWork> bool raisesInternalError(TWork work)
{
	try {
		work();
	} catch (ZObj::CException* exception) {
		const bool internal = exception->Kind() == ZObj::EK_Internal;
		exception->Delete();
		return internal;
	}
	return false;
}

} // namespace

TEST(TextBackgroundColorFinder, GreyAreasAndFlags)
{
	// Grey 200 paper with black (0) text at columns 10-19 of rows 0-9; text pixels are the mask's.
	TImage image(40, 20, 8, 200);
	image.Fill(ZObj::CRect(10, 0, 20, 10), {0});
	const PAVO4::CRleImage mask = maskOf(40, 20, {ZObj::CRect(10, 0, 20, 10)});
	const ZObj::CArray<CColorAreaDescription> areas = areasOf({
		{ZObj::CRect(0, 0, 30, 10), 0},						  // 0: text and paper
		{ZObj::CRect(25, 0, 40, 20), 0},					  // 1: no mask pixel
		{ZObj::CRect(10, 0, 20, 10), 0},					  // 2: all mask
		{ZObj::CRect(0, 0, 30, 10), CAF_InvertedText},		  // 3: as 0, roles exchanged
		{ZObj::CRect(5, 0, 20, 10), CAF_SwapByCount},		  // 4: more text than paper: exchanged
		{ZObj::CRect(0, 0, 20, 10), CAF_SwapByCount},		  // 5: as many: kept
		{ZObj::CRect(0, 30, 10, 40), 0},					  // 6: below the image
		{ZObj::CRect(0, 0, 30, 10), 0},						  // 7: equal to 0
		{ZObj::CRect(0, 0, 30, 10), CAF_HighResolutionColor}, // 8: grey ignores the resolution
	});
	CTextBackgroundColorFinder finder(&image.Record, &mask, areas);
	finder.FindTextAndBackgroundColors();
	const int white = 0xFFFFFF; // bin 0 reports 255 - 0
	const int paper = 0x373737; // 255 - 200
	const int expected[][2] = {{white, paper}, {-1, paper}, {white, -1},	{paper, white}, {paper, white},
							   {white, paper}, {-1, -1},	{white, paper}, {white, paper}};
	for (int i = 0; i < areas.Size(); i++) {
		EXPECT_EQ(expected[i][0], finder.GetTextColor(i)) << i;
		EXPECT_EQ(expected[i][1], finder.GetBackgroundColor(i)) << i;
	}
	EXPECT_TRUE(raisesInternalError([&] { finder.GetTextColor(9); }));
	EXPECT_TRUE(raisesInternalError([&] { finder.GetBackgroundColor(-1); }));
}

TEST(TextBackgroundColorFinder, ColourBinsTiesAndOverlaps)
{
	TImage image(20, 4, 24, 0);
	image.Fill(ZObj::CRect(0, 0, 10, 4), {0x12, 0x34, 0x56});
	image.Fill(ZObj::CRect(10, 0, 20, 4), {0xF0, 0x00, 0x0F});
	const PAVO4::CRleImage white;
	const ZObj::CArray<CColorAreaDescription> areas = areasOf({
		{ZObj::CRect(0, 0, 8, 4), 0},
		{ZObj::CRect(0, 0, 8, 4), CAF_HighResolutionColor},
		// Twenty pixels of each colour: the lower bin wins.
		{ZObj::CRect(5, 0, 15, 4), 0},
		// Overlapping areas both count the shared pixels.
		{ZObj::CRect(8, 0, 20, 4), 0},
	});
	CTextBackgroundColorFinder finder(&image.Record, &white, areas);
	finder.FindTextAndBackgroundColors();
	EXPECT_EQ(-1, finder.GetTextColor(0));
	EXPECT_EQ(0x113355, finder.GetBackgroundColor(0));
	EXPECT_EQ(0x103251, finder.GetBackgroundColor(1));
	EXPECT_EQ(0x113355, finder.GetBackgroundColor(2));
	EXPECT_EQ(0xFF0000, finder.GetBackgroundColor(3));

	// Inverted text with swap-by-count is refused, so is an empty list or a 1-bit image.
	const ZObj::CArray<CColorAreaDescription> both =
		areasOf({{ZObj::CRect(0, 0, 4, 4), CAF_InvertedText | CAF_SwapByCount}});
	EXPECT_TRUE(raisesInternalError([&] { CTextBackgroundColorFinder bad(&image.Record, &white, both); }));
	const ZObj::CArray<CColorAreaDescription> none;
	EXPECT_TRUE(raisesInternalError([&] { CTextBackgroundColorFinder bad(&image.Record, &white, none); }));
	CZeltImage bilevel = image.Record;
	bilevel.BitsPerPixel = 1;
	EXPECT_TRUE(raisesInternalError([&] { CTextBackgroundColorFinder bad(&bilevel, &white, areas); }));
}

TEST(TextBackgroundColorFinder, PolygonRegions)
{
	// A diamond around (10, 10): row 10 spans its width, the rows near the tips a few pixels.
	const TPavoPoint diamond[4] = {{10, 2}, {18, 10}, {10, 18}, {2, 10}};
	const CColorRegion region = CColorRegion::Polygon(diamond, 4, ZObj::CRect(0, 0, 15, 100));
	ZObj::CArray<ZObj::CPoint> runs;
	region.GetRuns(10, runs);
	ASSERT_EQ(1, runs.Size());
	EXPECT_EQ(ZObj::CPoint(2, 15), runs[0]) << "cut at the clip's right side";
	region.GetRuns(2, runs);
	ASSERT_EQ(1, runs.Size());
	EXPECT_EQ(ZObj::CPoint(9, 10), runs[0]) << "one pixel near the top tip";
	region.GetRuns(1, runs);
	EXPECT_EQ(0, runs.Size());
	// A quadrangle wholly outside the clip is empty.
	const TPavoPoint outside[4] = {{-20, -20}, {-5, -20}, {-5, -5}, {-20, -5}};
	EXPECT_TRUE(CColorRegion::Polygon(outside, 4, ZObj::CRect(0, 0, 15, 100)).IsEmpty());
}

#include "../../ModelTestSupport.h"
#include "../../Rle/RleTestSupport.h"

#include <ZREmbed/DA/Orientation/RecLinesExtractor.h>

#include <gtest/gtest.h>

#include <vector>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

const uint32_t Letter = 0x100;

// A 400 x 200 page at 300 dpi: objects drawn as filled rectangles, with their records.
class CLinePage {
public:
	CLinePage() : bitmap(200, std::vector<bool>(400)) {}

	void Add(const CRect& rect, uint32_t flags)
	{
		for (int y = rect.top; y < rect.bottom; y++) {
			for (int x = rect.left; x < rect.right; x++) {
				bitmap[y][x] = true;
			}
		}
		objects.push_back(CRecLineObject{ rect, rect.Width() * rect.Height(), rect.Height(), flags });
	}
	// A text line of `count` letters 8 x 20, 12 apart, from (20, top).
	void AddTextLine(int top, int count = 25)
	{
		for (int i = 0; i < count; i++) {
			Add(CRect(20 + 12 * i, top, 28 + 12 * i, top + 20), Letter);
		}
	}

	// The rectangles of the lines found in `block`.
	std::vector<CRect> Lines(const CRect& block, bool oneLine = false, bool firstFlag = false)
	{
		rows = RleTest::RowsOf(bitmap);
		const CRleRowsView view(rows.data(), 200, 400);
		PAVO4::CRectRegion region;
		if (!block.IsEmpty()) {
			region.AddRect(block);
		}
		CRecLinesExtractor extractor(view, 300, 1, oneLine, region, CRecLinesSettings{ firstFlag, false });
		for (const CRecLineObject& object : objects) {
			extractor.OfferLetter(object);
		}
		extractor.Extract();
		std::vector<CRect> rects;
		for (const CRecLineDescription* line : extractor.Lines()) {
			rects.push_back(line->Rect);
		}
		return rects;
	}

private:
	RleTest::TBitmap bitmap;
	std::vector<CRecLineObject> objects;
	std::vector<PAVO4::TRleRun> rows;
};

TEST(RecLinesExtractorTest, TextRowsBecomeLinesWithMargins)
{
	CLinePage page;
	for (const int top : { 20, 60, 100 }) {
		page.AddTextLine(top);
	}
	// Letters span columns 20 to 316; lines 20 rows high get a fifth of their height above and below and
	// half their height left and right.
	const std::vector<CRect> expected{ CRect(10, 16, 326, 44), CRect(10, 56, 326, 84), CRect(10, 96, 326, 124) };
	EXPECT_EQ(expected, page.Lines(CRect(10, 10, 390, 140)));
	EXPECT_EQ(1u, page.Lines(CRect(10, 10, 390, 140), true).size()) << "one-line blocks give one line";
	// With the first analysis flag the margins are a tenth of the height and lines reach the block's edges.
	const std::vector<CRect> wide{ CRect(10, 18, 390, 42), CRect(10, 58, 390, 82), CRect(10, 98, 390, 122) };
	EXPECT_EQ(wide, page.Lines(CRect(10, 10, 390, 140), false, true));
}

TEST(RecLinesExtractorTest, ThinRowsAreDroppedUnlessDenseEnough)
{
	// At 300 dpi a line needs 10 rows, or 7 with a peak of at least 10 runs.
	const struct {
		int height, letters;
		size_t lines;
	} cases[] = { { 9, 25, 1 }, { 6, 25, 0 }, { 9, 8, 0 }, { 10, 8, 1 } };
	for (const auto& c : cases) {
		CLinePage page;
		for (int i = 0; i < c.letters; i++) {
			page.Add(CRect(20 + 12 * i, 40, 28 + 12 * i, 40 + c.height), Letter);
		}
		EXPECT_EQ(c.lines, page.Lines(CRect(10, 10, 390, 140)).size()) << c.height << " rows, " << c.letters;
	}
}

TEST(RecLinesExtractorTest, DegenerateBlocksAndBlankRowsGiveNoLines)
{
	CLinePage page;
	page.AddTextLine(20);
	EXPECT_TRUE(page.Lines(CRect()).empty());
	EXPECT_TRUE(page.Lines(CRect(10, 10, 11, 140)).empty()) << "one pixel wide";
	EXPECT_TRUE(page.Lines(CRect(10, 10, 390, 11)).empty()) << "one row high";
	EXPECT_TRUE(page.Lines(CRect(10, 150, 390, 190)).empty()) << "no black runs";
}

TEST(RecLinesExtractorTest, DotsAndBarsDoNotMakeLines)
{
	CLinePage page;
	page.AddTextLine(20);
	page.AddTextLine(60);
	// A row of dots just above the second line and a long bar below it.
	for (int i = 0; i < 5; i++) {
		page.Add(CRect(22 + 12 * i, 54, 24 + 12 * i, 56), 0);
	}
	page.Add(CRect(20, 100, 320, 104), 0);
	const std::vector<CRect> lines = page.Lines(CRect(10, 10, 390, 140));
	ASSERT_EQ(2u, lines.size());
	EXPECT_EQ(CRect(10, 16, 326, 44), lines[0]);
	EXPECT_EQ(60 - 4, lines[1].top);
	EXPECT_EQ(80 + 4, lines[1].bottom);
}

} // namespace

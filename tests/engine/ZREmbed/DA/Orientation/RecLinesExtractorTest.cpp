#include "../../ModelTestSupport.h"
#include "../../Rle/RleTestSupport.h"

#include <ZREmbed/DA/Core/ImageObject.h>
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
		objects.push_back(CRecLineObject{rect, rect.Width() * rect.Height(), rect.Height(), flags});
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
		CRecLinesExtractor extractor(view, 300, 1, oneLine, region, CRecLinesSettings{firstFlag, false});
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
	for (const int top : {20, 60, 100}) {
		page.AddTextLine(top);
	}
	// Letters span columns 20 to 316; lines 20 rows high get a fifth of their height above and below and
	// half their height left and right.
	const std::vector<CRect> expected{CRect(10, 16, 326, 44), CRect(10, 56, 326, 84), CRect(10, 96, 326, 124)};
	EXPECT_EQ(expected, page.Lines(CRect(10, 10, 390, 140)));
	EXPECT_EQ(1u, page.Lines(CRect(10, 10, 390, 140), true).size()) << "one-line blocks give one line";
	// With the first analysis flag the margins are a tenth of the height and lines reach the block's edges.
	const std::vector<CRect> wide{CRect(10, 18, 390, 42), CRect(10, 58, 390, 82), CRect(10, 98, 390, 122)};
	EXPECT_EQ(wide, page.Lines(CRect(10, 10, 390, 140), false, true));
}

TEST(RecLinesExtractorTest, ThinRowsAreDroppedUnlessDenseEnough)
{
	// At 300 dpi a line needs 10 rows, or 7 with a peak of at least 10 runs.
	const struct {
		int height, letters;
		size_t lines;
	} cases[] = {{9, 25, 1}, {6, 25, 0}, {9, 8, 0}, {10, 8, 1}};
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

namespace {

CImageObject* Object(const CRect& rect, uint32_t flags)
{
	CImageObject* object = new CImageObject(rect, flags);
	object->PixelCount = rect.Width() * rect.Height();
	object->RunCount = rect.Height();
	return object;
}

TEST(RecLinesExtractorTest, ObjectContainersFeedLettersAndNonTextObjects)
{
	// Two text lines of letters; a picture (container 3) over the second line's rows takes its runs off,
	// and container 0's grouped separators are read through their parts.
	RleTest::TBitmap bitmap(200, std::vector<bool>(400));
	CImageObject containers[5];
	const auto draw = [&bitmap](const CRect& rect) {
		for (int y = rect.top; y < rect.bottom; y++) {
			for (int x = rect.left; x < rect.right; x++) {
				bitmap[y][x] = true;
			}
		}
	};
	for (const int top : {20, 60}) {
		for (int i = 0; i < 25; i++) {
			const CRect letter(20 + 12 * i, top, 28 + 12 * i, top + 20);
			draw(letter);
			containers[1].AddChild(Object(letter, Letter));
		}
	}
	const CRect picture(10, 58, 390, 82);
	CImageObject* pictureObject = Object(picture, 0x1);
	pictureObject->RunCount = 25 * 24; // as many runs as the letters it holds, over its 24 rows
	containers[3].AddChild(pictureObject);
	CImageObject* group = Object(CRect(10, 100, 390, 104), 0);
	group->AddChild(Object(CRect(10, 100, 390, 102), 0x4));
	group->AddChild(Object(CRect(10, 102, 390, 104), 0x4 | RecLineRunsOutsideLine)); // skipped
	containers[0].AddChild(group);
	containers[0].AddChild(Object(CRect(0, 0, 400, 200), RecLineContainerOnly)); // skipped with its flag
	draw(CRect(10, 100, 390, 104));

	const std::vector<PAVO4::TRleRun> rows = RleTest::RowsOf(bitmap);
	const CRleRowsView view(rows.data(), 200, 400);
	PAVO4::CRectRegion region;
	region.AddRect(CRect(10, 10, 390, 140));
	CRecLinesExtractor extractor(view, 300, 1, false, region, CRecLinesSettings{false, false});
	const CImageObject* const pointers[5] = {&containers[0], &containers[1], nullptr, &containers[3], &containers[4]};
	FeedRecLinesExtractor(extractor, pointers);
	EXPECT_EQ(50, extractor.CollectedCount());
	extractor.Extract();
	std::vector<CRect> lines;
	for (const CRecLineDescription* line : extractor.Lines()) {
		lines.push_back(line->Rect);
	}
	ASSERT_EQ(1u, lines.size()) << "the picture's share removes the second line's runs; the bar's parts do too";
	EXPECT_EQ(CRect(10, 16, 326, 44), lines[0]);

	CImageObject bad;
	CImageObject* wrapped = Object(CRect(10, 100, 390, 104), 0);
	wrapped->AddChild(Object(CRect(10, 100, 390, 104), RecLineContainerOnly));
	bad.AddChild(wrapped);
	const CImageObject* const badPointers[5] = {&bad, nullptr, nullptr, nullptr, nullptr};
	EXPECT_INTERNAL_ERROR(FeedRecLinesExtractor(extractor, badPointers));
}

} // namespace

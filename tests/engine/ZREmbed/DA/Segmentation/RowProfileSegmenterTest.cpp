#include <ZREmbed/DA/Segmentation/RowProfileSegmenter.h>

#include "../../Rle/RleTestSupport.h"

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using namespace RleTest;

namespace {

const int Width = 40;

// Rows of "text": ten two-pixel runs each; rows of a rule: one run across.
void drawText(TBitmap& bitmap, int from, int to)
{
	for (int y = from; y < to; y++) {
		for (int x = 0; x < Width; x++) {
			bitmap[y][x] = x % 4 < 2;
		}
	}
}
void drawRule(TBitmap& bitmap, int from, int to)
{
	for (int y = from; y < to; y++) {
		bitmap[y].assign(Width, true);
	}
}

std::vector<std::pair<int, int>> segment(const TBitmap& bitmap, const ZObj::CRect& rect, int minLength)
{
	const PAVO4::CRleImage image = ImageOf(bitmap, Width);
	ZObj::CArray<const PAVO4::TRleRun*> starts;
	PAVO4::CollectRleLineStarts(image, starts);
	const TRowSegmenterParams params = {4, 30, {1, 2}, {1, 4}, {3, 4}, {1, 2}, 2, minLength};
	CRowProfileSegmenter segmenter;
	segmenter.Segment(starts.GetPtr(), rect, params, 300, false);
	std::vector<std::pair<int, int>> result;
	for (int i = 0; i < segmenter.IntervalCount(); i++) {
		result.emplace_back(segmenter.Interval(i).Start, segmenter.Interval(i).End);
	}
	return result;
}

} // namespace

TEST(RowProfileSegmenterTest, LinesUnderlinesAndShortIntervals)
{
	TBitmap twoLines(26, std::vector<bool>(Width));
	drawText(twoLines, 2, 10);
	drawText(twoLines, 15, 23);
	// An interval starts on the first row below the edge threshold left of its peak, but not before the row
	// where its search began (the rise that ended the previous interval).
	EXPECT_EQ(segment(twoLines, ZObj::CRect(0, 0, Width, 26), 2),
			  (std::vector<std::pair<int, int>>{{1, 10}, {15, 23}}));
	// Rows relative to the rectangle's top; a narrower rectangle counts only its own columns.
	EXPECT_EQ(segment(twoLines, ZObj::CRect(4, 5, 20, 26), 2), (std::vector<std::pair<int, int>>{{0, 5}, {10, 18}}));
	// An interval of exactly MinLength rows is dropped; one row longer stays.
	EXPECT_EQ(segment(twoLines, ZObj::CRect(0, 0, Width, 26), 8), (std::vector<std::pair<int, int>>{{1, 10}}));
	EXPECT_EQ(segment(twoLines, ZObj::CRect(0, 0, Width, 26), 7),
			  (std::vector<std::pair<int, int>>{{1, 10}, {15, 23}}));
	// A one-row rectangle yields nothing.
	EXPECT_TRUE(segment(twoLines, ZObj::CRect(0, 5, Width, 6), 0).empty());

	// A flat interval (an underline) joins the line above it.
	TBitmap underlined = twoLines;
	drawRule(underlined, 11, 13);
	EXPECT_EQ(segment(underlined, ZObj::CRect(0, 0, Width, 26), 1),
			  (std::vector<std::pair<int, int>>{{1, 13}, {15, 23}}));
}

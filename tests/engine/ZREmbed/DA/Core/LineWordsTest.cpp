#include "DATestSupport.h"

#include <ZREmbed/DA/Core/LineWords.h>

using namespace DAEmbed_PAVO4;
using RleTest::TBitmap;
using ZObj::CRect;

namespace {

void fill(TBitmap& bitmap, int left, int top, int right, int bottom)
{
	for (int y = top; y < bottom; y++) {
		for (int x = left; x < right; x++) {
			bitmap[y][x] = true;
		}
	}
}

// Letters 16 x 24 (two stems and a bar), 6 pixels apart inside a word, at 300 dpi.
int drawWord(TBitmap& bitmap, int left, int letters)
{
	for (int k = 0; k < letters; k++) {
		const int x = left + k * 22;
		fill(bitmap, x, 10, x + 4, 34);
		fill(bitmap, x + 12, 10, x + 16, 34);
		fill(bitmap, x, 20, x + 16, 24);
	}
	return left + letters * 22 - 6;
}

TEST(LineWordsTest, WordsTakeTheirDotsAndPunctuation)
{
	TBitmap bitmap(44, std::vector<bool>(520));
	const int end1 = drawWord(bitmap, 10, 4);
	// A narrow stem with a dot above it, then a period after the word.
	fill(bitmap, end1 + 6, 14, end1 + 10, 34);
	fill(bitmap, end1 + 6, 4, end1 + 10, 8);
	fill(bitmap, end1 + 14, 30, end1 + 18, 34);
	const int start2 = end1 + 60;
	const int end2 = drawWord(bitmap, start2, 5);
	const int start3 = end2 + 60;
	const int end3 = drawWord(bitmap, start3, 3);

	DATest::RunInAnalysis(300, [&] {
		PAVO4::CTextLineImage line;
		line.Image = RleTest::ImageOf(bitmap, 520);
		line.Rect = CRect(1000, 2000, 1520, 2044);
		ZObj::CArray<CRect> words;
		CutLineWords(line, words);
		ASSERT_EQ(3, words.Size());
		const CRect expected[] = {CRect(1010, 2004, 1000 + end1 + 18, 2034),
								  CRect(1000 + start2, 2010, 1000 + end2, 2034),
								  CRect(1000 + start3, 2010, 1000 + end3, 2034)};
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(expected[i], words[i]) << i;
		}

		PAVO4::CTextLineImage empty;
		CutLineWords(empty, words);
		EXPECT_EQ(0, words.Size()) << "a line without an image has no words";
	});
}

} // namespace

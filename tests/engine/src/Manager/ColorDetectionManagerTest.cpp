#include <Manager/ColorDetectionManager.h>

#include <gtest/gtest.h>

#include <vector>

using namespace PAVO4;

namespace {

// Grey 200 paper with three black letters at columns 10-14, 20-24 and 30-34 of rows 10-19; the mask marks
// exactly the letters.
struct TPage {
	std::vector<unsigned char> Pixels = std::vector<unsigned char>(48 * 30, 200);
	CZeltImage Record{48, 30, 48, 8, 300, nullptr};
	CRleImage Mask;

	TPage()
	{
		Record.Image = Pixels.data();
		std::vector<TRleRun> rows;
		for (int y = 0; y < 30; y++) {
			for (int left = 10; left <= 30 && y >= 10 && y < 20; left += 10) {
				rows.push_back(TRleRun{static_cast<int16_t>(left), static_cast<int16_t>(left + 5)});
				for (int x = left; x < left + 5; x++) {
					Pixels[static_cast<size_t>(y) * 48 + x] = 0;
				}
			}
			rows.push_back(RleTerminator());
		}
		Mask = CRleImage::FromRows(rows.data(), 30, 48);
	}
};

} // namespace

TEST(ColorDetectionManager, LayoutCharactersTakeTheirRegionsColours)
{
	TPage page;
	for (bool inverted : {false, true}) {
		CTextLayout layout;
		CTextBlock& block = layout.Blocks.Add(new CTextBlock);
		block.Attributes = inverted ? CTextBlock::InvertedAttribute : 0;
		CTextLine& line = block.Lines.Add(new CTextLine(ZObj::CRect(5, 5, 40, 25), 19));
		// Each character's rectangle grows by a pixel on every side, so it takes in paper around the letter.
		for (int left = 10; left <= 30; left += 10) {
			CTextChar letter;
			letter.Rect = ZObj::CRect(left, 10, left + 5, 20);
			line.Chars.Add(letter);
		}
		CColorDetectionManager(&page.Record, &page.Mask).DetectLayoutColors(&layout, CImageTransformationInfo());
		for (const CTextChar& letter : line.Chars) {
			EXPECT_EQ(inverted ? 0x373737 : 0xFFFFFF, letter.TextColor);
			EXPECT_EQ(inverted ? 0xFFFFFF : 0x373737, letter.BackgroundColor);
		}
	}
	// A layout without characters writes nothing and needs no finder.
	CTextLayout empty;
	CColorDetectionManager(&page.Record, &page.Mask).DetectLayoutColors(&empty, CImageTransformationInfo());
}

TEST(ColorDetectionManager, TextLineColoursOfInvertedAreasAreComplemented)
{
	TPage page;
	ZObj::CArray<CTextLineColors> lines;
	lines.SetSize(2);
	lines[0].Rect = ZObj::CRect(8, 8, 38, 22);
	// Paper only: no text colour.
	lines[1].Rect = ZObj::CRect(0, 24, 48, 30);
	CColorDetectionManager manager(&page.Record, &page.Mask);
	manager.DetectTextLineColors(false, lines);
	EXPECT_EQ(0xFFFFFF, lines[0].TextColor);
	EXPECT_EQ(0x373737, lines[0].BackgroundColor);
	EXPECT_EQ(-1, lines[1].TextColor);
	manager.DetectTextLineColors(true, lines);
	EXPECT_EQ(0x000000, lines[0].TextColor);
	EXPECT_EQ(0xC8C8C8, lines[0].BackgroundColor);
	EXPECT_EQ(0, lines[1].TextColor) << "no colour, complemented";
}

#include "DATestSupport.h"

#include <ZREmbed/DA/Core/DocumentAnalyzer.h>
#include <ZREmbed/DA/Core/EmbeddedDA.h>

#include <random>

using namespace DAEmbed_PAVO4;
using RleTest::TBitmap;
using ZObj::CRect;

namespace {

// Letters of a 5 x 7 cell, drawn with a scale factor: enough shapes (bowls, stems, ascenders) for the
// extraction to see words.
const char* const Glyphs[][7] = {
	{".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}, // e
	{".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}, // o
	{".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}, // n
	{".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."}, // t
	{"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}, // h
	{"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}, // i
	{"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}, // d
	{".....", ".....", ".####", "#....", ".###.", "....#", "####."}, // s
};

struct TPage {
	TBitmap Bitmap;
	int Width;
	std::vector<CRect> Lines;
};

// Draws lines of random words of `scale`-sized letters into the column [left, right) from `top` on.
void drawColumn(TPage& page, std::mt19937& random, int left, int right, int top, int lineCount, int scale)
{
	const int advance = 6 * scale;
	const int pitch = 13 * scale;
	for (int l = 0; l < lineCount; l++) {
		const int y = top + l * pitch;
		int x = left;
		CRect box(right, y + 7 * scale, left, y);
		for (;;) {
			const int letters = 2 + static_cast<int>(random() % 6);
			if (x + letters * advance > right) {
				break;
			}
			for (int k = 0; k < letters; k++, x += advance) {
				const auto& glyph = Glyphs[random() % (sizeof(Glyphs) / sizeof(Glyphs[0]))];
				for (int gy = 0; gy < 7; gy++) {
					for (int gx = 0; gx < 5; gx++) {
						if (glyph[gy][gx] != '#') {
							continue;
						}
						for (int py = 0; py < scale; py++) {
							for (int px = 0; px < scale; px++) {
								page.Bitmap[y + gy * scale + py][x + gx * scale + px] = true;
							}
						}
						box.UnionRect(
							box, CRect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale));
					}
				}
			}
			x += 2 * scale;
		}
		page.Lines.push_back(box);
	}
}

double iou(const CRect& a, const CRect& b)
{
	CRect common;
	if (!common.IntersectRect(a, b)) {
		return 0;
	}
	const double inter = static_cast<double>(common.Width()) * common.Height();
	const double sum = static_cast<double>(a.Width()) * a.Height() + static_cast<double>(b.Width()) * b.Height();
	return inter / (sum - inter);
}

// The lines of the analysis of the page, in page pixels.
std::vector<CRect> analyze(const TPage& page, int resolution)
{
	std::vector<CRect> found;
	EngineTest::ResetAllocator();
	EngineTest::CTestSession session;
	int owner = 0;
	const int result = RunInCallFrame(session, "DocumentAnalyzerTest", [&] {
		CreateSessionThreadContext(&owner);
		CEmbeddedDA analysis(RleTest::ImageOf(page.Bitmap, page.Width), resolution, false, false, false);
		CProgressCallback progress;
		CProgressStage stage;
		stage.InitRoot(progress);
		analysis.AnalyzeLayout(stage, false, nullptr);
		for (int b = 0; b < analysis.Result()->Blocks.Size(); b++) {
			const PAVO4::CTextBlock& block = analysis.Result()->Blocks[b];
			for (int l = 0; l < block.LineImages.Size(); l++) {
				found.push_back(block.LineImages[l].Rect);
			}
		}
		DestroySessionThreadContext(&owner);
	});
	const std::wstring error = session.LastError();
	EXPECT_EQ(0, result) << std::string(error.begin(), error.end());
	return found;
}

int matchedLines(const TPage& page, const std::vector<CRect>& found)
{
	int matched = 0;
	for (const CRect& known : page.Lines) {
		for (const CRect& line : found) {
			if (iou(known, line) >= 0.5) {
				matched++;
				break;
			}
		}
	}
	return matched;
}

} // namespace

TEST(DocumentAnalyzerTest, FindsTheTextLinesOfDrawnPages)
{
	struct TCase {
		const char* Name;
		int Resolution;
		int Columns;
		int Scale;
	};
	const TCase cases[] = {{"one column at 300 dpi", 300, 1, 4},
						   {"one column at 150 dpi", 150, 1, 2},
						   {"two columns at 300 dpi", 300, 2, 4}};
	std::mt19937 random(7);
	for (const TCase& c : cases) {
		const int width = c.Resolution * 4;
		TPage page{TBitmap(c.Resolution * 3, std::vector<bool>(width)), width, {}};
		const int margin = c.Resolution / 3;
		const int gutter = c.Resolution / 3;
		const int columnWidth = (width - 2 * margin - (c.Columns - 1) * gutter) / c.Columns;
		for (int k = 0; k < c.Columns; k++) {
			const int left = margin + k * (columnWidth + gutter);
			drawColumn(page, random, left, left + columnWidth, margin, 8, c.Scale);
		}
		const std::vector<CRect> found = analyze(page, c.Resolution);
		EXPECT_EQ(static_cast<int>(page.Lines.size()), matchedLines(page, found)) << c.Name;
		EXPECT_EQ(page.Lines.size(), found.size()) << c.Name << ": no line is cut twice or joined across columns";
	}
}

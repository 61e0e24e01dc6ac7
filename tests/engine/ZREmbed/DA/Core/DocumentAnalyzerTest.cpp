#include "DATestSupport.h"

#include <ZREmbed/DA/Core/DocumentAnalyzer.h>
#include <ZREmbed/DA/Core/EmbeddedDA.h>
#include <ZREmbed/DA/Core/LayoutTextImagesExtractor.h>

#include <algorithm>
#include <random>
#include <vector>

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

// Draws a hatched picture: diagonal strokes three pixels wide inside a frame.
void drawPicture(TPage& page, const CRect& r)
{
	for (int y = r.top; y < r.bottom; y++) {
		for (int x = r.left; x < r.right; x++) {
			const bool frame = x < r.left + 4 || x >= r.right - 4 || y < r.top + 4 || y >= r.bottom - 4;
			page.Bitmap[y][x] = frame || (x + y) % 9 < 3;
		}
	}
}

// The lines of the analysis of the page in page pixels, in the layout's order, and its picture blocks.
std::vector<CRect> analyze(const TPage& page, int resolution, std::vector<CRect>* pictures = nullptr)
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
			if ((block.Attributes & PictureBlockAttribute) != 0 && pictures != nullptr) {
				pictures->push_back(block.Region.IsEmpty() ? CRect() : block.Region[0]);
			}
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
		// A solid rule across the page under the text.
		bool Rule;
	};
	const TCase cases[] = {{"one column at 300 dpi", 300, 1, 4, false},
						   {"one column at 150 dpi", 150, 1, 2, false},
						   {"two columns at 300 dpi", 300, 2, 4, false},
						   {"one column over a rule", 200, 1, 3, true}};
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
		if (c.Rule) {
			const int y = page.Lines.back().bottom + c.Resolution / 4;
			for (int x = margin; x < width - margin; x++) {
				page.Bitmap[y][x] = page.Bitmap[y + 1][x] = page.Bitmap[y + 2][x] = true;
			}
		}
		const std::vector<CRect> found = analyze(page, c.Resolution);
		EXPECT_EQ(static_cast<int>(page.Lines.size()), matchedLines(page, found)) << c.Name;
		EXPECT_EQ(page.Lines.size(), found.size()) << c.Name << ": no line is cut twice or joined across columns";
		// Reading order: column by column, each from top to bottom.
		for (size_t k = 1; k < found.size(); k++) {
			const bool sameColumn = found[k].left < found[k - 1].right && found[k - 1].left < found[k].right;
			EXPECT_TRUE(sameColumn ? found[k].top > found[k - 1].top : found[k].left >= found[k - 1].right)
				<< c.Name << ": line " << k << " out of reading order";
		}
	}
}

TEST(DocumentAnalyzerTest, PictureBecomesAPictureBlockBesideTheText)
{
	std::mt19937 random(11);
	const int width = 1200;
	TPage page{TBitmap(1200, std::vector<bool>(width)), width, {}};
	drawColumn(page, random, 100, 1100, 100, 4, 4);
	const CRect picture(100, 400, 500, 800);
	drawPicture(page, picture);
	drawColumn(page, random, 100, 1100, 900, 4, 4);
	std::vector<CRect> pictures;
	const std::vector<CRect> found = analyze(page, 300, &pictures);
	EXPECT_EQ(static_cast<int>(page.Lines.size()), matchedLines(page, found));
	ASSERT_EQ(1u, pictures.size());
	CRect common;
	EXPECT_TRUE(common.IntersectRect(pictures[0], picture)) << "the picture block lies on the picture";
	for (const CRect& line : found) {
		EXPECT_FALSE(common.IntersectRect(line, picture)) << "no text line is cut from the picture";
	}
}

TEST(DocumentAnalyzerTest, TextBlocksInRuledCellsTakeTheCell)
{
	DATest::RunInAnalysis(300, [&] {
		// A table of two rows and two columns (rules 4 px thick), a cell holding two blocks, and a paragraph
		// below the table.
		CImageObject rules;
		for (int y : {100, 200, 300}) {
			rules.AddChildLast(new CImageObject(CRect(100, y, 1304, y + 4), IOF_HorzSeparator | IOF_SolidLine));
		}
		for (int x : {100, 700, 1300}) {
			rules.AddChildLast(new CImageObject(CRect(x, 100, x + 4, 304), IOF_VertSeparator | IOF_SolidLine));
		}
		CDocumentObject root(DOK_Container);
		auto addBlock = [&](const CRect& rect) {
			CDocumentObject* block = new CDocumentObject(DOK_Paragraph);
			block->SetRect(rect);
			block->LineHeight = rect.Height();
			block->Region.AddRect(rect);
			root.AddChildLast(block);
			return block;
		};
		CDocumentObject* cell = addBlock(CRect(120, 130, 400, 170));
		CDocumentObject* twinA = addBlock(CRect(720, 130, 900, 170));
		CDocumentObject* twinB = addBlock(CRect(1000, 130, 1200, 170));
		CDocumentObject* lowerCell = addBlock(CRect(120, 230, 600, 270));
		CDocumentObject* below = addBlock(CRect(100, 340, 1300, 380));
		CDocumentObject* picture = addBlock(CRect(720, 230, 900, 270));
		picture->Kind = DOK_Picture;

		CDocumentAnalyzer::FitBlocksToRuledCells(&root, rules);
		EXPECT_EQ(CRect(104, 104, 700, 200), cell->Rect());
		ASSERT_EQ(1, cell->Region.Size());
		EXPECT_EQ(CRect(104, 104, 700, 200), cell->Region[0]);
		EXPECT_EQ(CRect(104, 204, 700, 300), lowerCell->Rect());
		// Two blocks share a cell, a paragraph has no rule below it, a picture is no text.
		EXPECT_EQ(CRect(720, 130, 900, 170), twinA->Rect());
		EXPECT_EQ(CRect(1000, 130, 1200, 170), twinB->Rect());
		EXPECT_EQ(CRect(100, 340, 1300, 380), below->Rect());
		EXPECT_EQ(CRect(720, 230, 900, 270), picture->Rect());
	});
}

TEST(DocumentAnalyzerTest, BlocksOfOneRowAreReadFromLeftToRight)
{
	struct TCase {
		const char* Name;
		std::vector<CRect> Blocks; // in the order the builder left them
		std::vector<int> Expected; // indices into Blocks, in reading order
	};
	const std::vector<TCase> cases = {
		{"table cells whose lines start at different heights",
		 {CRect(466, 308, 776, 356), CRect(779, 309, 1089, 356), CRect(153, 308, 463, 355), CRect(466, 359, 776, 407),
		  CRect(153, 359, 463, 406)},
		 {2, 0, 1, 4, 3}},
		{"a heading above the cells stays first",
		 {CRect(100, 100, 1100, 150), CRect(600, 200, 1000, 250), CRect(100, 201, 500, 250)},
		 {0, 2, 1}},
		{"a column that starts beside a taller one",
		 {CRect(600, 100, 1000, 500), CRect(100, 100, 500, 900), CRect(600, 500, 1000, 900)},
		 {1, 0, 2}},
		{"blocks stacked in one column keep their order",
		 {CRect(100, 100, 500, 200), CRect(100, 210, 500, 300), CRect(100, 310, 500, 400)},
		 {0, 1, 2}},
		{"blocks that overlap horizontally keep their order",
		 {CRect(500, 100, 900, 200), CRect(100, 120, 600, 180)},
		 {0, 1}},
		{"a block barely touching the row keeps its place",
		 {CRect(600, 100, 1000, 200), CRect(100, 180, 500, 280)},
		 {0, 1}},
	};
	for (const TCase& c : cases) {
		DATest::RunInAnalysis(300, [&] {
			CDocumentObject root(DOK_Container);
			std::vector<const CImageObject*> blocks;
			for (const CRect& rect : c.Blocks) {
				CDocumentObject* block = new CDocumentObject(DOK_Paragraph);
				block->SetRect(rect);
				root.AddChildLast(block);
				blocks.push_back(block);
			}
			CDocumentAnalyzer::OrderRowsLeftToRight(&root);
			std::vector<int> order;
			for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
				order.push_back(static_cast<int>(std::find(blocks.begin(), blocks.end(), child) - blocks.begin()));
			}
			EXPECT_EQ(c.Expected, order) << c.Name;
		});
	}
}

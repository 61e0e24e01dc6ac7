#include "DATestSupport.h"

#include <ZREmbed/DA/Core/CjkDocumentAnalyzer.h>
#include <ZREmbed/DA/Layout/ObjectExtractor.h>

#include <memory>

using namespace DAEmbed_PAVO4;
using RleTest::TBitmap;
using ZObj::CRect;

namespace {

// Runs `work` with a CJK root frame of the given resolution and a component pool.
template <class TWork> void runInCjkAnalysis(int resolution, TWork&& work)
{
	EngineTest::ResetAllocator();
	EngineTest::CTestSession session;
	int owner = 0;
	const int result = RunInCallFrame(session, "CjkDocumentAnalyzerTest", [&] {
		CreateSessionThreadContext(&owner);
		struct CContextGuard {
			const void* owner;
			~CContextGuard() { DestroySessionThreadContext(owner); }
		} guard{&owner};
		CDAParameters frame(resolution, true, false, false);
		CComponentPoolScope pool;
		work();
	});
	const std::wstring error = session.LastError();
	ASSERT_EQ(0, result) << std::string(error.begin(), error.end());
}

CRXYCBlock* addBlock(CRXYCBlock* parent, const CRect& rect)
{
	CRXYCBlock* block = new CRXYCBlock(rect);
	parent->AddChildLast(block);
	return block;
}

std::vector<CRect> rectsOf(const ZObj::CArray<CRXYCBlock*>& blocks)
{
	std::vector<CRect> rects;
	for (int i = 0; i < blocks.Size(); i++) {
		rects.push_back(blocks[i]->Rect());
	}
	return rects;
}

// A square glyph with a cross inside, `size` pixels, strokes `stroke` thick.
void drawGlyph(TBitmap& page, int left, int top, int size, int stroke)
{
	for (int y = top; y < top + size; y++) {
		for (int x = left; x < left + size; x++) {
			const int dx = x - left;
			const int dy = y - top;
			const int mid = size / 2 - stroke / 2;
			const bool edge = dx < stroke || dy < stroke || dx >= size - stroke || dy >= size - stroke;
			const bool cross = (dx >= mid && dx < mid + stroke) || (dy >= mid && dy < mid + stroke);
			page[y][x] = edge || cross;
		}
	}
}

TEST(CjkDocumentAnalyzerTest, LeavesAreJudgedBySizeBeforeTheirText)
{
	// With the parent's text height c = 20: a leaf is undecided when its smaller side is under c/2 or its
	// larger under 4c, horizontal when lower than 3c; otherwise its (here empty) text decides, which leaves
	// it undecided and so horizontal when its smaller side exceeds 5c.
	struct TCase {
		CRect Limits;
		bool Vertical;
		const char* Name;
	};
	const TCase cases[] = {
		{CRect(0, 0, 200, 9), false, "thinner than c/2"},
		{CRect(0, 0, 79, 79), false, "shorter than 4c both ways"},
		{CRect(0, 0, 200, 59), false, "lower than 3c"},
		{CRect(0, 0, 101, 300), false, "undecided text, wide"},
		{CRect(0, 0, 100, 300), false, "undecided text, narrow"},
	};
	runInCjkAnalysis(150, [&] {
		CHugeRLEPageImages images;
		CImageSourceObjects source(&images);
		for (const TCase& c : cases) {
			CCjkDocumentAnalyzer analyzer(&source, &source.Letters, ZObj::CArray<CRect>());
			std::unique_ptr<CRXYCBlock> root(new CRXYCBlock(CRect(0, 0, 1000, 1000)));
			root->TextHeight = 20;
			addBlock(root.get(), c.Limits);
			addBlock(root.get(), CRect(0, 400, 200, 430));
			analyzer.ClassifyBlocks(root.get());
			EXPECT_FALSE(root->HasChildren()) << c.Name << ": an agreeing tree collapses into its root";
			EXPECT_EQ(std::vector<CRect>{root->Rect()}, rectsOf(analyzer.HorzBlocks())) << c.Name;
			EXPECT_EQ(0, analyzer.VertBlocks().Size()) << c.Name;
		}
	});
}

TEST(CjkDocumentAnalyzerTest, RefusesNonCjkFrames)
{
	DATest::RunInAnalysis(150, [] {
		CHugeRLEPageImages images;
		CImageSourceObjects source(&images);
		EXPECT_TRUE(ModelTest::RaisesInternalError(
			[&] { CCjkDocumentAnalyzer analyzer(&source, &source.Letters, ZObj::CArray<CRect>()); }));
	});
}

// A page at 300 dpi with a paragraph of horizontal lines of square glyphs at the top and, below a wide gap,
// columns of the same glyphs set vertically (wide column gaps, glyphs close above each other).
TEST(CjkDocumentAnalyzerTest, VerticalColumnsAreLaidOutOnTheTransposedPage)
{
	const int glyph = 40;
	TBitmap page(1400, std::vector<bool>(1100));
	const CRect horizontal(100, 100, 100 + 15 * 48 + glyph, 100 + 4 * 80 + glyph);
	for (int line = 0; line < 5; line++) {
		for (int k = 0; k < 16; k++) {
			drawGlyph(page, horizontal.left + k * 48, horizontal.top + line * 80, glyph, 4);
		}
	}
	const CRect vertical(100, 700, 100 + 5 * 110 + glyph, 700 + 13 * 46 + glyph);
	for (int column = 0; column < 6; column++) {
		for (int k = 0; k < 14; k++) {
			drawGlyph(page, vertical.left + column * 110, vertical.top + k * 46, glyph, 4);
		}
	}
	runInCjkAnalysis(300, [&] {
		CHugeRLEPageImages images;
		CreatePageRLEImage(images, RleTest::ImageOf(page, 1100), 300, PIM_ChooseFactor);
		images.BuildReducedImages();
		ASSERT_EQ(2, images.Factor);
		CObjectExtractor extractor(&images, false, true, true);
		extractor.Extract();
		ZObj::CArray<CRect> work;
		work.Add(CRect(0, 0, 1100, 1400));

		CCjkDocumentAnalyzer analyzer(&extractor, &extractor.Letters, work);
		analyzer.Prepare();
		ASSERT_NE(nullptr, analyzer.BlockTree());
		analyzer.ClassifyBlocks(analyzer.BlockTree());
		// Reduced coordinates: the horizontal paragraph lies above y = 300, the columns below.
		ASSERT_EQ(1, analyzer.VertBlocks().Size());
		const CRect v = analyzer.VertBlocks()[0]->Rect();
		EXPECT_GE(v.top, 300);
		EXPECT_LE(v.left, vertical.left / 2 + 2);
		EXPECT_GE(v.right, vertical.right / 2 - 2);
		ASSERT_GE(analyzer.HorzBlocks().Size(), 1);
		for (int i = 0; i < analyzer.HorzBlocks().Size(); i++) {
			EXPECT_LT(analyzer.HorzBlocks()[i]->Rect().top, 300);
		}

		CCjkDocumentAnalyzer whole(&extractor, &extractor.Letters, work);
		std::unique_ptr<PAVO4::CTextLayout> layout(whole.Analyze());
		ASSERT_NE(nullptr, layout);
		EXPECT_NE(nullptr, whole.TransposedSource()) << "vertical blocks are analysed on a transposed holder";
		// Blocks of vertical text carry bit 0x1, come after the horizontal ones and lie, in page pixels, where
		// the columns are; their lines are the columns.
		int verticalBlocks = 0;
		for (int i = 0; i < layout->Blocks.Size(); i++) {
			const PAVO4::CTextBlock& block = layout->Blocks[i];
			const CRect r = block.Region.GetBoundingRect();
			if ((block.Attributes & PAVO4::CTextBlock::TransposedAttribute) != 0) {
				verticalBlocks++;
				EXPECT_GE(r.top, 600);
				for (int k = 0; k < block.LineImages.Size(); k++) {
					const CRect line = block.LineImages[k].Rect;
					EXPECT_GT(line.Height(), 3 * line.Width()) << "a column of glyphs";
				}
			} else {
				EXPECT_EQ(0, verticalBlocks) << "horizontal blocks come first";
				EXPECT_LT(r.bottom, 650);
			}
		}
	});
}

TEST(CjkDocumentAnalyzerTest, HorizontalPageMakesNoTransposedHolder)
{
	TBitmap page(400, std::vector<bool>(900));
	for (int line = 0; line < 3; line++) {
		for (int k = 0; k < 16; k++) {
			drawGlyph(page, 60 + k * 48, 60 + line * 80, 40, 4);
		}
	}
	runInCjkAnalysis(300, [&] {
		CHugeRLEPageImages images;
		CreatePageRLEImage(images, RleTest::ImageOf(page, 900), 300, PIM_ChooseFactor);
		images.BuildReducedImages();
		CObjectExtractor extractor(&images, false, true, true);
		extractor.Extract();
		ZObj::CArray<CRect> work;
		work.Add(CRect(0, 0, 900, 400));
		CCjkDocumentAnalyzer analyzer(&extractor, &extractor.Letters, work);
		std::unique_ptr<PAVO4::CTextLayout> layout(analyzer.Analyze());
		ASSERT_NE(nullptr, layout);
		EXPECT_EQ(nullptr, analyzer.TransposedSource());
		for (int i = 0; i < layout->Blocks.Size(); i++) {
			EXPECT_EQ(0u, layout->Blocks[i].Attributes & PAVO4::CTextBlock::TransposedAttribute);
		}

		CImageSourceObjects empty(&images);
		CCjkDocumentAnalyzer blank(&empty, &empty.Letters, ZObj::CArray<CRect>());
		std::unique_ptr<PAVO4::CTextLayout> none(blank.Analyze());
		EXPECT_EQ(0, none->Blocks.Size()) << "without given blocks nothing enters the tree";
	});
}

} // namespace

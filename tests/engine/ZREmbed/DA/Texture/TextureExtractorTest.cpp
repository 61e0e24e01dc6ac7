#include "TextureTestSupport.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Texture/TextureExtractor.h>

using namespace DAEmbed_PAVO4;
using namespace TextureTest;

namespace {

class TextureExtractorTest : public CAreaPoolTest {
protected:
	static CHugeRLEImage PageOf(const TBitmap& bitmap)
	{
		CHugeRLEImage page;
		CHugeRLEImage::FromRleImage(page, RleTest::ImageOf(bitmap, static_cast<int>(bitmap[0].size())));
		return page;
	}
	static TBitmap BitmapOf(const CHugeRLEImage& page)
	{
		PAVO4::CRleImage image;
		CHugeRLEImage::ToRleImage(image, page);
		return RleTest::BitmapOf(image);
	}
	static void Fill(TBitmap& bitmap, const ZObj::CRect& rect)
	{
		for (int y = rect.top; y < rect.bottom; y++) {
			for (int x = rect.left; x < rect.right; x++) {
				bitmap[y][x] = true;
			}
		}
	}
	// One-pixel dots every `pitch` pixels inside the rectangle: a halftone screen.
	static void Dots(TBitmap& bitmap, const ZObj::CRect& rect, int pitch)
	{
		for (int y = rect.top; y < rect.bottom; y += pitch) {
			for (int x = rect.left + (y / pitch) % 2; x < rect.right; x += pitch) {
				bitmap[y][x] = true;
			}
		}
	}
};

TEST_F(TextureExtractorTest, HalftoneIsFoundAndTextIsNot)
{
	// A 600 x 400 page at 300 dpi: a screen of dots on the left, text-like boxes on the right.
	TBitmap bitmap(400, std::vector<bool>(600));
	Dots(bitmap, ZObj::CRect(40, 40, 280, 320), 3);
	for (int line = 0; line < 8; line++) {
		for (int word = 0; word < 8; word++) {
			Fill(bitmap, ZObj::CRect(330 + 30 * word, 40 + 40 * line, 352 + 30 * word, 64 + 40 * line));
		}
	}
	Run([&] {
		const CDAParameters parameters(300, false, false, false);
		const CComponentPoolScope components; // the analysis provides both to the texture step
		const CHugeRLEImage page = PageOf(bitmap);
		CTextureExtractor extractor(page, 300);
		CTextureAreaArray areas;
		extractor.FindTextureAreas(areas);
		// The screen's cells may come out as one area or as several (corner cells of another kind stay
		// when they are large enough); none reaches the text.
		ASSERT_GE(areas.Size(), 1);
		ZObj::CRect covered;
		for (const CTextureArea& area : areas) {
			EXPECT_TRUE(ZObj::CRect(20, 20, 300, 340).Contains(area.Rect));
			covered.UnionRect(covered, area.Rect);
		}
		EXPECT_GT(covered.Width() * covered.Height(), 200 * 240) << "most of the screen";

		// Cleaning removes the dots inside and leaves everything else run for run.
		const TBitmap cleaned = BitmapOf(extractor.CleanTextureAreas(areas));
		int dotsLeft = 0;
		for (int y = 0; y < 400; y++) {
			for (int x = 0; x < 600; x++) {
				bool inside = false;
				for (const CTextureArea& area : areas) {
					inside = inside ||
							 (y >= area.Rect.top && y < area.Rect.bottom && x >= area.Rect.left && x < area.Rect.right);
				}
				if (inside) {
					dotsLeft += cleaned[y][x] ? 1 : 0;
				} else {
					ASSERT_EQ(bitmap[y][x], cleaned[y][x]) << x << "," << y;
				}
			}
		}
		EXPECT_EQ(0, dotsLeft);
	});
}

TEST_F(TextureExtractorTest, CleanPagesGiveNoAreas)
{
	TBitmap bitmap(300, std::vector<bool>(300));
	for (int line = 0; line < 6; line++) {
		Fill(bitmap, ZObj::CRect(20, 20 + 40 * line, 280, 44 + 40 * line));
	}
	Run([&] {
		const CDAParameters parameters(300, false, false, false);
		const CComponentPoolScope components; // the analysis provides both to the texture step
		const CHugeRLEImage page = PageOf(bitmap);
		CTextureExtractor extractor(page, 300);
		CTextureAreaArray areas;
		extractor.FindTextureAreas(areas);
		EXPECT_EQ(0, areas.Size());
		EXPECT_EQ(page.Body(), extractor.CleanTextureAreas(areas).Body()) << "nothing to clean: the same image";
	});
}

TEST_F(TextureExtractorTest, CleaningKeepsLargeShapesInsideAreas)
{
	// A kind-1 area over dots and a solid block: the dots go, the block stays exactly.
	TBitmap bitmap(200, std::vector<bool>(200));
	Dots(bitmap, ZObj::CRect(20, 20, 180, 180), 4);
	Fill(bitmap, ZObj::CRect(60, 60, 120, 90));
	TBitmap expected(200, std::vector<bool>(200));
	Fill(expected, ZObj::CRect(60, 60, 120, 90));
	for (const int kind : {0, 1}) {
		Run([&] {
			const CHugeRLEImage page = PageOf(bitmap);
			CTextureExtractor extractor(page, 300);
			CTextureAreaArray areas;
			areas.Add(CTextureArea{ZObj::CRect(10, 10, 190, 190), kind, 4, 3});
			EXPECT_EQ(expected, BitmapOf(extractor.CleanTextureAreas(areas))) << kind;
		});
	}
}

} // namespace

namespace {

class TypicalSizeTest : public CAreaPoolTest {};

TEST_F(TypicalSizeTest, SmallWhenTheMainPeakEndsBelowThePropertyLimit)
{
	// 120 squares of one side on a 300 dpi page (PropertyLimit 20): the size histogram's main peak ends
	// one past that side.
	for (const auto& sideAndSmall : {std::make_pair(18, true), std::make_pair(19, false)}) {
		// Plain copies: a lambda below reads them, and lambdas may not capture structured bindings.
		const int side = sideAndSmall.first;
		const bool small = sideAndSmall.second;
		TBitmap bitmap(10 * 22, std::vector<bool>(12 * 22));
		for (int row = 0; row < 10; row++) {
			for (int column = 0; column < 12; column++) {
				for (int y = 22 * row; y < 22 * row + side; y++) {
					for (int x = 22 * column; x < 22 * column + side; x++) {
						bitmap[y][x] = true;
					}
				}
			}
		}
		Run([&] {
			CHugeRLEImage page;
			CHugeRLEImage::FromRleImage(page, RleTest::ImageOf(bitmap, 12 * 22));
			const CTextureExtractor extractor(page, 300);
			EXPECT_EQ(small, extractor.HasSmallTypicalSize(ZObj::CRect(0, 0, 12 * 22, 10 * 22), page)) << side;
		});
	}
}

} // namespace

namespace {

TEST(FillWordBoxesTest, WideTextWordsOfDarkFieldsAreFilled)
{
	TBitmap bitmap(50, std::vector<bool>(100));
	bitmap[15][5] = bitmap[15][30] = true;
	CHugeRLEImage page;
	CHugeRLEImage::FromRleImage(page, RleTest::ImageOf(bitmap, 100));
	CImageObject words;
	words.AddChild(new CImageObject(ZObj::CRect(10, 30, 90, 40), 0x1000));
	words.AddChild(new CImageObject(ZObj::CRect(10, 10, 50, 20), 0x200));
	words.AddChild(new CImageObject(ZObj::CRect(60, 10, 80, 20), 0x200));		   // not four times as wide
	words.AddChild(new CImageObject(ZObj::CRect(10, 42, 90, 45), 0x200 | 0x8000)); // stands alone
	words.AddChild(new CImageObject(ZObj::CRect(10, 46, 90, 48), 0x4));			   // not text
	CHugeRLEImage filled;
	FillWordBoxes(page, words, filled);
	TBitmap expected = bitmap;
	for (const ZObj::CRect& box : {ZObj::CRect(10, 30, 90, 40), ZObj::CRect(10, 10, 50, 20)}) {
		for (int y = box.top; y < box.bottom; y++) {
			for (int x = box.left; x < box.right; x++) {
				expected[y][x] = true;
			}
		}
	}
	PAVO4::CRleImage image;
	CHugeRLEImage::ToRleImage(image, filled);
	EXPECT_EQ(expected, RleTest::BitmapOf(image));
	CImageObject none;
	CHugeRLEImage same;
	FillWordBoxes(page, none, same);
	EXPECT_EQ(page.Body(), same.Body()) << "no word: the page itself";
}

} // namespace

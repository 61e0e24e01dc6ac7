#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/ObjectExtractor.h>

#include <gtest/gtest.h>

#include <functional>

using namespace DAEmbed_PAVO4;
using LayoutTest::Add;

TEST(ObjectExtractor, RawComponentsSplitIntoSpecksAndLetters)
{
	DATest::RunInAnalysis(300, [] {
		CObjectExtractor extractor(nullptr, false, false, false);
		Add(&extractor.RawComponents, CRect(10, 10, 11, 11), 0);
		Add(&extractor.RawComponents, CRect(20, 10, 21, 12), 0);
		extractor.DistributeRawComponents();
		EXPECT_EQ(LayoutTest::ChildRects(extractor.Specks), (std::vector<CRect>{CRect(10, 10, 11, 11)}));
		EXPECT_EQ(LayoutTest::ChildRects(extractor.Letters), (std::vector<CRect>{CRect(20, 10, 21, 12)}));
		// Clones went out; the raw components stay for the analysers.
		EXPECT_EQ(LayoutTest::ChildCount(extractor.RawComponents), 2);
	});
}

TEST(ObjectExtractor, SeparatorsTakeTheBitOfTheirShape)
{
	DATest::RunInAnalysis(300, [] {
		CObjectExtractor extractor(nullptr, false, false, false);
		CImageObject* square = Add(&extractor.Separators, CRect(0, 0, 10, 10), 0);
		CImageObject* tall = Add(&extractor.Separators, CRect(20, 0, 29, 10), 0);
		Add(&extractor.Letters, CRect(50, 0, 60, 10), IOF_VertWhiteSeparator);
		Add(&extractor.Letters, CRect(70, 0, 80, 10), IOF_Word);
		extractor.OrientSeparators();
		extractor.CollectSeparators();
		EXPECT_EQ(square->KindFlags, static_cast<uint32_t>(IOF_HorzSeparator));
		EXPECT_EQ(tall->KindFlags, static_cast<uint32_t>(IOF_VertSeparator));
		EXPECT_EQ(LayoutTest::ChildCount(extractor.Separators), 3);
		EXPECT_EQ(LayoutTest::ChildCount(extractor.Letters), 1);
	});
}

TEST(ObjectExtractor, SeparatorsSwallowTheLettersAlongThem)
{
	DATest::RunInAnalysis(300, [] {
		// d = 300 / 110 = 2.
		CObjectExtractor extractor(nullptr, false, false, false);
		CImageObject* solid = Add(&extractor.Separators, CRect(100, 100, 500, 104), IOF_HorzSeparator | IOF_SolidLine);
		CImageObject* dotted =
			Add(&extractor.Separators, CRect(100, 300, 500, 304), IOF_HorzSeparator | IOF_SeparatorMark);
		Add(&extractor.Letters, CRect(200, 98, 210, 106), IOF_Word);
		Add(&extractor.Letters, CRect(300, 97, 310, 106), IOF_Word);
		Add(&extractor.Letters, CRect(200, 300, 210, 306), IOF_LetterClass80);
		extractor.Letters.SortChildrenByPosition();
		extractor.SwallowLetters(&extractor.Letters, true);

		EXPECT_EQ(LayoutTest::ChildCount(extractor.Letters), 1);
		// The letter 2 pixels off the solid line is taken with the line's flags less IOF_SolidLine, beside a
		// clone of the line that keeps its own geometry as a part; the letter 3 pixels off stays a letter.
		ASSERT_EQ(LayoutTest::ChildCount(*solid), 2);
		EXPECT_EQ(solid->GetFirstChild()->Rect(), CRect(200, 98, 210, 106));
		EXPECT_EQ(solid->GetFirstChild()->KindFlags, static_cast<uint32_t>(IOF_HorzSeparator));
		EXPECT_EQ(solid->GetLastChild()->Rect(), CRect(100, 100, 500, 104));
		EXPECT_EQ(solid->Rect(), CRect(100, 98, 500, 106));
		// The dotted rule absorbs the letter and leaves a copy of it with the swallowed letters.
		EXPECT_EQ(dotted->Rect(), CRect(100, 300, 500, 306));
		EXPECT_EQ(LayoutTest::ChildCount(extractor.SeparatorLetters), 1);
	});
}

TEST(ObjectExtractor, ShortSeparatorLimitFollowsTheWords)
{
	DATest::RunInAnalysis(300, [] {
		CObjectExtractor extractor(nullptr, false, false, false);
		EXPECT_EQ(extractor.ShortSeparatorLimit(), 0);
		Add(&extractor.Letters, CRect(0, 0, 100, 30), IOF_Word);
		Add(&extractor.Letters, CRect(0, 50, 300, 81), IOF_Word);
		// Mean height (61 + 1) / 2 = 31: limit 62; the mean word height weighs by width: (3000 + 9300) / 400.
		EXPECT_EQ(extractor.ShortSeparatorLimit(), 62);
		EXPECT_EQ(extractor.MeanWordHeight(), 30);
	});
}

TEST(SourceObjects, TransposingTwiceGivesBackTheRectanglesInTheirPlaces)
{
	DATest::RunInAnalysis(300, [] {
		CImageSourceObjects first(nullptr);
		CImageObject* word = Add(&first.Letters, CRect(10, 20, 30, 40), IOF_Word);
		Add(word, CRect(10, 20, 15, 40), 0);
		Add(&first.InvertedLetters, CRect(1, 2, 3, 4), IOF_Inverted);
		CImageSourceObjects second(nullptr);
		first.CopyTransposedTo(second);
		EXPECT_EQ(LayoutTest::ChildRects(second.VerticalLetters), (std::vector<CRect>{CRect(20, 10, 40, 30)}));
		EXPECT_EQ(second.VerticalLetters.GetFirstChild()->GetFirstChild()->Rect(), CRect(20, 10, 40, 15));
		EXPECT_EQ(LayoutTest::ChildCount(second.Letters), 0);
		CImageSourceObjects third(nullptr);
		second.CopyTransposedTo(third);
		EXPECT_EQ(LayoutTest::ChildRects(third.Letters), (std::vector<CRect>{CRect(10, 20, 30, 40)}));
		EXPECT_EQ(LayoutTest::ChildRects(third.InvertedLetters), (std::vector<CRect>{CRect(1, 2, 3, 4)}));
		EXPECT_EQ(LayoutTest::ChildCount(first.Letters), 1);
	});
}

namespace {

// A page of 200 dpi (worked on unreduced): `draw` paints into the bitmap.
template <class TDraw> void extractPage(int width, int height, TDraw draw, std::function<void(CObjectExtractor&)> check)
{
	DATest::RunInAnalysis(200, [&] {
		RleTest::TBitmap page(height, std::vector<bool>(width));
		draw(page);
		CHugeRLEPageImages record;
		CreatePageRLEImage(record, RleTest::ImageOf(page, width), 200, PIM_ChooseFactor);
		CObjectExtractor extractor(&record, false, false, false);
		extractor.DoRemoveTextures = true;
		extractor.DoReadInvertedText = true;
		extractor.Extract();
		check(extractor);
	});
}

void fill(RleTest::TBitmap& page, const CRect& r)
{
	for (int y = r.top; y < r.bottom; y++) {
		for (int x = r.left; x < r.right; x++) {
			page[y][x] = true;
		}
	}
}

} // namespace

TEST(ObjectExtractor, BlankPageLeavesEveryContainerEmpty)
{
	extractPage(
		400, 300, [](RleTest::TBitmap&) {},
		[](CObjectExtractor& extractor) {
			// Only the inverted-text reader finds something: the white page itself, one component of the
			// complemented image, without any dark area around it.
			for (int i = 0; i < CImageSourceObjects::ContainerCount; i++) {
				CImageObject& container = extractor.Container(i);
				EXPECT_EQ(container.HasChildren(), &container == &extractor.InvertedComponents) << i;
			}
			EXPECT_EQ(extractor.ContentRect, CRect(0, 0, 400, 300));
		});
}

TEST(ObjectExtractor, RuleBecomesASeparatorAndLettersStayLetters)
{
	extractPage(
		800, 400,
		[](RleTest::TBitmap& page) {
			fill(page, CRect(50, 300, 750, 304));
			// Two rows of block letters 10 x 16 with 4-pixel gaps.
			for (int row = 0; row < 2; row++) {
				for (int i = 0; i < 20; i++) {
					const int left = 60 + 14 * i + (i / 5) * 10;
					fill(page, CRect(left, 100 + 40 * row, left + 3, 116 + 40 * row));
					fill(page, CRect(left + 7, 100 + 40 * row, left + 10, 116 + 40 * row));
					fill(page, CRect(left, 106 + 40 * row, left + 10, 109 + 40 * row));
				}
			}
		},
		[](CObjectExtractor& extractor) {
			// The solid rule is taken out of the working image before the components are labelled.
			EXPECT_EQ(LayoutTest::ChildCount(extractor.RawComponents), 40);
			bool ruleFound = false;
			for (const CImageObject* s = extractor.Separators.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
				ruleFound = ruleFound || ((s->KindFlags & IOF_HorzSeparator) != 0 && s->left <= 50 && s->right >= 750);
			}
			EXPECT_TRUE(ruleFound);
			EXPECT_TRUE(extractor.Letters.HasChildren());
			for (const CImageObject* o = extractor.Letters.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
				EXPECT_LT(o->bottom, 300) << "the rule went to the separators";
			}
		});
}

TEST(ObjectExtractor, LetterShapeCheckDropsLettersWithTooManyRuns)
{
	DATest::RunInAnalysis(300, [] {
		CHugeRLEPageImages images;
		images.ReducedImage = DATest::PageImageOf(RleTest::TBitmap(100, std::vector<bool>(300)), 300);
		CObjectExtractor extractor(&images, false, false, false);
		// A 20 x 20 letter keeps its bits while h - k <= 100, v - k <= 80 and h + v - 2k <= 120.
		struct TCase {
			uint32_t Flags;
			int32_t H;
			int32_t V;
			int32_t K;
			uint32_t Expected;
		};
		const uint32_t letter = IOF_LetterClass80;
		const TCase cases[] = {
			{letter, 100, 20, 0, letter},
			{letter | IOF_Inverted, 101, 0, 0, IOF_Inverted},
			{letter, 100, 21, 0, 0},
			{letter, 0, 81, 0, 0},
			{letter, 0, 81, 1, letter},
			{letter | IOF_LetterClass100 | IOF_SmallText, 60, 61, 0, 0},
			{letter | IOF_Word, 500, 500, 0, letter | IOF_Word},
			{IOF_LetterClass100, 500, 500, 0, IOF_LetterClass100},
		};
		std::vector<CImageObject*> objects;
		int x = 0;
		for (const TCase& c : cases) {
			CImageObject* o = Add(&extractor.Letters, CRect(x, 10, x + 20, 30), c.Flags);
			o->RunCount = c.H;
			o->TopEdgePixelCount = c.V;
			o->HoleCount = c.K;
			objects.push_back(o);
			x += 30;
		}
		extractor.CheckLetterShapes();
		for (size_t i = 0; i < objects.size(); i++) {
			EXPECT_EQ(cases[i].Expected, objects[i]->KindFlags) << "case " << i;
		}
	});
}

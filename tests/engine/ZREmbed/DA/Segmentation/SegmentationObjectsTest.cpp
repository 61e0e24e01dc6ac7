#include <ZREmbed/DA/Segmentation/BlackSeparators.h>
#include <ZREmbed/DA/Segmentation/UnderlineProcessor.h>

#include "SegmentationTestSupport.h"

#include <vector>

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::CRect;

namespace {

const int Dpi = 300;

} // namespace

TEST(SegmentationObjectsTest, UnderlinesUnderMostlyCoveredRules)
{
	RunInAnalysis(Dpi, [] {
		const struct {
			const char* name;
			int wordsRight; // words cover [100, wordsRight) in 100-pixel pieces
			int ruleTop;
			bool withVerticalRule;
			bool removed;
		} cases[] = {
			{"covered", 600, 139, false, true},
			{"exactly four fifths", 500, 139, false, false}, // 400 of 500: the test is strict
			{"words start below", 600, 90, false, false},
			{"touches a vertical rule", 600, 139, true, false},
		};
		for (const auto& c : cases) {
			CImageObject words;
			for (int x = 100; x < c.wordsRight; x += 100) {
				words.AddChildLast(Box(x, 100, x + 100, 138, IOF_Word));
			}
			CImageObject objects;
			objects.AddChildLast(Box(100, c.ruleTop, 600, c.ruleTop + 3, IOF_HorzSeparator));
			if (c.withVerticalRule) {
				objects.AddChildLast(Box(603, 0, 606, 400, IOF_VertSeparator));
			}
			CUnderlineProcessor processor;
			processor.SetOwner(&words);
			processor.Process(&objects, 2147483647);
			EXPECT_EQ(objects.CountChildren(IOF_HorzSeparator) == 0, c.removed) << c.name;
		}
	});
}

TEST(SegmentationObjectsTest, RulesAreErasedAndCrossingsSplit)
{
	RunInAnalysis(Dpi, [] {
		// A rule of rows 10-12 across columns 5-45, a stroke crossing it, a short run over a dark area.
		RleTest::TBitmap bitmap(40, std::vector<bool>(60));
		for (int y = 10; y < 13; y++) {
			for (int x = 5; x < 45; x++) {
				bitmap[y][x] = true;
			}
		}
		for (int x = 0; x < 60; x++) {
			bitmap[11][x] = bitmap[11][x] || x < 3 || x > 50; // runs beyond both ends on row 11
		}
		bitmap[28][20] = bitmap[28][21] = true; // short run 2 rows above the dark area
		CHugeRLEImage image;
		CHugeRLEImage::FromRleImage(image, RleTest::ImageOf(bitmap, 60));
		CImageObject rules;
		rules.AddChildLast(Box(5, 10, 45, 13, IOF_HorzSeparator));
		CImageObject dark;
		dark.AddChildLast(Box(10, 30, 40, 35, 0));
		EditRunLengthImage(image, rules, dark);
		PAVO4::CRleImage result;
		CHugeRLEImage::ToRleImage(result, image);
		const RleTest::TBitmap after = RleTest::BitmapOf(result);
		EXPECT_FALSE(after[10][20]);
		EXPECT_FALSE(after[12][20]);
		EXPECT_TRUE(after[11][1]); // the parts beyond the rule stay
		EXPECT_TRUE(after[11][55]);
		EXPECT_FALSE(after[28][20]); // the speck next to the dark area went
	});

	RunInAnalysis(Dpi, [] {
		// A vertical rule crossed in its middle is cut there; one crossed near its end stays whole.
		CImageObject separators;
		separators.AddChildLast(Box(0, 500, 1000, 504, IOF_HorzSeparator));
		separators.AddChildLast(Box(500, 100, 504, 900, IOF_VertSeparator));
		separators.AddChildLast(Box(800, 480, 804, 900, IOF_VertSeparator)); // 20 above: within 10 L
		CSeparatorCrossingCheck check(nullptr, Dpi / 50);
		check.SplitAtCrossings(&separators);
		EXPECT_EQ(separators.CountChildren(IOF_VertSeparator), 3);
		int pixels = 0;
		for (const CImageObject* s = separators.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
			if (s->left == 500) {
				pixels += s->PixelCount;
				EXPECT_TRUE(s->bottom == 502 || s->top == 502);
			}
		}
		EXPECT_EQ(pixels, 4 * 800);

		// A rule without height inside a thick crossing rule is left alone instead of being divided by zero.
		CImageObject flat;
		flat.AddChildLast(Box(0, 400, 1000, 600, IOF_HorzSeparator));
		flat.AddChildLast(new CImageObject(CRect(500, 500, 504, 500), IOF_VertSeparator));
		check.SplitAtCrossings(&flat);
		EXPECT_EQ(flat.CountChildren(IOF_VertSeparator), 1);

		// An empty rule transposes without dividing by zero.
		CImageObject empty(CRect(3, 4, 9, 4));
		TransposeSeparatorObject(&empty);
		EXPECT_EQ(empty.Rect(), CRect(4, 3, 4, 9));
		EXPECT_EQ(empty.RunCount, 6);
	});
}

TEST(SegmentationObjectsTest, RuleBetweenFacingLinesIsMarkedOnTheThirdRow)
{
	RunInAnalysis(Dpi, [] {
		for (int rows = 2; rows <= 3; rows++) {
			CImageObject text;
			for (int row = 0; row < rows; row++) {
				const int y = 200 + 100 * row;
				text.AddChildLast(Box(400, y, 498, y + 30, IOF_HorzLine));
				text.AddChildLast(Box(506, y, 600, y + 30, IOF_HorzLine));
			}
			CImageObject separators;
			separators.AddChildLast(Box(500, 100, 503, 900, IOF_VertSeparator));
			CSeparatorCrossingCheck(&text, Dpi / 50).MarkSeparatorsCrossingText(&separators);
			EXPECT_EQ((separators.GetFirstChild()->KindFlags & IOF_CrossesText) != 0, rows == 3) << rows;
		}
	});
}

#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/LargeObjectMerger.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LayoutTest::Add;

namespace {

const int Dpi = 144;

// A picture 400 x 300 pixels at (100, 100) (well over the half inch of 72 pixels), holding `lines` text
// lines, `words` words and three loose specks; returns how many objects were collected.
int collected(int lines, int words, int pictureHeight = 300)
{
	int count = 0;
	DATest::RunInAnalysis(Dpi, [&] {
		CImageObject container;
		Add(&container, CRect(100, 100, 500, 100 + pictureHeight), IOF_Picture);
		for (int i = 0; i < lines; i++) {
			Add(&container, CRect(110, 110 + 20 * i, 480, 120 + 20 * i), IOF_HorzLine);
		}
		for (int i = 0; i < words; i++) {
			Add(&container, CRect(110 + 30 * (i % 10), 160 + 15 * (i / 10), 130 + 30 * (i % 10), 170 + 15 * (i / 10)),
				IOF_Word);
		}
		for (int i = 0; i < 3; i++) {
			Add(&container, CRect(200 + 10 * i, 190, 203 + 10 * i, 193), 0);
		}
		CImageObject* inverted = Add(&container, CRect(300, 190, 303, 193), IOF_Inverted);
		container.SortChildrenByPosition();
		CImageObject output;
		const CLargeObjectMergerParams params;
		CLargeObjectMerger merger(&output, &params);
		merger.Run(&container);
		count = LayoutTest::ChildCount(output);
		EXPECT_EQ(inverted->GetParentObject(), &container);
	});
	return count;
}

} // namespace

TEST(LargeObjectMerger, GraphicsAreasGiveUpTheirFragmentsTextAreasKeepThem)
{
	struct TCase {
		const char* Name;
		int Lines;
		int Words;
		int PictureHeight;
		int Expected;
	};
	const TCase cases[] = {
		{"11 words on 2 lines are graphics", 2, 11, 300, 14},
		{"10 words on 2 lines are text", 2, 10, 300, 0},
		{"no lines, 2 words: text-like but still collected", 0, 2, 300, 5},
		{"exactly half an inch high is not examined", 2, 11, 72, 0},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(collected(c.Lines, c.Words, c.PictureHeight), c.Expected) << c.Name;
	}
}

TEST(LargeObjectMerger, WordsOfATextAreaAreMarked)
{
	DATest::RunInAnalysis(Dpi, [] {
		for (int words : {5, 6}) {
			CImageObject container;
			Add(&container, CRect(100, 100, 500, 400), IOF_Picture);
			for (int i = 0; i < 4; i++) {
				Add(&container, CRect(110, 110 + 20 * i, 480, 120 + 20 * i), IOF_HorzLine);
			}
			for (int i = 0; i < words; i++) {
				Add(&container, CRect(110 + 30 * i, 200, 130 + 30 * i, 210), IOF_Word);
			}
			CImageObject output;
			const CLargeObjectMergerParams params;
			CLargeObjectMerger merger(&output, &params);
			merger.Run(&container);
			const CImageObject* lastWord = container.GetLastChild();
			EXPECT_EQ((lastWord->KindFlags & IOF_LargeObject) != 0, words < 6) << words;
			EXPECT_EQ(LayoutTest::ChildCount(output), 0);
		}
	});
}

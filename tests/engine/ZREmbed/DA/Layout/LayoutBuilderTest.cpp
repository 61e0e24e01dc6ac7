#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/LayoutBuilder.h>
#include <ZREmbed/DA/PageObjects/ImagePar.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LayoutTest::Add;

namespace {

const int Dpi = 300;
const uint32_t LineFlags = IOF_Word | IOF_HorzLine;

size_t joinLines(CImageObject& text, CImageObject& barriers)
{
	const CLayoutBuilderParams params;
	CLayoutBuilder builder(&text, &barriers, &params);
	builder.Build();
	return static_cast<size_t>(LayoutTest::ChildCount(text));
}

} // namespace

TEST(LayoutBuilder, LinesSideBySideJoinUnlessSeparatedOrUnlike)
{
	struct TCase {
		const char* Name;
		CRect Second;
		uint32_t SecondFlags;
		uint32_t BarrierFlags;
		size_t Expected;
	};
	const TCase cases[] = {
		{"equal lines within the allowance", CRect(350, 100, 550, 130), LineFlags, 0, 1},
		{"vertical separator in the gap", CRect(350, 100, 550, 130), LineFlags, IOF_VertSeparator, 2},
		{"separator running through text", CRect(350, 100, 550, 130), LineFlags, IOF_VertSeparator | IOF_CrossesText,
		 1},
		{"twice as tall", CRect(350, 100, 550, 160), LineFlags, 0, 2},
		// Common extent 24 of a joint extent 36: exactly two thirds, and the span test is strict.
		{"two thirds overlap", CRect(350, 106, 550, 136), LineFlags, 0, 2},
		{"plain word", CRect(350, 100, 550, 130), IOF_Word, 0, 2},
		{"inverted line", CRect(350, 100, 550, 130), LineFlags | IOF_Inverted, 0, 2},
		{"overlapping lines ignore separators", CRect(290, 100, 600, 130), LineFlags, IOF_VertSeparator, 1},
	};
	for (const TCase& c : cases) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject text;
			Add(&text, CRect(100, 100, 300, 130), LineFlags);
			Add(&text, c.Second, c.SecondFlags);
			CImageObject barriers;
			if (c.BarrierFlags != 0) {
				Add(&barriers, CRect(320, 50, 325, 200), c.BarrierFlags);
			}
			EXPECT_EQ(joinLines(text, barriers), c.Expected) << c.Name;
		});
	}
}

TEST(FinalTextFilter, MovesWhatIsNotTextAndPromotesLargeDenseObjects)
{
	DATest::RunInAnalysis(Dpi, [] {
		// At 300 dpi: PictureSize 100, SmallWidth 25, SmallHeight 20.
		const CFinalTextFilterParams params;
		ASSERT_EQ(params.PictureSize, 100);
		CImageObject text;
		CImageObject* frame = Add(&text, CRect(0, 0, 5, 5), IOF_Frame);
		Add(&text, CRect(0, 10, 300, 300), IOF_PictureContent);
		Add(&text, CRect(600, 600, 610, 610), IOF_Word);
		CImageObject* kept = Add(&text, CRect(700, 600, 710, 610), IOF_Word | IOF_Persistent);
		CImageObject* edge = Add(&text, CRect(1000, 0, 1100, 100), IOF_LetterClass80);
		CImageObject* picture = Add(&text, CRect(1200, 0, 1301, 101), IOF_LetterClass80 | IOF_Persistent | IOF_Pending);
		CImageObject* inverted = Add(&text, CRect(1400, 0, 1501, 101), IOF_Inverted);
		CImageObject* sparse = Add(&text, CRect(1600, 0, 1800, 200), IOF_LetterClass80);
		sparse->PixelCount = 10;
		sparse->RunCount = 10;
		sparse->TopEdgePixelCount = 10;
		CImageObject target;
		CFinalTextFilter filter(&target, &params);
		filter.Apply(&text);

		EXPECT_EQ(LayoutTest::ChildCount(target), 3);
		EXPECT_EQ(frame->GetParentObject(), &text);
		EXPECT_EQ(kept->GetParentObject(), &text);
		EXPECT_EQ(edge->GetParentObject(), &text);
		EXPECT_EQ(edge->KindFlags, static_cast<uint32_t>(IOF_LetterClass80));
		EXPECT_EQ(picture->KindFlags, static_cast<uint32_t>(IOF_Picture | IOF_Persistent | IOF_Pending));
		EXPECT_EQ(inverted->KindFlags, static_cast<uint32_t>(IOF_Inverted));
		EXPECT_EQ(sparse->GetParentObject(), &target);
	});
}

TEST(FinalTextFilter, SmallWordSurvivesBesideALineOfItsHeight)
{
	DATest::RunInAnalysis(Dpi, [] {
		const CFinalTextFilterParams params;
		CImageObject text;
		Add(&text, CRect(100, 100, 400, 125), IOF_Word | IOF_HorzLine);
		CImageObject* small = Add(&text, CRect(405, 100, 420, 125), IOF_Word);
		CImageObject* far = Add(&text, CRect(405, 300, 420, 325), IOF_Word);
		CImageObject target;
		CFinalTextFilter filter(&target, &params);
		filter.Apply(&text);
		EXPECT_EQ(small->GetParentObject(), &text);
		EXPECT_EQ(far->GetParentObject(), &target);
	});
}

TEST(FinalTextFilter, ShortWordInARuledCellStays)
{
	// At 300 dpi a word 20 pixels tall is small (SmallHeight 20 is not reached); the cell's rules run at
	// 50 and 150 across, 100 and 300 down.
	struct TCase {
		const char* Name;
		CRect Word;
		bool WithRules;
		uint32_t Missing;
		bool Stays;
	};
	const TCase cases[] = {
		{"word closed in by four rules", CRect(150, 90, 200, 109), true, 0, true},
		{"no rule above", CRect(150, 90, 200, 109), true, IOF_HorzSeparator, false},
		{"no rule at the sides", CRect(150, 90, 200, 109), true, IOF_VertSeparator, false},
		{"speck in the cell", CRect(150, 90, 159, 99), true, 0, false},
		{"filter without rules", CRect(150, 90, 200, 109), false, 0, false},
	};
	for (const TCase& c : cases) {
		DATest::RunInAnalysis(Dpi, [&] {
			const CFinalTextFilterParams params;
			CImageObject rules;
			if ((c.Missing & IOF_HorzSeparator) == 0) {
				Add(&rules, CRect(90, 48, 310, 52), IOF_HorzSeparator);
			}
			Add(&rules, CRect(90, 148, 310, 152), IOF_HorzSeparator);
			if ((c.Missing & IOF_VertSeparator) == 0) {
				Add(&rules, CRect(98, 50, 102, 150), IOF_VertSeparator);
				Add(&rules, CRect(298, 50, 302, 150), IOF_VertSeparatorAux);
			}
			CImageObject text;
			CImageObject* word = Add(&text, c.Word, IOF_Word | IOF_HorzLine);
			CImageObject target;
			CFinalTextFilter filter(&target, &params);
			filter.Rules = c.WithRules ? &rules : nullptr;
			filter.Apply(&text);
			EXPECT_EQ(word->GetParentObject(), c.Stays ? &text : &target) << c.Name;
		});
	}
}

TEST(LayoutBuilder, LineBesideAParagraphJoinsIt)
{
	for (bool inverted : {false, true}) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject text;
			CImageObject* first = Add(&text, CRect(100, 100, 400, 130), LineFlags);
			CImageObject* second = Add(&text, CRect(100, 145, 400, 175), LineFlags);
			CImageParagraph* paragraph = new CImageParagraph(first, second, 45);
			// Beside the paragraph's second line, 20 pixels off, less than half as wide as the paragraph.
			Add(&text, CRect(420, 145, 560, 175), LineFlags | (inverted ? IOF_Inverted : 0u));
			CImageObject barriers;
			EXPECT_EQ(joinLines(text, barriers), inverted ? 2u : 1u) << inverted;
			EXPECT_EQ(LayoutTest::ChildCount(*paragraph), inverted ? 2 : 3) << inverted;
		});
	}
}

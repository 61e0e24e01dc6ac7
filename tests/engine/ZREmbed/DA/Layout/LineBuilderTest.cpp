#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/LineBuilder.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LayoutTest::Add;
using LayoutTest::WordFlags;

namespace {

const int Dpi = 300;

// Builds the lines of `words` with the given separators; returns the children afterwards.
std::vector<CRect> buildLines(CImageObject& words, CImageObject& separators, const CLineBuilderParams& params)
{
	CImageObject white;
	CLineBuilder builder(&words, &separators, &white, &params, true);
	builder.Build();
	return LayoutTest::ChildRects(words);
}

} // namespace

TEST(LineBuilder, WordsOfOneRowBecomeOneLineAndRowsStayApart)
{
	DATest::RunInAnalysis(Dpi, [] {
		CImageObject words;
		// Two rows of three words 30 pixels high, 10 pixels apart (below the 1/12 inch word gap of 25).
		for (int row = 0; row < 2; row++) {
			for (int i = 0; i < 3; i++) {
				Add(&words, CRect(100 + 90 * i, 100 + 60 * row, 180 + 90 * i, 130 + 60 * row), WordFlags);
			}
		}
		CImageObject separators;
		const CLineBuilderParams params(0);
		const std::vector<CRect> lines = buildLines(words, separators, params);
		ASSERT_EQ(lines.size(), 2u);
		EXPECT_EQ(lines[0], CRect(100, 100, 360, 130));
		EXPECT_EQ(lines[1], CRect(100, 160, 360, 190));
		for (const CImageObject* line = words.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
			EXPECT_NE(line->KindFlags & IOF_HorzLine, 0u);
		}
	});
}

TEST(LineBuilder, BarriersAndInversionKeepWordsApart)
{
	struct TCase {
		const char* Name;
		uint32_t RuleFlags;
		uint32_t SecondWordFlags;
		int Gap;
		size_t Expected;
	};
	const TCase cases[] = {
		{"close words join", 0, WordFlags, 10, 1},
		{"vertical rule in the gap blocks", IOF_VertSeparator, WordFlags, 10, 2},
		{"rule running through text does not", IOF_VertSeparator | IOF_CrossesText, WordFlags, 10, 1},
		{"inverted word never joins", 0, WordFlags | IOF_Inverted, 10, 2},
		{"gap beyond the allowance", 0, WordFlags, 40, 2},
	};
	for (const TCase& c : cases) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject words;
			Add(&words, CRect(100, 100, 180, 130), WordFlags);
			Add(&words, CRect(180 + c.Gap, 100, 260 + c.Gap, 130), c.SecondWordFlags);
			CImageObject separators;
			if (c.RuleFlags != 0) {
				// A rule three times as tall as the words, standing in the gap.
				Add(&separators, CRect(183, 60, 186, 170), c.RuleFlags);
			}
			const CLineBuilderParams params(0);
			EXPECT_EQ(buildLines(words, separators, params).size(), c.Expected) << c.Name;
		});
	}
}

TEST(LineBuilder, MostlyCoveredCandidateIsAbsorbedWithoutTests)
{
	DATest::RunInAnalysis(Dpi, [] {
		// A strong candidate 95 % inside a word is taken without any further test; at exactly 90 % the usual
		// tests apply, and a piece of other strokes that is no mark stays apart.
		for (int inside : {19, 18}) {
			CImageObject words;
			Add(&words, CRect(100, 100, 200, 130), WordFlags);
			CImageObject* piece = Add(&words, CRect(200 - inside, 105, 220 - inside, 125), IOF_LetterClass800);
			piece->RunCount = 1;
			piece->PixelCount = 400;
			CImageObject separators;
			const CLineBuilderParams params(0);
			EXPECT_EQ(buildLines(words, separators, params).size(), inside == 19 ? 1u : 2u) << inside;
		}
	});
}

TEST(LineBuilder, SmallRoundMarkBesideAWordIsAttachedUnlessMarkRulesAreOff)
{
	for (int useMarkRules : {1, 0}) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject words;
			Add(&words, CRect(100, 100, 180, 130), WordFlags);
			// A small 'o' 5 pixels after the word, on its lower half: two runs per row, one loop.
			CImageObject* mark = Add(&words, CRect(185, 115, 200, 130), 0);
			mark->PixelCount = 120;
			mark->RunCount = 30;
			mark->TopEdgePixelCount = 20;
			mark->HoleCount = 1;
			CImageObject separators;
			CLineBuilderParams params(0);
			params.UseMarkRules = useMarkRules;
			EXPECT_EQ(buildLines(words, separators, params).size(), useMarkRules != 0 ? 1u : 2u) << useMarkRules;
		});
	}
}

TEST(LineBuilder, DottedLeaderJoinsAnEntryToItsPageNumberBeyondTheLargestGap)
{
	for (bool withLeader : {true, false}) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject words;
			Add(&words, CRect(100, 100, 200, 130), WordFlags | IOF_HorzLine);
			Add(&words, CRect(600, 100, 630, 130), WordFlags | IOF_HorzLine);
			CImageObject separators;
			if (withLeader) {
				// The row of dots in the lower half of the line, reaching to both words.
				Add(&separators, CRect(205, 122, 595, 126), IOF_HorzSeparator | IOF_SeparatorMark);
			}
			const CLineBuilderParams params(0);
			EXPECT_EQ(buildLines(words, separators, params).size(), withLeader ? 1u : 2u) << withLeader;
		});
	}
}

#include "OrientationTestSupport.h"

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Orientation/RecognitionOrientationStatistics.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace DAEmbed_PAVO4;
using namespace OrientationTest;
using PAVO4::CTextLayout;
using ZObj::CRect;

namespace {

// Lines of the given widths stacked 20 rows apart from (0, 0), each 10 rows high.
std::vector<CRect> Lines(const std::vector<int>& widths, int left = 0)
{
	std::vector<CRect> rects;
	for (size_t i = 0; i < widths.size(); i++) {
		rects.emplace_back(left, 20 * static_cast<int>(i), left + widths[i], 20 * static_cast<int>(i) + 10);
	}
	return rects;
}

// The line entries the statistics chose, as (block index, line index) found by their rectangles.
std::vector<std::pair<int, int>> Picks(const CRecognitionOrientationStatistics& statistics, const CTextLayout& layout)
{
	std::vector<std::pair<int, int>> picks;
	for (int s = 0; s < statistics.SampleLineCount(); s++) {
		const CRect& rect = statistics.SampleLine(s).Line.Rect;
		for (int b = 0; b < layout.Blocks.Size(); b++) {
			for (int i = 0; i < layout.Blocks[b].LineImages.Size(); i++) {
				if (layout.Blocks[b].LineImages[i].Rect == rect) {
					picks.emplace_back(b, i);
				}
			}
		}
	}
	return picks;
}

TEST(RecognitionOrientationStatisticsTest, SampleLinesSpreadOverHeavyBlocksAndAwayFromEnds)
{
	CScriptedManager manager(false);
	const PAVO4::CRleImage image = MarkedLineImage();
	{
		// One block of five equal lines: the middle one, then the first (every line is then one line away
		// from a taken line or a block end, and ties keep the lower index).
		CTextLayout layout;
		layout.Blocks.Add(Block(Lines({100, 100, 100, 100, 100}), image));
		const CRecognitionOrientationStatistics statistics(layout, manager, nullptr);
		const std::vector<std::pair<int, int>> expected{{0, 2}, {0, 0}, {0, 1}, {0, 3}};
		EXPECT_EQ(expected, Picks(statistics, layout));
	}
	{
		// Weights (extent along the text times lines squared, over the extent across) 33 and 20: the picks
		// alternate as the weights halve.
		CTextLayout layout;
		layout.Blocks.Add(Block(Lines({250, 250}), image));		  // 250 * 4 / 30
		layout.Blocks.Add(Block(Lines({150, 150}, 1000), image)); // 150 * 4 / 30
		const CRecognitionOrientationStatistics statistics(layout, manager, nullptr);
		const std::vector<std::pair<int, int>> picks = Picks(statistics, layout);
		ASSERT_EQ(4u, picks.size());
		const std::vector<int> blocks{picks[0].first, picks[1].first, picks[2].first, picks[3].first};
		EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), blocks);
	}
	{
		// A block with lines but without region rectangles still gives its longest line first.
		CTextLayout layout;
		layout.Blocks.Add(Block(Lines({50, 300, 100}), image));
		layout.Blocks[0].Region.Empty();
		const CRecognitionOrientationStatistics statistics(layout, manager, nullptr);
		ASSERT_EQ(3, statistics.SampleLineCount());
		EXPECT_EQ(CRect(0, 20, 300, 30), statistics.SampleLine(0).Line.Rect);
	}
	EXPECT_EQ(0, manager.Calls) << "choosing lines recognises nothing";
}

TEST(RecognitionOrientationStatisticsTest, StatisticGrowsItsSampleOnly)
{
	CScriptedManager manager(false);
	CTextLayout layout;
	layout.Blocks.Add(Block(Lines({100, 100}), MarkedLineImage()));
	CRecognitionOrientationStatistics statistics(layout, manager, nullptr);
	ASSERT_EQ(2, statistics.SampleLineCount());
	// 60 letters of weight 0.75 and confidence 100: A = 1, B = 1 - 0.9^45 per line.
	const double b = 1 - std::pow(0.9, 45);
	const double two = (1 - std::pow(0.93, std::round(20 * b))) * 1.0;
	EXPECT_NEAR(two, statistics.GetStatistic(4), 1e-12) << "four lines asked, two exist";
	EXPECT_EQ(2, statistics.AggregatedLineCount());
	EXPECT_EQ(2, manager.Calls);
	EXPECT_NEAR(two, statistics.GetStatistic(1), 1e-12) << "fewer lines give the larger sample's value";
	EXPECT_EQ(2, manager.Calls) << "each line is recognised once";
	EXPECT_EQ((std::vector<int>{4, 4}), manager.Flags);

	CTextLayout empty;
	CRecognitionOrientationStatistics none(empty, manager, nullptr);
	EXPECT_EQ(0, none.GetStatistic(4));
}

TEST(RecognitionOrientationStatisticsTest, ConfidencesAndCjkRegularityMakeTheStatistic)
{
	const struct {
		bool cjk;
		uint32_t code;
		int confidence;
		double expected; // over one line of 60 characters
	} cases[] = {
		// Latin letters: confidence score only (no CJK characters, p = -1).
		{false, 'A', 100, 1 - std::pow(0.93, 10)},
		{false, 'A', 70, 0},
		{false, 'A', 0, -(1 - std::pow(0.93, 10))},
		{false, ' ', 100, 0}, // spaces weigh nothing
		// CJK characters with square boxes of their nominal size: the regularity score takes over.
		{true, 0x4E00, 100, 1},
		{true, 0x4E00, 60, 0},
		{true, 0x4E00, 0, -(1 - std::pow(0.93, 10))}, // negative regularity never takes over
		{true, 0x3001, 100, 1 - std::pow(0.93, 8)},	  // CJK punctuation: no CJK class, no letter
	};
	for (const auto& c : cases) {
		CScriptedManager manager(c.cjk);
		manager.Code = c.code;
		manager.Confidence[0] = c.confidence;
		CTextLayout layout;
		layout.Blocks.Add(Block(Lines({100}), MarkedLineImage()));
		CRecognitionOrientationStatistics statistics(layout, manager, nullptr);
		EXPECT_NEAR(c.expected, statistics.GetStatistic(1), 1e-9)
			<< std::hex << c.code << std::dec << " " << c.confidence;
	}
}

TEST(RecognitionOrientationStatisticsTest, DerivedStatisticsTurnTheBaseLines)
{
	CScriptedManager manager(true);
	manager.Confidence[0] = 0;
	manager.Confidence[1] = 100;
	manager.Code = 0x4E00;
	CTextLayout layout;
	layout.Blocks.Add(Block({CRect(5, 20, 53, 32)}, MarkedLineImage()));
	CRecognitionOrientationStatistics base(layout, manager, nullptr);
	for (int turns = 0; turns < 4; turns++) {
		CRecognitionOrientationStatistics derived(base, turns);
		ASSERT_EQ(1, derived.SampleLineCount());
		const COrientationSampleLine& line = derived.SampleLine(0);
		EXPECT_EQ(turns, TurnsOf(line.Line.Image));
		EXPECT_EQ(turns % 2 == 1, line.Vertical);
		EXPECT_EQ(turns % 2 == 1 ? CRect(20, 5, 32, 53) : CRect(5, 20, 53, 32), line.Line.Rect);
		if (turns != 0) {
			EXPECT_EQ(12, line.Line.Baseline) << "the line's thickness";
		}
	}
	EXPECT_EQ(0, TurnsOf(base.SampleLine(0).Line.Image)) << "the base keeps its image";
	CRecognitionOrientationStatistics quarter(base, 1);
	EXPECT_NEAR(1.0, quarter.GetStatistic(1), 1e-9);
	EXPECT_EQ((std::vector<int>{4 | 2}), manager.Flags) << "a vertical sample line";
	EXPECT_INTERNAL_ERROR(CRecognitionOrientationStatistics(base, 4));
}

} // namespace

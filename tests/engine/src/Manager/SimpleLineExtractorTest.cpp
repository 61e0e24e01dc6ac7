#include <Manager/SimpleLineExtractor.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A band of text-like rows: `strokes` runs two pixels wide, two apart, from column 2 on.
struct CBand {
	int top;
	int bottom;
	int strokes;
};

PAVO4::CRleImage Region(int height, int width, const std::vector<CBand>& bands)
{
	std::vector<PAVO4::TRleRun> rows;
	for (int r = 0; r < height; r++) {
		for (const CBand& band : bands) {
			if (r >= band.top && r < band.bottom) {
				for (int s = 0; s < band.strokes; s++) {
					rows.push_back(PAVO4::TRleRun{static_cast<int16_t>(2 + 4 * s), static_cast<int16_t>(4 + 4 * s)});
				}
			}
		}
		rows.push_back(PAVO4::RleTerminator());
	}
	return PAVO4::CRleImage::FromRows(rows.data(), height, width);
}

TEST(SimpleLineExtractorTest, KeepsTheOneLineOfARegion)
{
	const struct {
		const char* what;
		int height;
		std::vector<CBand> bands;
		bool found;
		int bottom;
		int lineHeight;
	} cases[] = {
		{"no black pixel", 20, {}, false, 0, 0},
		{"one clean line", 24, {{6, 18, 10}}, true, 18, 12},
		{"two equal lines: the one nearer the centre", 60, {{5, 17, 10}, {26, 38, 10}}, true, 38, 12},
		{"a short candidate goes", 40, {{2, 5, 10}, {20, 34, 10}}, true, 34, 14},
		{"a dot above a line", 24, {{4, 6, 2}, {8, 20, 10}}, true, 20, 12},
		{"a region taller than the inline profile", 200, {{90, 110, 9}}, true, 110, 20},
	};
	for (const auto& c : cases) {
		const PAVO4::CRleImage image = Region(c.height, 44, c.bands);
		CSimpleLineExtractor extractor(image);
		ASSERT_EQ(c.found, extractor.Extract()) << c.what;
		if (c.found) {
			EXPECT_EQ(c.bottom, extractor.GetLineBottom()) << c.what;
			EXPECT_EQ(c.lineHeight, extractor.GetLineHeight()) << c.what;
		} else {
			EXPECT_EQ(0, extractor.CandidateCount()) << c.what;
		}
	}
}

TEST(SimpleLineExtractorTest, DenseBandsHoldThreeVerticalRunsPerColumn)
{
	// Full rows alternating with empty ones: every column gets one vertical run per full row.
	const int width = 10;
	std::vector<PAVO4::TRleRun> rows;
	for (int r = 0; r < 8; r++) {
		if (r % 2 == 0) {
			rows.push_back(PAVO4::TRleRun{0, static_cast<int16_t>(width)});
		}
		rows.push_back(PAVO4::RleTerminator());
	}
	const PAVO4::CRleImage image = PAVO4::CRleImage::FromRows(rows.data(), 8, width);
	const struct {
		int first;
		int end;
		bool dense;
	} cases[] = {{0, 8, true}, {0, 5, true}, {0, 4, false}, {2, 8, true}, {3, 8, false}, {1, 2, false}};
	for (const auto& c : cases) {
		EXPECT_EQ(c.dense, IsDenseBand(image, width, c.first, c.end)) << c.first << ".." << c.end;
	}
}

} // namespace

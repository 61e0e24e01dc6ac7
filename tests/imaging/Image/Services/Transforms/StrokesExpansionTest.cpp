#include "TransformsTestTools.h"

#include <Image/Services/Core/src/CachedImage.h>
#include <Image/Services/Transforms/src/StrokesExpansion.h>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

CPixels lineOf(int width, std::initializer_list<std::pair<int, int>> runs, int height = 1)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Bytes.assign(static_cast<std::size_t>(width) * height, 0);
	for (int y = 0; y < height; y++) {
		for (const auto& run : runs) {
			for (int x = run.first; x < run.second; x++) {
				pixels.Bytes[static_cast<std::size_t>(y) * width + x] = 1;
			}
		}
	}
	return pixels;
}

std::vector<std::pair<int, int>> runsOf(const CPixels& pixels, int y)
{
	std::vector<std::pair<int, int>> runs;
	for (int x = 0; x < pixels.Width;) {
		if (pixels.At(x, y) == 0) {
			x++;
			continue;
		}
		const int start = x;
		while (x < pixels.Width && pixels.At(x, y) != 0) {
			x++;
		}
		runs.emplace_back(start, x);
	}
	return runs;
}

} // namespace

TEST(StrokesExpansionTest, GrowsRunsAlongLines)
{
	struct CCase {
		std::initializer_list<std::pair<int, int>> Runs;
		int Expansion;
		bool KeepApart;
		std::vector<std::pair<int, int>> Expected;
	};
	const CCase cases[] = {
		{{{0, 3}, {7, 9}}, 2, false, {{0, 10}}},
		{{{0, 3}, {7, 9}}, 2, true, {{0, 5}, {6, 10}}},
		{{{4, 5}}, 0, false, {{4, 5}}},
		{{{4, 5}}, 7, false, {{0, 10}}},
	};
	for (const CCase& c : cases) {
		const CPixels result =
			PixelsOf(ExpandBitonalStrokes(MakeBitonal(lineOf(10, c.Runs)), c.Expansion, c.KeepApart));
		EXPECT_EQ(c.Expected, runsOf(result, 0)) << c.Expansion << " " << c.KeepApart;
	}
	const CPtr<IImage> gray = MakeImage(RandomPixels(4, 4, 1, 1));
	EXPECT_EQ(gray.Ptr(), ExpandBitonalStrokes(gray, 2, false).Ptr());
	EXPECT_INTERNAL_ERROR(ExpandBitonalStrokes(MakeBitonal(lineOf(10, {{1, 2}})), -1, false));
}

// Strokes grow only inside the rectangles, by each rectangle's radius; overlapping rectangles and negative
// radii still give valid lines.
TEST(StrokesExpansionTest, FetcherGrowsInsideRectangles)
{
	const CPtr<IImage> mask = MakeBitonal(lineOf(60, {{12, 14}, {30, 40}}, 8));
	struct CCase {
		std::vector<CExpansionRecord> Records;
		int Line;
		std::vector<std::pair<int, int>> Expected;
	};
	const CCase cases[] = {
		{{{10, 0, 20, 5, 3}}, 2, {{10, 17}}},
		{{{10, 0, 20, 5, 3}}, 5, {}},
		{{{10, 0, 20, 5, 3}, {20, 0, 50, 5, 1}}, 1, {{10, 17}, {29, 41}}},
		{{{0, 0, 35, 8, 2}, {25, 0, 60, 8, 4}}, 3, {{10, 16}, {26, 44}}},
		{{{0, 0, 60, 8, -5}}, 0, {}},
	};
	for (const CCase& c : cases) {
		CPtr<CExpandStrokesFetcher> fetcher(new CExpandStrokesFetcher(mask, c.Records, true));
		const CPixels result = PixelsOf(CreateCachedRLEImage(mask->GetImageInfo(), fetcher));
		EXPECT_EQ(c.Expected, runsOf(result, c.Line)) << c.Records.size() << " " << c.Line;
	}
	// White strokes: black everywhere outside the grown white runs inside the rectangles.
	CPtr<CExpandStrokesFetcher> white(new CExpandStrokesFetcher(mask, {{0, 0, 60, 8, 0}}, false));
	const CPixels inverse = PixelsOf(CreateCachedRLEImage(mask->GetImageInfo(), white));
	const std::vector<std::pair<int, int>> strokes = {{12, 14}, {30, 40}};
	EXPECT_EQ(strokes, runsOf(inverse, 4));
}

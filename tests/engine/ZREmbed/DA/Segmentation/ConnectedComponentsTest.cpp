#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>

#include "../../Rle/RleTestSupport.h"
#include "ComponentTable.h"
#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace DAEmbed_PAVO4;
using namespace RleTest;

namespace {

// left, top, right, bottom, pixels, runs, top-edge pixels, longest run, loops.
typedef std::array<int, 9> TRecord;

// The generator of component_table.py.
TBitmap lcgBitmap(int width, int height, int percent, unsigned seed)
{
	TBitmap bitmap(height, std::vector<bool>(width));
	unsigned long long state = seed;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			state = (state * 1103515245ull + 12345ull) % (1ull << 31);
			bitmap[y][x] = (state >> 16) % 100 < static_cast<unsigned>(percent);
		}
	}
	return bitmap;
}

std::vector<TRecord> recordsOf(const CImageObject& target)
{
	std::vector<TRecord> records;
	for (CImageObject* c = target.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		records.push_back(TRecord{c->left, c->top, c->right, c->bottom, c->PixelCount, c->RunCount,
								  c->TopEdgePixelCount, c->MaxRunLength, c->HoleCount});
	}
	std::sort(records.begin(), records.end());
	return records;
}

std::vector<TRecord> label(const TBitmap& bitmap, int width, bool white = false)
{
	CImageObject target;
	ExtractComponents(ImageOf(bitmap, width), &target, white);
	return recordsOf(target);
}

// Flood fill over pixels (8-connectivity), counting runs, top-edge pixels and the longest run per component;
// loops are not counted (-1 in the record, compared apart).
std::vector<TRecord> floodFill(const TBitmap& bitmap, int width)
{
	const int height = static_cast<int>(bitmap.size());
	std::vector<std::vector<int>> labels(height, std::vector<int>(width, -1));
	std::vector<TRecord> records;
	for (int y0 = 0; y0 < height; y0++) {
		for (int x0 = 0; x0 < width; x0++) {
			if (!bitmap[y0][x0] || labels[y0][x0] >= 0) {
				continue;
			}
			const int id = static_cast<int>(records.size());
			records.push_back(TRecord{x0, y0, x0 + 1, y0 + 1, 0, 0, 0, 0, -1});
			std::vector<std::pair<int, int>> stack{{x0, y0}};
			labels[y0][x0] = id;
			while (!stack.empty()) {
				const auto [x, y] = stack.back();
				stack.pop_back();
				TRecord& r = records[id];
				r[0] = std::min(r[0], x), r[1] = std::min(r[1], y), r[2] = std::max(r[2], x + 1),
				r[3] = std::max(r[3], y + 1);
				r[4]++;
				r[5] += x == 0 || !bitmap[y][x - 1];
				r[6] += y == 0 || !bitmap[y - 1][x];
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						const int nx = x + dx, ny = y + dy;
						if (nx >= 0 && ny >= 0 && nx < width && ny < height && bitmap[ny][nx] && labels[ny][nx] < 0) {
							labels[ny][nx] = id;
							stack.emplace_back(nx, ny);
						}
					}
				}
			}
		}
	}
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width;) {
			int end = x;
			while (end < width && bitmap[y][end]) {
				end++;
			}
			if (end > x) {
				TRecord& r = records[labels[y][x]];
				r[7] = std::max(r[7], end - x);
				x = end;
			} else {
				x++;
			}
		}
	}
	return records;
}

} // namespace

TEST(ConnectedComponentsTest, AgreesWithOpenCvAndPixelCounts)
{
	SegmentationTest::RunInAnalysis(300, [] {
		for (const TComponentTableEntry& entry : ComponentTable) {
			const TBitmap bitmap = lcgBitmap(entry.Width, entry.Height, entry.Percent, entry.Seed);
			std::vector<TRecord> found = label(bitmap, entry.Width);
			ASSERT_EQ(static_cast<int>(found.size()), entry.Count) << entry.Seed;
			unsigned hash = 0;
			for (const TRecord& r : found) {
				hash = hash * 31u + r[0] * 3u + r[1] * 7u + r[2] * 11u + r[3] * 13u + r[4] * 17u;
			}
			EXPECT_EQ(hash, entry.Hash) << entry.Seed;

			std::vector<TRecord> expected = floodFill(bitmap, entry.Width);
			for (TRecord& r : found) {
				r[8] = -1;
			}
			std::sort(found.begin(), found.end());
			std::sort(expected.begin(), expected.end());
			EXPECT_EQ(found, expected) << entry.Seed;
		}
	});
}

TEST(ConnectedComponentsTest, ShapesTable)
{
	SegmentationTest::RunInAnalysis(300, [] {
		const struct {
			const char* name;
			std::vector<const char*> rows;
			bool white;
			std::vector<TRecord> expected;
		} cases[] = {
			{"corner touch", {"##..", "..##"}, false, {{0, 0, 4, 2, 4, 2, 4, 2, 0}}},
			{"ring", {".###.", "#...#", ".###."}, false, {{0, 0, 5, 3, 8, 4, 8, 3, 1}}},
			{"U from the top", {"#..#", "#..#", "####"}, false, {{0, 0, 4, 3, 8, 5, 4, 4, 0}}},
			{"empty", {"....", "...."}, false, {}},
			{"white of all black", {"###", "###"}, true, {}},
			{"white of empty", {"...", "..."}, true, {{0, 0, 3, 2, 6, 2, 3, 3, 0}}},
		};
		for (const auto& c : cases) {
			TBitmap bitmap;
			for (const char* row : c.rows) {
				std::vector<bool> pixels;
				for (const char* p = row; *p != 0; p++) {
					pixels.push_back(*p == '#');
				}
				bitmap.push_back(pixels);
			}
			EXPECT_EQ(label(bitmap, static_cast<int>(bitmap[0].size()), c.white), c.expected) << c.name;
		}
	});
}

TEST(ConnectedComponentsTest, ArmsJoinOnTheClosingRow)
{
	SegmentationTest::RunInAnalysis(300, [] {
		const TBitmap u = {{true, false, false, true}, {true, false, false, true}, {true, true, true, true}};
		const std::vector<PAVO4::TRleRun> rows = RowsOf(u);
		CImageObject target;
		CRunComponentLabeller labeller;
		labeller.Init(&target, 4, nullptr, 7);
		const PAVO4::TRleRun* row = rows.data();
		row = labeller.LabelLine(row);
		row = labeller.LabelLine(row);
		EXPECT_EQ(labeller.ComponentCount, 2);
		EXPECT_EQ(target.ChildCount(), 2);
		labeller.LabelLine(row);
		EXPECT_EQ(labeller.ComponentCount, 1);
		EXPECT_EQ(target.ChildCount(), 1);
		EXPECT_FALSE(labeller.Merged.HasChildren());
		EXPECT_EQ(labeller.UserValue, 7);
	});
}

TEST(ConnectedComponentsTest, ExternalBufferKeepsEveryRowWithLiveComponents)
{
	SegmentationTest::RunInAnalysis(300, [] {
		const TBitmap u = {{true, false, false, true}, {true, true, true, true}};
		const std::vector<PAVO4::TRleRun> rows = RowsOf(u);
		std::vector<TLabelledRun> buffer(rows.size());
		CImageObject target;
		{
			CRunComponentLabeller labeller;
			labeller.Init(&target, 4, buffer.data(), 0);
			labeller.LabelLine(labeller.LabelLine(rows.data()));
		}
		ASSERT_EQ(target.ChildCount(), 1);
		CConnectedComponent* only = static_cast<CConnectedComponent*>(target.GetFirstChild());
		for (const TLabelledRun& run : buffer) {
			EXPECT_TRUE(IsLabelledRowEnd(run) || run.Component == only);
		}
		EXPECT_TRUE(IsLabelledRowEnd(buffer[2]) && IsLabelledRowEnd(buffer[4]));
	});
}

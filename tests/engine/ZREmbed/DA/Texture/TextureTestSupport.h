#pragma once
// Support of the texture tests: work run inside an engine call with a thread context and an installed area
// pool, pages drawn as text art, and a reference labelling of connected areas by flood fill.

#include "../../../EngineTestSupport.h"
#include "../../ModelTestSupport.h"
#include "../../Rle/RleTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <Session/CallFrame.h>
#include <ZREmbed/DA/Texture/SimpleConnArea.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace TextureTest {

using RleTest::TBitmap;

// Runs work in an engine call of a test session, on a thread context of its own, with an area pool.
class CAreaPoolTest : public ::testing::Test {
protected:
	EngineTest::CTestSession session;

	template <class TWork> void Run(TWork&& work)
	{
		int owner = 0;
		const int result = RunInCallFrame(session, "TextureTest", [&] {
			CreateSessionThreadContext(&owner);
			try {
				DAEmbed_PAVO4::CSimpleConnAreaPoolScope pool;
				work();
				EXPECT_EQ(0, pool.AreasInUse()) << "every area goes back to the pool";
			} catch (...) {
				DestroySessionThreadContext(&owner);
				throw;
			}
			DestroySessionThreadContext(&owner);
		});
		ASSERT_EQ(0, result) << session.LastError();
	}
};

// A bitmap from rows of text: '#' is black, anything else white.
inline TBitmap Draw(const std::vector<std::string>& art)
{
	TBitmap bitmap;
	for (const std::string& line : art) {
		std::vector<bool> row(line.size());
		for (size_t x = 0; x < line.size(); x++) {
			row[x] = line[x] == '#';
		}
		bitmap.push_back(row);
	}
	return bitmap;
}

// Rows of a bitmap with a view over them; the view points into `rows`.
struct CPage {
	explicit CPage(const TBitmap& bitmap)
		: rows(RleTest::RowsOf(bitmap)), width(bitmap.empty() ? 0 : static_cast<int>(bitmap[0].size())),
		  view(rows.data(), static_cast<int>(bitmap.size()), width)
	{}
	std::vector<PAVO4::TRleRun> rows;
	int width;
	DAEmbed_PAVO4::CRleRowsView view;
};

// An area as the tests compare it: left, top, right, bottom, pixel count.
typedef std::tuple<int, int, int, int, int> TAreaKey;

// The connected black areas of the bitmap inside `rect` by flood fill (8- or 4-connected), sorted.
inline std::vector<TAreaKey> FloodAreas(const TBitmap& bitmap, int left, int top, int right, int bottom, bool eight)
{
	std::vector<TAreaKey> areas;
	std::vector<std::vector<bool>> seen(bitmap.size(), std::vector<bool>(bitmap.empty() ? 0 : bitmap[0].size()));
	for (int y = top; y < bottom; y++) {
		for (int x = left; x < right; x++) {
			if (!bitmap[y][x] || seen[y][x]) {
				continue;
			}
			int l = x, t = y, r = x + 1, b = y + 1, pixels = 0;
			std::vector<std::pair<int, int>> stack{{x, y}};
			seen[y][x] = true;
			while (!stack.empty()) {
				const auto [px, py] = stack.back();
				stack.pop_back();
				pixels++;
				l = std::min(l, px), t = std::min(t, py), r = std::max(r, px + 1), b = std::max(b, py + 1);
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) {
							continue;
						}
						const int nx = px + dx, ny = py + dy;
						if (nx >= left && nx < right && ny >= top && ny < bottom && bitmap[ny][nx] && !seen[ny][nx]) {
							seen[ny][nx] = true;
							stack.push_back({nx, ny});
						}
					}
				}
			}
			areas.emplace_back(l, t, r, b, pixels);
		}
	}
	std::sort(areas.begin(), areas.end());
	return areas;
}

// Records every area it receives, then deletes it.
class CRecordingProcessor : public DAEmbed_PAVO4::CConnectedObjectsDestructor {
public:
	std::vector<TAreaKey> Areas;
	std::vector<int> StripesDone;
	int Calls = 0;

	void ProcessObjects(DAEmbed_PAVO4::CSimpleConnAreaList& areas) override
	{
		Calls++;
		for (DAEmbed_PAVO4::CSimpleConnArea* area : areas) {
			EXPECT_EQ(nullptr, area->MergedInto) << "processors get roots only";
			Areas.emplace_back(area->left, area->top, area->right, area->bottom, area->PixelCount);
		}
		CConnectedObjectsDestructor::ProcessObjects(areas);
	}
	void OnStripeDone(int y) override { StripesDone.push_back(y); }
	std::vector<TAreaKey> Sorted() const
	{
		std::vector<TAreaKey> sorted = Areas;
		std::sort(sorted.begin(), sorted.end());
		return sorted;
	}
};

} // namespace TextureTest

#include "TextureTestSupport.h"

#include <ZREmbed/DA/Texture/SimpleConnArea.h>

#include <random>

using namespace DAEmbed_PAVO4;
using namespace TextureTest;

namespace {

class SimpleConnAreaTest : public CAreaPoolTest {};

TEST_F(SimpleConnAreaTest, LabellingMatchesFloodFillInsideAnyRectangle)
{
	std::mt19937 random(23);
	Run([&] {
		for (int round = 0; round < 40; round++) {
			const int width = 5 + static_cast<int>(random() % 60);
			const int height = 1 + static_cast<int>(random() % 50);
			const TBitmap bitmap = RleTest::RandomBitmap(random, width, height, 20 + static_cast<int>(random() % 50));
			const CPage page(bitmap);
			const int left = round % 3 == 0 ? 0 : static_cast<int>(random() % width);
			const int right = round % 3 == 0 ? width : left + static_cast<int>(random() % (width - left + 1));
			const int top = static_cast<int>(random() % height);
			const int bottom = top + static_cast<int>(random() % (height - top + 1));
			const int cellSize = 1 + static_cast<int>(random() % 40);
			for (const bool eight : {false, true}) {
				CRecordingProcessor processor;
				const ZObj::CRect rect(left, top, right, bottom);
				const int live = eight ? LabelAreas8(cellSize, page.view, processor, rect)
									   : LabelAreas4(cellSize, page.view, processor, rect);
				const std::vector<TAreaKey> expected = FloodAreas(bitmap, left, top, right, bottom, eight);
				EXPECT_EQ(expected, processor.Sorted()) << "round " << round << (eight ? " 8" : " 4");
				EXPECT_EQ(static_cast<int>(expected.size()), live);
			}
		}
	});
}

TEST_F(SimpleConnAreaTest, CheckersJoinTouchingRunsByTheirRule)
{
	const CConnected4Checker four;
	const CConnected8Checker eight;
	const CConnectedSinglePixelChecker single;
	const struct {
		TRleRun prev, next;
		bool four, eight, single;
	} cases[] = {
		{{0, 5}, {5, 9}, false, true, false}, // diagonal contact only
		{{0, 5}, {4, 9}, true, true, true},	  // one shared column
		{{3, 4}, {3, 4}, true, true, false},  // one-pixel runs never join singly
		{{3, 5}, {4, 6}, true, true, true},	  // two-pixel runs do
		{{3, 5}, {4, 5}, true, true, false},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.four, four.AreConnected(c.prev, c.next));
		EXPECT_EQ(c.eight, eight.AreConnected(c.prev, c.next));
		EXPECT_EQ(c.single, single.AreConnected(c.prev, c.next));
	}
}

TEST_F(SimpleConnAreaTest, UShapeMergesIntoTheLeftArm)
{
	const TBitmap bitmap = Draw({
		"#...#",
		"#...#",
		"#####",
	});
	const CPage page(bitmap);
	Run([&] {
		CSimpleConnAreaList collect;
		CSimpleConnAreaTracker tracker;
		const CConnected4Checker checker;
		tracker.Init(collect, page.width, nullptr, checker);
		tracker.AddRow(page.view.Row(0));
		ASSERT_EQ(2, collect.Count());
		CSimpleConnArea* leftArm = collect.First();
		tracker.AddRow(page.view.Row(1));
		tracker.AddRow(page.view.Row(2));
		ASSERT_EQ(1, collect.Count());
		EXPECT_EQ(leftArm, collect.First());
		EXPECT_EQ(ZObj::CRect(0, 0, 5, 3), static_cast<const ZObj::CRect&>(*leftArm));
		EXPECT_EQ(9, leftArm->PixelCount);
		EXPECT_EQ(1, tracker.LiveAreaCount);
		EXPECT_TRUE(tracker.DeadAreas.IsEmpty());
	});
}

TEST_F(SimpleConnAreaTest, StripesFollowTheCellGrid)
{
	const struct {
		int top, bottom, height, cellSize;
		std::vector<int> stripesDone;
		std::vector<int> flushRows; // rows after which ProcessObjects ran
	} cases[] = {
		{0, 72, 72, 72, {72}, {0, 32, 64, 71}},
		{0, 100, 100, 72, {28}, {0, 32, 64, 71, 96, 99}},
		{10, 150, 150, 72, {72, 78}, {32, 64, 96, 128, 143, 149}},
		{5, 5, 20, 72, {}, {}}, // an empty rectangle only feeds its lead-in rows
	};
	for (const auto& c : cases) {
		TBitmap bitmap(c.height, std::vector<bool>(4));
		const CPage page(bitmap);
		struct CCallRecorder : CConnectedObjectsDestructor {
			CSimpleConnAreaTracker* tracker = nullptr;
			std::vector<int> rows, stripes;
			void ProcessObjects(CSimpleConnAreaList& areas) override
			{
				rows.push_back(tracker->RowIndex - 1);
				CConnectedObjectsDestructor::ProcessObjects(areas);
			}
			void OnStripeDone(int y) override { stripes.push_back(y); }
		} recorder;
		Run([&] {
			CSimpleConnAreaList collect;
			CSimpleConnAreaTracker tracker;
			const CConnected8Checker checker;
			tracker.Init(collect, page.width, nullptr, checker);
			recorder.tracker = &tracker;
			EXPECT_EQ(0, tracker.Run(c.cellSize, page.view, ZObj::CRect(0, c.top, 4, c.bottom), recorder));
			EXPECT_EQ(std::max(c.top, c.bottom), tracker.RowIndex);
		});
		EXPECT_EQ(c.stripesDone, recorder.stripes) << c.top << ".." << c.bottom;
		EXPECT_EQ(c.flushRows, recorder.rows) << c.top << ".." << c.bottom;
	}
}

TEST_F(SimpleConnAreaTest, AreasLeaveOnlyWhenNoLaterRowCanReachThem)
{
	// A tall stroke that is still touched by the last added row stays until it closes; the dot closes early.
	TBitmap bitmap(80, std::vector<bool>(6));
	for (int y = 0; y < 80; y++) {
		bitmap[y][0] = true;
	}
	bitmap[2][4] = true;
	const CPage page(bitmap);
	Run([&] {
		CRecordingProcessor processor;
		LabelAreas8(72, page.view, processor, ZObj::CRect(0, 0, 6, 80));
		const std::vector<TAreaKey> expected{TAreaKey(4, 2, 5, 3, 1), TAreaKey(0, 0, 1, 80, 80)};
		EXPECT_EQ(expected, processor.Areas);
	});
}

TEST_F(SimpleConnAreaTest, AreasNeedAnInstalledPool)
{
	int owner = 0;
	const int result = RunInCallFrame(session, "TextureTest", [&] {
		CreateSessionThreadContext(&owner);
		const bool refused = ModelTest::RaisesInternalError([] { delete new CSimpleConnArea(); });
		DestroySessionThreadContext(&owner);
		EXPECT_TRUE(refused);
	});
	EXPECT_EQ(0, result);
}

} // namespace

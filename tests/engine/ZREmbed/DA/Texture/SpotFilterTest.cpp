#include "TextureTestSupport.h"

#include <ZREmbed/DA/Texture/SpotFilter.h>

#include <random>

using namespace DAEmbed_PAVO4;
using namespace TextureTest;

namespace {

class SpeckFilterTest : public CAreaPoolTest {
protected:
	// The filtered bitmap.
	TBitmap Filter(const TBitmap& bitmap, const CTextureAreaArray& areas, int lookAhead,
				   const CConnectedChecker& checker)
	{
		TBitmap result;
		Run([&] {
			const CPage page(bitmap);
			ZObj::CArray<TRleRun> rows;
			RemoveSpecksInAreas(page.view, areas, lookAhead, checker, rows);
			const PAVO4::CRleImage image = PAVO4::CRleImage::FromRows(rows.GetPtr(), page.view.Height(), page.width);
			result = RleTest::BitmapOf(image);
		});
		return result;
	}
};

CTextureArea Area(int left, int top, int right, int bottom, int speckPixels, int speckSize)
{
	return CTextureArea{ZObj::CRect(left, top, right, bottom), 0, speckPixels, speckSize};
}

// What the filter must give when every speck size is within the look-ahead: a connected area goes when it
// lies inside some texture area and within that area's limits.
TBitmap Expected(const TBitmap& bitmap, const std::vector<CTextureArea>& areas, bool eight)
{
	const int height = static_cast<int>(bitmap.size());
	const int width = static_cast<int>(bitmap[0].size());
	TBitmap result = bitmap;
	for (const TAreaKey& key : FloodAreas(bitmap, 0, 0, width, height, eight)) {
		const auto [l, t, r, b, pixels] = key;
		bool removable = false;
		for (const CTextureArea& a : areas) {
			removable = removable || (a.Rect.left <= l && r <= a.Rect.right && a.Rect.top <= t && b <= a.Rect.bottom &&
									  pixels <= a.SpeckPixels && std::max(r - l, b - t) <= a.SpeckSize);
		}
		if (!removable) {
			continue;
		}
		// No other area shares its box (the test's pages make sure), so clearing the box clears the area.
		for (int y = t; y < b; y++) {
			for (int x = l; x < r; x++) {
				if (bitmap[y][x]) {
					result[y][x] = false;
				}
			}
		}
	}
	return result;
}

TEST_F(SpeckFilterTest, RemovesExactlyTheSmallAreasInsideTextureAreas)
{
	// Sparse random dots, so areas seldom share bounding boxes; the reference clears whole boxes, so pages
	// where two areas' boxes overlap are skipped.
	std::mt19937 random(7);
	int checked = 0;
	for (int round = 0; round < 60; round++) {
		const int width = 20 + static_cast<int>(random() % 40);
		const int height = 10 + static_cast<int>(random() % 40);
		const TBitmap bitmap = RleTest::RandomBitmap(random, width, height, 12);
		const std::vector<TAreaKey> all = FloodAreas(bitmap, 0, 0, width, height, false);
		bool overlapping = false;
		for (size_t i = 0; i < all.size() && !overlapping; i++) {
			for (size_t j = i + 1; j < all.size() && !overlapping; j++) {
				const auto [l1, t1, r1, b1, p1] = all[i];
				const auto [l2, t2, r2, b2, p2] = all[j];
				overlapping = l1 < r2 && l2 < r1 && t1 < b2 && t2 < b1;
			}
		}
		if (overlapping) {
			continue;
		}
		std::vector<CTextureArea> areas;
		for (int k = 0; k < 3; k++) {
			const int l = static_cast<int>(random() % width), t = static_cast<int>(random() % height);
			areas.push_back(Area(l, t, l + 1 + static_cast<int>(random() % (width - l)),
								 t + 1 + static_cast<int>(random() % (height - t)), 1 + static_cast<int>(random() % 4),
								 1 + static_cast<int>(random() % 3)));
		}
		CTextureAreaArray array;
		for (const CTextureArea& a : areas) {
			array.Add(a);
		}
		const CConnected4Checker four;
		EXPECT_EQ(Expected(bitmap, areas, false), Filter(bitmap, array, 3, four)) << "round " << round;
		checked++;
	}
	EXPECT_GT(checked, 10);
}

TEST_F(SpeckFilterTest, AreaEdgesAndLimitsAreInclusive)
{
	// A 2 x 2 square (4 pixels) at columns 4..6, rows 2..4.
	const TBitmap bitmap = Draw({
		"..........",
		"..........",
		"....##....",
		"....##....",
		"..........",
	});
	const CConnected4Checker checker;
	const struct {
		CTextureArea area;
		bool removed;
	} cases[] = {
		{Area(0, 0, 10, 5, 4, 2), true},
		{Area(4, 2, 6, 4, 4, 2), true},	  // the area's edges are the texture area's edges
		{Area(5, 0, 10, 5, 4, 2), false}, // one column outside on the left
		{Area(0, 0, 5, 5, 4, 2), false},  // on the right
		{Area(0, 3, 10, 5, 4, 2), false}, // at the top
		{Area(0, 0, 10, 3, 4, 2), false}, // at the bottom
		{Area(0, 0, 10, 5, 3, 2), false}, // one pixel over the limit
		{Area(0, 0, 10, 5, 4, 1), false}, // one column over the size
	};
	for (const auto& c : cases) {
		CTextureAreaArray areas;
		areas.Add(c.area);
		const TBitmap filtered = Filter(bitmap, areas, 2, checker);
		EXPECT_EQ(!c.removed, filtered[2][4])
			<< c.area.Rect.left << "," << c.area.Rect.top << "," << c.area.Rect.right << "," << c.area.Rect.bottom;
		EXPECT_EQ(filtered[2][4], filtered[3][5]) << "an area goes on all its rows or on none";
	}
	// Either of two overlapping areas can take it.
	CTextureAreaArray two;
	two.Add(Area(0, 0, 10, 5, 1, 1));
	two.Add(Area(3, 1, 8, 5, 4, 2));
	EXPECT_FALSE(Filter(bitmap, two, 2, checker)[2][4]);
}

TEST_F(SpeckFilterTest, TallStrokesStayOnEveryRow)
{
	// A one-pixel vertical stroke 8 rows tall inside an area that allows 8 pixels but only 3 rows.
	TBitmap bitmap(10, std::vector<bool>(5));
	for (int y = 1; y < 9; y++) {
		bitmap[y][2] = true;
	}
	CTextureAreaArray areas;
	areas.Add(Area(0, 0, 5, 10, 8, 3));
	const CConnected4Checker four;
	EXPECT_EQ(bitmap, Filter(bitmap, areas, 3, four)) << "the look-ahead sees it taller than 3 rows";
	// Joined only through runs of two pixels, the stroke falls apart into removable dots.
	const CConnectedSinglePixelChecker single;
	EXPECT_EQ(TBitmap(10, std::vector<bool>(5)), Filter(bitmap, areas, 3, single));
}

TEST_F(SpeckFilterTest, RowsOutsideAreasAreCopiedAndSizeIsKept)
{
	const TBitmap bitmap = Draw({
		"#.#.#.#",
		".......",
		"#.#.#.#",
		"#.#.#.#",
	});
	CTextureAreaArray areas;
	areas.Add(Area(0, 2, 7, 4, 5, 5));
	areas.Add(Area(0, 3, 7, 3, 5, 5)); // covers no row: no effect
	const CConnected8Checker checker;
	const TBitmap filtered = Filter(bitmap, areas, 2, checker);
	ASSERT_EQ(4u, filtered.size());
	EXPECT_EQ(bitmap[0], filtered[0]);
	EXPECT_EQ(std::vector<bool>(7), filtered[2]) << "a row whose runs all went is empty";
	Run([&] {
		const CPage page(bitmap);
		ZObj::CArray<TRleRun> rows;
		EXPECT_INTERNAL_ERROR(RemoveSpecksInAreas(page.view, CTextureAreaArray(), 2, checker, rows));
	});
}

TEST(AreaEventsTest, ActiveAreasStaySortedAndEndsFindTheirArea)
{
	CTextureAreaArray active;
	const CTextureArea a = Area(5, 0, 9, 9, 1, 1), b = Area(1, 2, 3, 4, 1, 1), c = Area(5, 0, 9, 9, 2, 2);
	ApplyAreaEvent(active, CAreaEvent{true, a});
	ApplyAreaEvent(active, CAreaEvent{true, b});
	ApplyAreaEvent(active, CAreaEvent{true, c});
	ASSERT_EQ(3, active.Size());
	EXPECT_EQ(1, active[0].Rect.left);
	const int found = FindActiveArea(active, a);
	EXPECT_TRUE(found == 1 || found == 2) << found;
	ApplyAreaEvent(active, CAreaEvent{false, Area(7, 7, 8, 8, 0, 0)}); // no such area: nothing
	EXPECT_EQ(3, active.Size());
	ApplyAreaEvent(active, CAreaEvent{false, b});
	ApplyAreaEvent(active, CAreaEvent{false, a});
	ASSERT_EQ(1, active.Size());
	EXPECT_EQ(-1, FindActiveArea(active, b));

	CTextureAreaArray areas;
	areas.Add(Area(0, 6, 1, 8, 0, 0));
	areas.Add(Area(0, 3, 1, 3, 0, 0)); // empty: no events
	areas.Add(Area(0, 1, 1, 4, 0, 0));
	ZObj::CArray<CAreaEvent> events;
	MakeAreaEvents(areas, events);
	std::vector<int> rows;
	for (const CAreaEvent& event : events) {
		rows.push_back(event.Row());
	}
	EXPECT_EQ((std::vector<int>{1, 4, 6, 8}), rows);
}

} // namespace

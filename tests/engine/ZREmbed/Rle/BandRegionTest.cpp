#include "RleTestSupport.h"

#include "../ModelTestSupport.h"

#include <ZREmbed/Rle/BandRegion.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace PAVO4;
using namespace RleTest;
using ZObj::CRect;

namespace {

const int Size = 24;

CBandRegion regionOfBitmap(const TBitmap& bitmap)
{
	CBandRegion region;
	for (int y = 0; y < static_cast<int>(bitmap.size()); y++) {
		const std::vector<TRleRun> row = RowsOf(TBitmap{bitmap[y]});
		region.SetRowsFromRuns(row.data(), y, 1);
	}
	return region;
}

TBitmap bitmapOfRegion(const CBandRegion& region)
{
	TBitmap bitmap(Size, std::vector<bool>(Size));
	for (int y = 0; y < Size; y++) {
		for (int x = 0; x < Size; x++) {
			bitmap[y][x] = region.ContainsPoint(x, y);
		}
	}
	return bitmap;
}

std::vector<std::pair<int, int>> bandStarts(const CBandRegion& region)
{
	std::vector<std::pair<int, int>> starts;
	for (int b = 0; b < region.BandCount(); b++) {
		const TBandInterval* list = region.BandList(b);
		starts.emplace_back(region.Bands()[b].Y,
							b + 1 < region.BandCount() && !IsBandSentinel(*list) ? list->Left : -1);
	}
	return starts;
}

TEST(BandRegionTest, AlgebraMatchesPixels)
{
	std::mt19937 random(17);
	for (int round = 0; round < 150; round++) {
		const TBitmap a = RandomBitmap(random, Size, Size, round % 70);
		const TBitmap b = RandomBitmap(random, Size, Size, 35);
		const CBandRegion ra = regionOfBitmap(a);
		const CBandRegion rb = regionOfBitmap(b);
		ASSERT_TRUE(ra.IsValid());
		EXPECT_EQ(bitmapOfRegion(ra), a);
		struct TOp {
			TIntervalListOperation Operation;
			bool (*Pixel)(bool, bool);
		};
		const TOp ops[] = {
			{UnionIntervalLists, [](bool x, bool y) { return x || y; }},
			{IntersectIntervalLists, [](bool x, bool y) { return x && y; }},
			{SubtractIntervalLists, [](bool x, bool y) { return x && !y; }},
			{XorIntervalLists, [](bool x, bool y) { return x != y; }},
		};
		for (const TOp& op : ops) {
			const CBandRegion combined(ra, rb, op.Operation);
			ASSERT_TRUE(combined.IsValid());
			TBitmap expected(Size, std::vector<bool>(Size));
			int area = 0;
			for (int y = 0; y < Size; y++) {
				for (int x = 0; x < Size; x++) {
					expected[y][x] = op.Pixel(a[y][x], b[y][x]);
					area += expected[y][x] ? 1 : 0;
				}
			}
			EXPECT_EQ(bitmapOfRegion(combined), expected);
			EXPECT_EQ(combined.GetArea(), area);
			// Canonical: the same pixels built row by row give the same bands.
			EXPECT_TRUE(combined.IsEqual(regionOfBitmap(expected)));
		}
		bool meet = false;
		bool covers = true;
		for (int y = 0; y < Size; y++) {
			for (int x = 0; x < Size; x++) {
				meet = meet || (a[y][x] && b[y][x]);
				covers = covers && (!b[y][x] || a[y][x]);
			}
		}
		EXPECT_EQ(ra.IntersectsRegion(rb), meet);
		EXPECT_EQ(ra.ContainsRegion(rb), covers);

		std::uniform_int_distribution<int> coordinate(0, Size);
		for (int q = 0; q < 10; q++) {
			int l = coordinate(random);
			int r = coordinate(random);
			int t = coordinate(random);
			int bt = coordinate(random);
			const CRect rect(std::min(l, r), std::min(t, bt), std::max(l, r) + 1, std::max(t, bt) + 1);
			bool all = true;
			bool any = false;
			int inside = 0;
			for (int y = rect.top; y < rect.bottom; y++) {
				for (int x = rect.left; x < rect.right; x++) {
					const bool pixel = y < Size && x < Size && a[y][x];
					all = all && pixel;
					any = any || pixel;
					inside += pixel ? 1 : 0;
				}
			}
			EXPECT_EQ(ra.ContainsRect(rect), all);
			EXPECT_EQ(ra.IntersectsRect(rect), any);
			EXPECT_EQ(ra.GetAreaInRect(rect), inside);
		}
	}
}

TEST(BandRegionTest, BuiltFromRectanglesInAnyOrder)
{
	std::mt19937 random(23);
	for (int round = 0; round < 100; round++) {
		std::vector<CRect> rects;
		std::uniform_int_distribution<int> coordinate(0, Size - 1);
		for (int k = 0; k < 6; k++) {
			int l = coordinate(random);
			int r = coordinate(random);
			int t = coordinate(random);
			int b = coordinate(random);
			rects.push_back(CRect(std::min(l, r), std::min(t, b), std::max(l, r) + 1, std::max(t, b) + 1));
		}
		CBandRegion added;
		for (const CRect& r : rects) {
			added.AddRect(r);
		}
		CBandRegion reversed;
		for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
			reversed.AddRect(*it);
		}
		ZObj::CArray<CRect> list;
		for (const CRect& r : rects) {
			list.Add(r);
		}
		CBandRegion swept;
		swept.SetFromRects(list);
		ASSERT_TRUE(added.IsValid());
		ASSERT_TRUE(swept.IsValid());
		EXPECT_TRUE(added.IsEqual(reversed));
		EXPECT_TRUE(added.IsEqual(swept));
		TBitmap expected(Size, std::vector<bool>(Size));
		for (const CRect& r : rects) {
			for (int y = r.top; y < r.bottom; y++) {
				for (int x = r.left; x < r.right; x++) {
					expected[y][x] = true;
				}
			}
		}
		EXPECT_EQ(bitmapOfRegion(added), expected);

		// Transposition, rectangle lists and scaling up keep the pixels.
		CBandRegion transposed(added);
		transposed.Transpose();
		transposed.Transpose();
		EXPECT_TRUE(transposed.IsEqual(added));
		ZObj::CArray<CRect> pieces;
		added.GetRects(pieces);
		CBandRegion rebuilt;
		rebuilt.SetFromRects(pieces);
		EXPECT_TRUE(rebuilt.IsEqual(added));
		CBandRegion doubled(added);
		doubled.ScaleUpByTwo();
		EXPECT_EQ(doubled.GetArea(), 4 * added.GetArea());
	}
}

TEST(BandRegionTest, SpecifiedCases)
{
	CBandRegion one = CBandRegion::Blank();
	one.AppendRect(CRect(0, 0, 10, 10), BandMinusInfinity);
	EXPECT_EQ(bandStarts(one),
			  (std::vector<std::pair<int, int>>{{BandMinusInfinity, -1}, {0, 0}, {10, -1}, {BandPlusInfinity, -1}}));
	EXPECT_EQ(one.GetBoundingRect(), CRect(0, 0, 10, 10));
	EXPECT_EQ(one.GetArea(), 100);
	EXPECT_TRUE(one.IsRectangle());

	CBandRegion empty = CBandRegion::Blank();
	empty.AppendRect(CRect(5, 5, 5, 9), BandMinusInfinity);
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(empty.GetBoundingRect(), CRect());
	EXPECT_EQ(empty.GetBottom(), BandMinusInfinity);
	EXPECT_FALSE(empty.ContainsRect(CRect(0, 0, 1, 1)));
	EXPECT_FALSE(empty.IntersectsRect(CRect(0, 0, 1, 1)));

	CBandRegion extended(one);
	extended.AddRect(CRect(0, 10, 10, 20));
	EXPECT_EQ(extended.BandCount(), 4);
	EXPECT_EQ(extended.GetBoundingRect(), CRect(0, 0, 10, 20));

	CBandRegion wide(one);
	wide.AddRect(CRect(20, 0, 30, 10));
	EXPECT_EQ(wide.GetMaxBandLength(), 3);
	wide.AddRect(CRect(10, 0, 20, 10));
	EXPECT_EQ(wide.GetMaxBandLength(), 2);
	EXPECT_EQ(wide.GetBoundingRect(), CRect(0, 0, 30, 10));

	ZObj::CArray<CRect> two;
	two.Add(CRect(0, 0, 10, 10));
	two.Add(CRect(5, 5, 15, 15));
	CBandRegion swept;
	swept.SetFromRects(two);
	EXPECT_EQ(bandStarts(swept),
			  (std::vector<std::pair<int, int>>{
				  {BandMinusInfinity, -1}, {0, 0}, {5, 0}, {10, 5}, {15, -1}, {BandPlusInfinity, -1}}));

	const TRleRun runs[] = {{2, 4}, {6, 8}, RleTerminator()};
	CBandRegion painted;
	painted.SetRowsFromRuns(runs, 5, 1);
	EXPECT_EQ(bandStarts(painted),
			  (std::vector<std::pair<int, int>>{{BandMinusInfinity, -1}, {5, 2}, {6, -1}, {BandPlusInfinity, -1}}));
	EXPECT_EQ(painted.GetRowRuns(5), 2);
	EXPECT_EQ(painted.GetRowRuns(7), 0);
	EXPECT_TRUE(IsRleTerminator(painted.CachedRuns()[0]));

	const CBandRegion nothing(one, one, SubtractIntervalLists);
	EXPECT_TRUE(nothing.IsEmpty());
	EXPECT_FALSE(one.ContainsRect(CRect(0, 0, 11, 10)));
	EXPECT_TRUE(one.ContainsRect(CRect(2, 2, 8, 8)));
	EXPECT_FALSE(one.IntersectsRect(CRect(10, 0, 20, 10)));

	CBandRegion negative = CBandRegion::Blank();
	negative.AppendRect(CRect(-5, 0, 3, 2), BandMinusInfinity);
	EXPECT_INTERNAL_ERROR(negative.GetRowRuns(1));
}

TEST(BandRegionTest, ConnectedComponentsAndHoles)
{
	std::mt19937 random(29);
	for (int round = 0; round < 60; round++) {
		const TBitmap bitmap = RandomBitmap(random, Size, Size, 30 + round % 30);
		const CBandRegion region = regionOfBitmap(bitmap);
		CBandRegionArray components;
		if (region.IsEmpty()) {
			continue;
		}
		region.GetConnectedComponents(components);
		// Reference labelling: 4-neighbours and the diagonal from a pixel to the one above and to the right.
		std::vector<std::vector<int>> label(Size, std::vector<int>(Size, -1));
		int labels = 0;
		for (int y = 0; y < Size; y++) {
			for (int x = 0; x < Size; x++) {
				if (!bitmap[y][x] || label[y][x] >= 0) {
					continue;
				}
				std::vector<std::pair<int, int>> stack{{x, y}};
				label[y][x] = labels;
				while (!stack.empty()) {
					const auto [px, py] = stack.back();
					stack.pop_back();
					const int steps[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};
					for (const auto& s : steps) {
						const int nx = px + s[0];
						const int ny = py + s[1];
						if (nx >= 0 && ny >= 0 && nx < Size && ny < Size && bitmap[ny][nx] && label[ny][nx] < 0) {
							label[ny][nx] = labels;
							stack.push_back({nx, ny});
						}
					}
				}
				labels++;
			}
		}
		ASSERT_EQ(components.Size(), labels);
		std::set<int> seen;
		for (const CBandRegion& component : components) {
			ASSERT_TRUE(component.IsValid());
			int which = -1;
			for (int y = 0; y < Size; y++) {
				for (int x = 0; x < Size; x++) {
					if (component.ContainsPoint(x, y)) {
						if (which < 0) {
							which = label[y][x];
						}
						EXPECT_EQ(label[y][x], which);
					} else {
						EXPECT_TRUE(which < 0 || label[y][x] != which || !bitmap[y][x]);
					}
				}
			}
			EXPECT_TRUE(seen.insert(which).second);
		}
	}
	CBandRegion ring;
	ring.AddRect(CRect(0, 0, 9, 9));
	const CBandRegion hole(ring, CBandRegion(), UnionIntervalLists);
	CBandRegion centre;
	centre.AddRect(CRect(3, 3, 6, 6));
	const CBandRegion frame(ring, centre, SubtractIntervalLists);
	CBandRegionArray holes;
	frame.GetHoles(holes);
	ASSERT_EQ(holes.Size(), 1);
	EXPECT_EQ(holes[0].GetBoundingRect(), CRect(3, 3, 6, 6));
	CBandRegionArray none;
	hole.GetHoles(none);
	EXPECT_EQ(none.Size(), 0);
}

TEST(BandRegionTransformsTest, SpecifiedCases)
{
	CBandRegion twoColumns;
	twoColumns.AddRect(CRect(0, 0, 10, 5));
	twoColumns.AddRect(CRect(20, 0, 30, 5));
	ZObj::CArray<CRect> rects;
	twoColumns.GetRects(rects);
	ASSERT_EQ(rects.Size(), 2);
	EXPECT_EQ(rects[0], CRect(0, 0, 10, 5));
	EXPECT_EQ(rects[1], CRect(20, 0, 30, 5));
	CBandRegion().GetRects(rects);
	EXPECT_EQ(rects.Size(), 0);

	CBandRegion apart;
	apart.AddRect(CRect(0, 0, 10, 10));
	apart.AddRect(CRect(20, 15, 30, 25));
	apart.GetConnectedHullRects(rects);
	const CRect expected[] = {{0, 0, 10, 9}, {0, 9, 20, 10}, {10, 10, 20, 14}, {10, 14, 30, 15}, {20, 15, 30, 25}};
	ASSERT_EQ(rects.Size(), 5);
	for (int k = 0; k < 5; k++) {
		EXPECT_EQ(rects[k], expected[k]) << k;
	}
	EXPECT_TRUE(IsRectChain(rects));

	CBandRegion scaled;
	scaled.AddRect(CRect(0, 0, 4, 1));
	scaled.AddRect(CRect(0, 1, 2, 4));
	scaled.Scale(ZObj::rational(1, 2), ZObj::rational(1, 2));
	EXPECT_TRUE(scaled.ContainsRect(CRect(0, 0, 2, 1)));
	EXPECT_TRUE(scaled.ContainsRect(CRect(0, 1, 1, 2)));
	EXPECT_EQ(scaled.GetArea(), 3);
	CBandRegion gone;
	gone.AddRect(CRect(0, 0, 3, 1));
	gone.Scale(ZObj::rational(1, 2), ZObj::rational(1, 2));
	EXPECT_TRUE(gone.IsEmpty());

	CBandRegion intervals;
	intervals.AddRect(CRect(0, 0, 4, 1));
	intervals.AddRect(CRect(6, 0, 10, 1));
	intervals.InflateIntervals(2);
	EXPECT_EQ(intervals.GetBoundingRect(), CRect(-2, 0, 12, 1));
	EXPECT_EQ(intervals.GetMaxBandLength(), 2);
	CBandRegion shrunk;
	shrunk.AddRect(CRect(0, 0, 4, 1));
	shrunk.InflateIntervals(-3);
	EXPECT_TRUE(shrunk.IsEmpty());

	CBandRegion tall;
	tall.AddRect(CRect(0, 2, 10, 4));
	tall.Inflate(0, 0);
	EXPECT_EQ(tall.GetBoundingRect(), CRect(0, 2, 10, 4));
	tall.InflateVertically(2);
	EXPECT_EQ(tall.GetBoundingRect(), CRect(0, 0, 10, 6));
	tall.InflateVertically(-2);
	EXPECT_EQ(tall.GetBoundingRect(), CRect(0, 2, 10, 4));

	CBandRegion turned;
	turned.AddRect(CRect(0, 0, 10, 5));
	turned.Transpose();
	EXPECT_EQ(turned.GetBoundingRect(), CRect(0, 0, 5, 10));

	CBandRegion rows;
	rows.AddRect(CRect(2, 1, 6, 3));
	rows.HalveRows(UnionIntervalLists, HalveIntervalListOuter);
	EXPECT_TRUE(rows.IsValid());
	EXPECT_EQ(rows.GetBoundingRect(), CRect(1, 0, 3, 2));

	TBandInterval list[] = {{1, 5}, {9, 11}, BandSentinel()};
	EXPECT_EQ(HalveIntervalListShifted(list, 1, 1), 3);
	EXPECT_EQ(list[0].Left, 1);
	EXPECT_EQ(list[0].Right, 3);
	EXPECT_EQ(list[1].Left, 5);
	EXPECT_EQ(list[1].Right, 6);
	TBandInterval inner[] = {{1, 4}, {5, 6}, BandSentinel()};
	EXPECT_EQ(HalveIntervalListInner(inner), 2);
	EXPECT_EQ(inner[0].Left, 1);
	EXPECT_EQ(inner[0].Right, 2);

	CBandRegion shifted;
	shifted.AddRect(CRect(0, 0, 4, 4));
	const int offsets[] = {1, 1};
	shifted.ShiftRows(1, offsets, 2);
	EXPECT_TRUE(shifted.IsValid());
	EXPECT_TRUE(shifted.ContainsRect(CRect(1, 1, 5, 3)));
	EXPECT_FALSE(shifted.ContainsPoint(0, 2));
	EXPECT_TRUE(shifted.ContainsRect(CRect(0, 3, 4, 4)));
	EXPECT_EQ(shifted.BandCount(), 6);
}

} // namespace

#include "../ModelTestSupport.h"

#include <ZREmbed/UnSup/RectRegion.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using PAVO4::CRectRegion;
using ZObj::CRect;

namespace {

CRectRegion regionOf(std::initializer_list<CRect> rects)
{
	CRectRegion region;
	for (const CRect& r : rects) {
		region.Rects().Add(r);
	}
	return region;
}

std::vector<CRect> rectsOf(const CRectRegion& region)
{
	return std::vector<CRect>(region.GetPtr(), region.GetPtr() + region.Size());
}

// The plain reference: one span per row (left, right), or none.
struct TSpan {
	bool Covered = false;
	int Left = 0;
	int Right = 0;
};

const int Rows = 40;
const int Columns = 40;

std::vector<TSpan> spansOf(const CRectRegion& region)
{
	std::vector<TSpan> spans(Rows);
	for (int k = 0; k < region.Size(); k++) {
		const CRect& r = region[k];
		for (int y = std::max(0, r.top); y < std::min(Rows, r.bottom); y++) {
			EXPECT_FALSE(spans[y].Covered) << "rows are never shared";
			spans[y] = TSpan{true, r.left, r.right};
		}
	}
	return spans;
}

bool pixelIn(const std::vector<TSpan>& spans, int x, int y)
{
	return spans[y].Covered && x >= spans[y].Left && x < spans[y].Right;
}

bool isCanonical(const CRectRegion& region)
{
	if (!region.IsNormalized()) {
		return false;
	}
	for (int k = 0; k + 1 < region.Size(); k++) {
		const CRect& a = region[k];
		const CRect& b = region[k + 1];
		if (a.bottom == b.top && a.left == b.left && a.right == b.right) {
			return false;
		}
	}
	return true;
}

CRectRegion randomRegion(std::mt19937& random)
{
	CRectRegion region;
	const int count = std::uniform_int_distribution<int>(0, 5)(random);
	std::uniform_int_distribution<int> coordinate(0, Columns - 1);
	for (int i = 0; i < count; i++) {
		int l = coordinate(random);
		int r = coordinate(random);
		int t = coordinate(random);
		int b = coordinate(random);
		region.AddRect(CRect(std::min(l, r), std::min(t, b), std::max(l, r) + 1, std::max(t, b) + 1));
	}
	return region;
}

TEST(RectRegionTest, AddRectCases)
{
	struct TCase {
		std::vector<CRect> Added;
		std::vector<CRect> Expected;
	};
	const TCase cases[] = {
		{{{0, 0, 10, 10}, {5, 5, 5, 9}}, {{0, 0, 10, 10}}},
		{{{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 20}}},
		{{{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 30, 10}}},
		{{{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 10, 5}, {0, 5, 20, 10}, {5, 10, 20, 20}}},
	};
	for (const TCase& c : cases) {
		CRectRegion region;
		for (const CRect& r : c.Added) {
			region.AddRect(r);
		}
		EXPECT_EQ(rectsOf(region), c.Expected);
	}
}

TEST(RectRegionTest, AlgebraMatchesPerPixelReference)
{
	std::mt19937 random(42);
	for (int round = 0; round < 400; round++) {
		const CRectRegion a = randomRegion(random);
		const CRectRegion b = randomRegion(random);
		const std::vector<TSpan> sa = spansOf(a);
		const std::vector<TSpan> sb = spansOf(b);

		CRectRegion united;
		united.SetUnion(a, b);
		CRectRegion common;
		common.SetIntersection(a, b);
		CRectRegion inPlace(a);
		inPlace.Unite(b);
		CRectRegion intersectedInPlace(a);
		intersectedInPlace.Intersect(b);
		ASSERT_TRUE(isCanonical(united));
		ASSERT_TRUE(isCanonical(common));
		EXPECT_EQ(rectsOf(inPlace), rectsOf(united));
		EXPECT_EQ(rectsOf(intersectedInPlace), rectsOf(common));

		const std::vector<TSpan> su = spansOf(united);
		const std::vector<TSpan> si = spansOf(common);
		bool anyCommon = false;
		for (int y = 0; y < Rows; y++) {
			// Union: the row hull of both spans; intersection: the exact overlap.
			TSpan hull = sa[y].Covered ? sa[y] : sb[y];
			if (sa[y].Covered && sb[y].Covered) {
				hull = TSpan{true, std::min(sa[y].Left, sb[y].Left), std::max(sa[y].Right, sb[y].Right)};
			}
			EXPECT_EQ(su[y].Covered, hull.Covered);
			if (hull.Covered) {
				EXPECT_EQ(su[y].Left, hull.Left);
				EXPECT_EQ(su[y].Right, hull.Right);
			}
			for (int x = 0; x < Columns; x++) {
				const bool both = pixelIn(sa, x, y) && pixelIn(sb, x, y);
				EXPECT_EQ(pixelIn(si, x, y), both);
				anyCommon = anyCommon || both;
			}
		}
		EXPECT_EQ(a.IntersectsRegion(b), anyCommon);

		// Rectangle queries against the pixels.
		std::uniform_int_distribution<int> coordinate(0, Columns);
		for (int q = 0; q < 10; q++) {
			int l = coordinate(random);
			int r = coordinate(random);
			int t = coordinate(random);
			int bt = coordinate(random);
			const CRect rect(std::min(l, r), std::min(t, bt), std::max(l, r), std::max(t, bt));
			bool all = true;
			bool any = false;
			for (int y = rect.top; y < rect.bottom && y < Rows; y++) {
				for (int x = rect.left; x < rect.right && x < Columns; x++) {
					all = all && pixelIn(sa, x, y);
					any = any || pixelIn(sa, x, y);
				}
			}
			EXPECT_EQ(a.ContainsRect(rect), all);
			EXPECT_EQ(a.IntersectsRect(rect), any);
			CRectRegion clipped;
			clipped.SetClipped(a, rect);
			ASSERT_TRUE(isCanonical(clipped));
			const std::vector<TSpan> sc = spansOf(clipped);
			for (int y = 0; y < Rows; y++) {
				for (int x = 0; x < Columns; x++) {
					EXPECT_EQ(pixelIn(sc, x, y), pixelIn(sa, x, y) && rect.PtInRect(ZObj::CPoint(x, y)));
				}
			}
		}
		EXPECT_TRUE(united.ContainsRegion(a));
		EXPECT_TRUE(united.ContainsRegion(b));
	}
}

TEST(RectRegionTest, EmptyOperands)
{
	const CRectRegion a = regionOf({{0, 0, 10, 10}});
	CRectRegion empty;
	CRectRegion r(a);
	r.Unite(empty);
	EXPECT_EQ(rectsOf(r), rectsOf(a));
	empty.Unite(a);
	EXPECT_EQ(rectsOf(empty), rectsOf(a));
	r.Intersect(CRectRegion());
	EXPECT_TRUE(r.IsEmpty());
	CRectRegion apart = regionOf({{0, 20, 10, 30}});
	apart.Intersect(a);
	EXPECT_TRUE(apart.IsEmpty());
	CRectRegion clipped(a);
	clipped.IntersectRect(CRect(5, 5, 5, 9));
	EXPECT_TRUE(clipped.IsEmpty());
}

TEST(RectRegionTest, ClipJoinsEqualNeighbours)
{
	CRectRegion r = regionOf({{0, 0, 10, 5}, {0, 5, 20, 10}});
	r.IntersectRect(CRect(0, 0, 10, 10));
	EXPECT_EQ(rectsOf(r), (std::vector<CRect>{{0, 0, 10, 10}}));
}

TEST(RectRegionTest, Queries)
{
	const CRectRegion gap = regionOf({{0, 0, 10, 10}, {0, 15, 10, 25}});
	EXPECT_TRUE(gap.ContainsRect(CRect(5, 5, 5, 5)));
	EXPECT_FALSE(gap.IntersectsRect(CRect(5, 5, 5, 5)));
	EXPECT_FALSE(gap.ContainsRect(CRect(0, 5, 5, 20)));
	EXPECT_EQ(gap.GetInnerLeft(5, 20), 0x7FFFFFFF);
	EXPECT_EQ(gap.GetInnerRight(5, 20), static_cast<int>(0x80000000));
	const CRectRegion steps = regionOf({{0, 0, 10, 5}, {2, 5, 8, 10}});
	EXPECT_EQ(steps.GetInnerLeft(0, 10), 2);
	EXPECT_EQ(steps.GetInnerRight(0, 10), 8);
	EXPECT_EQ(CRectRegion().GetInnerRect(), CRect(static_cast<int>(0x80000000), 0, 0x7FFFFFFF, 0));
	EXPECT_EQ(regionOf({{0, 0, 10, 5}, {20, 5, 30, 10}}).GetInnerRect(), CRect());
	EXPECT_EQ(steps.GetInnerRect(), CRect(2, 0, 8, 10));
	EXPECT_EQ(steps.GetBoundingRect(), CRect(0, 0, 10, 10));
	EXPECT_EQ(steps.GetBoundingRectWithin(CRect(3, 6, 20, 20)), CRect(3, 6, 8, 10));
}

TEST(RectRegionTest, BridgeGapsAndMerge)
{
	struct TCase {
		CRect Upper;
		CRect Lower;
		CRect Connector;
	};
	const TCase cases[] = {
		{{0, 0, 10, 10}, {20, 15, 30, 25}, {10, 10, 20, 15}},
		{{0, 0, 10, 10}, {10, 15, 20, 25}, {9, 10, 10, 15}},
		{{0, 0, 10, 10}, {5, 15, 20, 25}, {5, 10, 10, 15}},
	};
	for (const TCase& c : cases) {
		CRectRegion r = regionOf({c.Upper, c.Lower});
		r.BridgeGaps();
		EXPECT_EQ(rectsOf(r), (std::vector<CRect>{c.Upper, c.Connector, c.Lower}));
	}
	CRectRegion m = regionOf({{0, 0, 10, 5}, {0, 8, 10, 12}});
	m.MergeEqualNeighbours();
	EXPECT_EQ(rectsOf(m), (std::vector<CRect>{{0, 0, 10, 12}}));
}

TEST(RectRegionTest, CropRows)
{
	CRectRegion r = regionOf({{0, 0, 10, 5}, {0, 5, 20, 10}, {5, 10, 20, 20}});
	r.CropRows(3, 12);
	EXPECT_EQ(rectsOf(r), (std::vector<CRect>{{0, 3, 10, 5}, {0, 5, 20, 10}, {5, 10, 20, 12}}));
	r.CropRows(30, 40);
	EXPECT_TRUE(r.IsEmpty());
}

TEST(RectRegionTransformsTest, ScaleTransposeInflate)
{
	CRectRegion s = regionOf({{0, 0, 10, 1}, {0, 1, 4, 4}});
	s.ScaleDown(2);
	EXPECT_EQ(rectsOf(s), (std::vector<CRect>{{0, 0, 5, 1}, {0, 1, 2, 2}}));
	CRectRegion single = regionOf({{0, 0, 10, 1}});
	single.ScaleDown(2);
	EXPECT_TRUE(single.IsEmpty());

	CRectRegion t = regionOf({{0, 0, 10, 5}});
	t.Transpose();
	EXPECT_EQ(rectsOf(t), (std::vector<CRect>{{0, 0, 5, 10}}));
	CRectRegion t2 = regionOf({{0, 0, 10, 5}, {0, 5, 20, 10}});
	t2.Transpose();
	EXPECT_EQ(rectsOf(t2), (std::vector<CRect>{{0, 0, 10, 10}, {5, 10, 10, 20}}));

	CRectRegion e;
	e.Inflate(2, 3);
	EXPECT_EQ(rectsOf(e), (std::vector<CRect>{{-2, -3, 2, 3}}));
	CRectRegion e2;
	e2.Inflate(0, 3);
	EXPECT_TRUE(e2.IsEmpty());
	CRectRegion gone = regionOf({{0, 0, 10, 10}});
	gone.Inflate(-5, 0);
	EXPECT_TRUE(gone.IsEmpty());
}

TEST(RectRegionTransformsTest, Shears)
{
	const CRectRegion source = regionOf({{0, 0, 10, 4}});
	CRectRegion h;
	h.SetShearedHorizontally(source, ZObj::rational(1, 2));
	EXPECT_EQ(rectsOf(h), (std::vector<CRect>{{0, 0, 10, 2}, {1, 2, 11, 4}}));
	CRectRegion zero;
	zero.SetShearedHorizontally(source, ZObj::rational(0, 1));
	EXPECT_EQ(rectsOf(zero), rectsOf(source));
	CRectRegion v;
	v.SetShearedVertically(source, ZObj::rational(0, 1));
	EXPECT_EQ(rectsOf(v), rectsOf(source));
	CRectRegion notEmpty = regionOf({{0, 0, 1, 1}});
	EXPECT_INTERNAL_ERROR(notEmpty.BuildShearedHorizontally(source, ZObj::rational(1, 2)));
	EXPECT_INTERNAL_ERROR(notEmpty.BuildShearedVertically(notEmpty, ZObj::rational(1, 2)));

	// A vertical shear moves every column up by its distance from the left times the slope: with slope
	// 1/1 column x of a one-row rectangle lands on row -x.
	CRectRegion diagonal;
	diagonal.SetShearedVertically(regionOf({{0, 0, 4, 1}}), ZObj::rational(1, 1));
	ASSERT_TRUE(diagonal.IsNormalized());
	for (int x = 0; x < 4; x++) {
		EXPECT_TRUE(diagonal.ContainsRect(CRect(x, -x, x + 1, -x + 1))) << x;
	}
}

TEST(RectRegionTransformsTest, OutlineSmoothing)
{
	CRectRegion notch = regionOf({{0, 0, 20, 10}, {0, 10, 15, 13}, {0, 13, 20, 30}});
	CRectRegion unchanged(notch);
	notch.FillNotches(5);
	EXPECT_EQ(rectsOf(notch), (std::vector<CRect>{{0, 0, 20, 10}, {0, 10, 20, 13}, {0, 13, 20, 30}}));
	unchanged.FillNotches(2);
	EXPECT_EQ(rectsOf(unchanged), (std::vector<CRect>{{0, 0, 20, 10}, {0, 10, 15, 13}, {0, 13, 20, 30}}));

	CRectRegion two = regionOf({{0, 0, 20, 10}, {5, 10, 15, 13}});
	two.CutSpikes(5);
	EXPECT_EQ(rectsOf(two), (std::vector<CRect>{{0, 0, 20, 10}, {5, 10, 15, 13}}));
	CRectRegion spike = regionOf({{5, 0, 20, 10}, {0, 10, 20, 12}, {5, 12, 20, 30}});
	spike.CutSpikes(5);
	EXPECT_EQ(rectsOf(spike), (std::vector<CRect>{{5, 0, 20, 10}, {5, 10, 20, 12}, {5, 12, 20, 30}}));

	CRectRegion ends = regionOf({{0, 0, 4, 2}, {0, 2, 20, 20}});
	ends.TrimNarrowEnds(5, 3);
	EXPECT_EQ(rectsOf(ends), (std::vector<CRect>{{0, 2, 20, 20}}));
}

} // namespace

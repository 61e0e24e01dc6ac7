#include <ZObj/Rect.h>

#include <gtest/gtest.h>

using namespace ZObj;

TEST(RectTest, UnionAndIntersectionTable)
{
	struct TCase {
		CRect a, b, unionRect, intersection;
		bool intersects;
	};
	const CRect zero(0, 0, 0, 0);
	const TCase cases[] = {
		// overlapping
		{CRect(0, 0, 10, 10), CRect(5, 5, 15, 20), CRect(0, 0, 15, 20), CRect(5, 5, 10, 10), true},
		// disjoint
		{CRect(0, 0, 10, 10), CRect(20, 30, 25, 35), CRect(0, 0, 25, 35), zero, false},
		// touching edges share no point (right and bottom are outside)
		{CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), CRect(0, 0, 20, 10), zero, false},
		// containment
		{CRect(-5, -5, 50, 50), CRect(1, 2, 3, 4), CRect(-5, -5, 50, 50), CRect(1, 2, 3, 4), true},
		// an empty rectangle contributes nothing to a union, wherever it lies
		{CRect(100, 100, 100, 200), CRect(1, 2, 3, 4), CRect(1, 2, 3, 4), zero, false},
		{CRect(1, 2, 3, 4), CRect(-50, -50, -60, 70), CRect(1, 2, 3, 4), zero, false},
		{CRect(5, 5, 1, 1), CRect(7, 7, 7, 9), zero, zero, false},
		{zero, CRect(3, 3, 9, 9), CRect(3, 3, 9, 9), zero, false},
		// negative coordinates
		{CRect(-10, -10, -2, -2), CRect(-5, -20, 0, -8), CRect(-10, -20, 0, -2), CRect(-5, -10, -2, -8), true},
	};
	for (const TCase& c : cases) {
		for (int order = 0; order < 2; order++) {
			const CRect& first = order == 0 ? c.a : c.b;
			const CRect& second = order == 0 ? c.b : c.a;
			CRect u;
			EXPECT_EQ(u.UnionRect(first, second), !c.unionRect.IsEmpty());
			EXPECT_EQ(u, c.unionRect);
			CRect i(7, 7, 8, 8);
			EXPECT_EQ(i.IntersectRect(first, second), c.intersects);
			EXPECT_EQ(i, c.intersection);
			EXPECT_EQ(first.Intersects(second), c.intersects);
			EXPECT_EQ(first | second, c.unionRect);
			EXPECT_EQ(first & second, c.intersection);
		}
	}
}

TEST(RectTest, UnionAndIntersectionMayWriteIntoAnArgument)
{
	CRect r(0, 0, 4, 4);
	r.UnionRect(r, CRect(2, 2, 8, 6));
	EXPECT_EQ(r, CRect(0, 0, 8, 6));
	r.IntersectRect(CRect(1, 1, 3, 3), r);
	EXPECT_EQ(r, CRect(1, 1, 3, 3));
	CRect total;
	for (const CRect& part : {CRect(5, 5, 6, 6), CRect(), CRect(-1, 9, 0, 10)}) {
		total |= part;
	}
	EXPECT_EQ(total, CRect(-1, 5, 6, 10));
}

TEST(RectTest, GeometryHelpers)
{
	CRect r(10, 20, 30, 60);
	EXPECT_EQ(r.Width(), 20);
	EXPECT_EQ(r.Height(), 40);
	EXPECT_FALSE(r.IsEmpty());
	EXPECT_TRUE(CRect(0, 0, 0, 5).IsEmpty());
	EXPECT_TRUE(CRect(0, 5, 5, 4).IsEmpty());
	EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
	EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));
	EXPECT_FALSE(r.PtInRect(CPoint(10, 60)));
	EXPECT_TRUE(r.Contains(CRect(10, 20, 30, 60)));
	EXPECT_FALSE(r.Contains(CRect(9, 20, 30, 60)));
	r.OffsetRect(-10, 5);
	EXPECT_EQ(r, CRect(0, 25, 20, 65));
	r.InflateRect(2, 3);
	EXPECT_EQ(r, CRect(-2, 22, 22, 68));
	r.DeflateRect(2, 3);
	EXPECT_EQ(r, CRect(0, 25, 20, 65));
	CRect reversed(5, 9, 1, 2);
	reversed.NormalizeRect();
	EXPECT_EQ(reversed, CRect(1, 2, 5, 9));
	EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
	EXPECT_EQ(CPoint(1, 2) + CPoint(3, 4), CPoint(4, 6));
}

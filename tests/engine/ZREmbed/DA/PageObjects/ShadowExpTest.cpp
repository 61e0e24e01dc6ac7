#include <ZREmbed/DA/PageObjects/ShadowExp.h>

#include <gtest/gtest.h>

#include <vector>

using namespace DAEmbed_PAVO4;
using ZObj::CArray;
using ZObj::CRect;

namespace {

int liveCells = 0;

struct TCell {
	TCell() { liveCells++; }
	~TCell() { liveCells--; }
	CRect Rect;
	int32_t SpeckCount = 0;
	int32_t TinyRuns = 0;
	int32_t TinyRunsClosed = 0;
	int32_t Gain2 = 0;
	int32_t Gain4 = 0;
};

TCell* cell(int l, int t, int r, int b, int specks = 1)
{
	TCell* c = new TCell;
	c->Rect = CRect(l, t, r, b);
	c->SpeckCount = specks;
	c->Gain4 = 2;
	return c;
}

struct TArrays {
	CArray<TCell*> grown;
	CArray<TCell*> weaker;
	~TArrays()
	{
		for (TCell* c : grown) {
			delete c;
		}
		for (TCell* c : weaker) {
			delete c;
		}
	}
};

std::vector<CRect> rects(const CArray<TCell*>& cells)
{
	std::vector<CRect> result;
	for (const TCell* c : cells) {
		result.push_back(c->Rect);
	}
	return result;
}

bool same(const CRect& a, const CRect& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(ShadowExpansionTest, SideShareDecidesMergeWithinAndFromWeaker)
{
	const struct {
		CRect neighbour;
		bool inGrown;
		bool merges;
	} cases[] = {
		{CRect(0, 0, 10, 10), true, true},	  // same height side by side
		{CRect(0, 0, 10, 20), true, false},	  // twice the height: 5L < 6L
		{CRect(0, 0, 10, 20), false, true},	  // cross share: 3L >= 2L
		{CRect(0, 5, 10, 15), true, false},	  // half overlap fails 3/5
		{CRect(0, 5, 10, 15), false, true},	  // and passes 1/3
		{CRect(0, 10, 10, 20), false, false}, // touches only at a corner
	};
	for (const auto& c : cases) {
		{
			TArrays arrays;
			arrays.grown.Add(cell(10, 0, 20, 10, 3));
			(c.inGrown ? arrays.grown : arrays.weaker)
				.Add(cell(c.neighbour.left, c.neighbour.top, c.neighbour.right, c.neighbour.bottom, 4));
			CShadowExpander().Expand(arrays.grown, arrays.weaker);
			if (c.merges) {
				ASSERT_EQ(1, arrays.grown.Size());
				EXPECT_EQ(0, arrays.weaker.Size());
				EXPECT_EQ(7, arrays.grown[0]->SpeckCount);
				EXPECT_EQ(4, arrays.grown[0]->Gain4);
				const CRect& r = arrays.grown[0]->Rect;
				EXPECT_TRUE(same(CRect(0, 0, 20, std::max(10, c.neighbour.bottom)), r));
			} else {
				EXPECT_EQ(c.inGrown ? 2 : 1, arrays.grown.Size());
				EXPECT_EQ(c.inGrown ? 0 : 1, arrays.weaker.Size());
			}
		}
		EXPECT_EQ(0, liveCells);
	}
}

TEST(ShadowExpansionTest, GridRowGrowsIntoOneSortedCellAndCoveredWeakCellsGo)
{
	TArrays arrays;
	// A 3 x 2 block of grid cells given out of order, and weak cells: one inside the block, one below it.
	for (int i = 5; i >= 0; i--) {
		arrays.grown.Add(cell((i % 3) * 10, (i / 3) * 10, (i % 3) * 10 + 10, (i / 3) * 10 + 10));
	}
	arrays.grown.Add(cell(100, 100, 110, 110));
	arrays.weaker.Add(cell(12, 12, 18, 18));
	arrays.weaker.Add(cell(0, 20, 30, 30));
	CShadowExpander().Expand(arrays.grown, arrays.weaker);
	const std::vector<CRect> result = rects(arrays.grown);
	ASSERT_EQ(2u, result.size());
	EXPECT_TRUE(same(CRect(0, 0, 30, 30), result[0]));
	EXPECT_EQ(7, arrays.grown[0]->SpeckCount);
	EXPECT_TRUE(same(CRect(100, 100, 110, 110), result[1]));
	EXPECT_EQ(0, arrays.weaker.Size());
}

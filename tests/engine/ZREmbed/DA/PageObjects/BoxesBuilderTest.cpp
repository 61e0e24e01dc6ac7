#include <ZREmbed/DA/PageObjects/BoxesBuilder.h>

#include <gtest/gtest.h>

#include <vector>

using namespace DAEmbed_PAVO4;
using ZObj::CArray;
using ZObj::CRect;

namespace {

const int Thick = 4;

CRect hLine(int y, int x0, int x1)
{
	return CRect(x0, y, x1, y + Thick);
}
CRect vLine(int x, int y0, int y1)
{
	return CRect(x, y0, x + Thick, y1);
}

struct TResult {
	std::vector<CRect> boxes;
	std::vector<CRect> groups;
};

TResult run(const std::vector<CRect>& horizontal, const std::vector<CRect>& vertical)
{
	CArray<CRect> h;
	CArray<CRect> v;
	for (const CRect& r : horizontal) {
		h.Add(r);
	}
	for (const CRect& r : vertical) {
		v.Add(r);
	}
	CArray<CRect> boxes;
	CArray<CRect> groups;
	CBoxesBuilder(h, v).Run(boxes, groups);
	return TResult{std::vector<CRect>(boxes.begin(), boxes.end()), std::vector<CRect>(groups.begin(), groups.end())};
}

bool same(const CRect& a, const CRect& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A frame of four lines whose outer corner is (x, y); width w, height h.
void frame(std::vector<CRect>& horizontal, std::vector<CRect>& vertical, int x, int y, int w, int h)
{
	horizontal.push_back(hLine(y, x, x + w));
	horizontal.push_back(hLine(y + h - Thick, x, x + w));
	vertical.push_back(vLine(x, y, y + h));
	vertical.push_back(vLine(x + w - Thick, y, y + h));
}

} // namespace

TEST(BoxesBuilderTest, FrameGivesOneBoxAtLineCentres)
{
	std::vector<CRect> h, v;
	frame(h, v, 100, 50, 200, 120);
	const TResult result = run(h, v);
	ASSERT_EQ(1u, result.boxes.size());
	EXPECT_TRUE(same(CRect(102, 52, 298, 168), result.boxes[0]));
	EXPECT_TRUE(result.groups.empty());
}

TEST(BoxesBuilderTest, GroupsSplitTablesFromSmallGroups)
{
	// Three by three cells: nine touching rectangles, one table.
	std::vector<CRect> h, v;
	for (int k = 0; k < 4; k++) {
		h.push_back(hLine(k * 50, 0, 154));
		v.push_back(vLine(k * 50, 0, 154));
	}
	TResult table = run(h, v);
	EXPECT_TRUE(table.boxes.empty());
	EXPECT_EQ(9u, table.groups.size());
	// Two boxes sharing their middle line: a group of two stays boxes; a separate frame touches nothing.
	h = {hLine(0, 0, 204), hLine(60, 0, 204)};
	v = {vLine(0, 0, 64), vLine(100, 0, 64), vLine(200, 0, 64)};
	TResult pair = run(h, v);
	EXPECT_EQ(2u, pair.boxes.size());
	EXPECT_TRUE(pair.groups.empty());
}

TEST(BoxesBuilderTest, NoBoxFromTooFewLinesOrTooNarrowRectangles)
{
	EXPECT_TRUE(run({hLine(0, 0, 100)}, {vLine(0, 0, 100), vLine(96, 0, 100)}).boxes.empty());
	// Vertical lines 10 pixels apart between centres: the rectangle between them is not a box.
	std::vector<CRect> h = {hLine(0, 0, 120), hLine(100, 0, 120)};
	std::vector<CRect> v = {vLine(50, 0, 104), vLine(60, 0, 104)};
	EXPECT_TRUE(run(h, v).boxes.empty());
	// A zero-height line draws nothing and breaks nothing.
	h.push_back(CRect(0, 100, 120, 100));
	EXPECT_TRUE(run(h, v).boxes.empty());
}

TEST(BoxesBuilderTest, DoubleLineFrameStillCloses)
{
	std::vector<CRect> h, v;
	frame(h, v, 0, 0, 300, 200);
	frame(h, v, 8, 8, 284, 184);
	const TResult result = run(h, v);
	ASSERT_FALSE(result.boxes.empty() && result.groups.empty());
	bool outerOrInner = false;
	for (const CRect& box : result.boxes) {
		outerOrInner |= same(box, CRect(2, 2, 298, 198)) || same(box, CRect(10, 10, 290, 190));
	}
	EXPECT_TRUE(outerOrInner);
}

TEST(BoxesBuilderTest, GapCoverageNeedsFourFifthsOfLongGapsAndHalfOfShortOnes)
{
	CArray<CBBPosition> positions;
	positions.Add(CBBPosition{0, 0});
	positions.Add(CBBPosition{100, 100});
	positions.Add(CBBPosition{108, 108});
	const struct {
		int from, to;
		bool first, second;
	} cases[] = {
		{0, 81, true, false},	  // 81 > 80
		{0, 80, false, false},	  // exactly four fifths
		{20, 108, false, true},	  // 8-pixel gap fully covered
		{104, 110, false, false}, // half of a short gap is not enough
		{103, 110, false, true},
	};
	for (const auto& c : cases) {
		CArray<CBBSeparatorRect> segments;
		segments.Add(CBBSeparatorRect{0, 4, c.from, c.to});
		CArray<bool> covered;
		ComputeGapCoverage(positions, segments, covered);
		ASSERT_EQ(2, covered.Size());
		EXPECT_EQ(c.first, covered[0]) << c.from << ".." << c.to;
		EXPECT_EQ(c.second, covered[1]) << c.from << ".." << c.to;
	}
}

TEST(BoxesBuilderTest, LineDrawnInPiecesIsMergedAndSortedAlongItself)
{
	// The top rule comes as two pieces, the right one first and the left one two rows lower: they overlap
	// across the line, so they merge into one line whose range is the union; its pieces are sorted along it
	// before the coverage is measured (taken in input order, the right piece alone would not cover the gap).
	std::vector<CRect> horizontal = {CRect(200, 100, 300, 104), CRect(100, 102, 205, 106), hLine(246, 100, 300)};
	std::vector<CRect> vertical = {vLine(100, 100, 250), vLine(296, 100, 250)};
	const TResult result = run(horizontal, vertical);
	ASSERT_EQ(1u, result.boxes.size());
	EXPECT_TRUE(same(CRect(102, 103, 298, 248), result.boxes[0]));
	EXPECT_TRUE(result.groups.empty());
}

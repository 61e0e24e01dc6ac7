// Region representation, builders, algebra and transforms against per-pixel references.

#include "ImageStructsTestTools.h"

#include <ZObj/Archive.h>
#include <ZObj/File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ImageStructsTest;
using Rgn::CRegion;
using ZObj::CRect;

namespace {

// Named shapes: a table of the cases that stress bands, merges and holes.
struct CShape {
	const char* Name;
	std::vector<CRect> Rects;
};

std::vector<CShape> Shapes()
{
	return {
		{"empty", {}},
		{"pixel", {CRect(3, 4, 4, 5)}},
		{"rectangle", {CRect(-5, -3, 7, 9)}},
		{"ring", {CRect(0, 0, 6, 1), CRect(0, 5, 6, 6), CRect(0, 1, 1, 5), CRect(5, 1, 6, 5)}},
		{"U", {CRect(0, 0, 2, 6), CRect(6, 0, 8, 6), CRect(0, 6, 8, 8)}},
		{"C", {CRect(0, 0, 6, 2), CRect(0, 2, 2, 6), CRect(0, 6, 6, 8)}},
		{"corners", {CRect(0, 0, 2, 2), CRect(2, 2, 4, 4)}},
		{"touching side by side", {CRect(0, 0, 5, 3), CRect(5, 0, 9, 3)}},
		{"stacked equal", {CRect(1, 0, 4, 2), CRect(1, 2, 4, 5)}},
		{"stacked unequal", {CRect(1, 0, 4, 2), CRect(0, 2, 4, 5)}},
		{"two holes", {CRect(0, 0, 9, 5), CRect(20, 20, 21, 21)}},
		{"checker", {CRect(0, 0, 1, 1), CRect(2, 0, 3, 1), CRect(1, 1, 2, 2), CRect(3, 1, 4, 2), CRect(0, 2, 1, 3)}},
	};
}

CRegion ShapeRegion(const CShape& shape)
{
	CRegion region;
	ZObj::CArray<CRect> rects;
	for (const CRect& r : shape.Rects) {
		rects.Add(r);
	}
	region.SetFromRects(rects);
	if (std::string(shape.Name) == "two holes") {
		// A block with two separate holes and a far pixel.
		CRegion holes;
		ZObj::CArray<CRect> holeRects;
		holeRects.Add(CRect(1, 1, 3, 3));
		holeRects.Add(CRect(5, 1, 7, 4));
		holes.SetFromRects(holeRects);
		region.Combine(holes, Rgn::SubtractLines);
	}
	return region;
}

std::vector<TPixels> RandomCases()
{
	std::mt19937 random(20261217);
	std::vector<TPixels> cases;
	for (int i = 0; i < 24; i++) {
		const int left = static_cast<int>(random() % 13) - 6;
		const int top = static_cast<int>(random() % 13) - 6;
		cases.push_back(RandomPixels(random, left, top, 12 + i % 7, 10 + i % 5, 35 + (i * 7) % 40));
	}
	return cases;
}

// Every case: the table shapes and the random masks.
std::vector<TPixels> AllCases()
{
	std::vector<TPixels> cases;
	for (const CShape& shape : Shapes()) {
		cases.push_back(PixelsOf(ShapeRegion(shape)));
	}
	const std::vector<TPixels> random = RandomCases();
	cases.insert(cases.end(), random.begin(), random.end());
	return cases;
}

TPixels Components4(const TPixels& pixels, std::vector<TPixels>& components)
{
	components.clear();
	TPixels left = pixels;
	while (!left.empty()) {
		TPixels component;
		std::vector<std::pair<int, int>> stack{*left.begin()};
		left.erase(left.begin());
		while (!stack.empty()) {
			const auto p = stack.back();
			stack.pop_back();
			component.insert(p);
			const std::pair<int, int> neighbours[4] = {
				{p.first - 1, p.second}, {p.first + 1, p.second}, {p.first, p.second - 1}, {p.first, p.second + 1}};
			for (const auto& n : neighbours) {
				if (left.erase(n) != 0) {
					stack.push_back(n);
				}
			}
		}
		components.push_back(component);
	}
	return pixels;
}

CRect Bounds(const TPixels& pixels)
{
	if (pixels.empty()) {
		return CRect();
	}
	CRect box(pixels.begin()->second, pixels.begin()->first, pixels.begin()->second + 1, pixels.rbegin()->first + 1);
	for (const auto& p : pixels) {
		box.left = std::min(box.left, p.second);
		box.right = std::max(box.right, p.second + 1);
	}
	return box;
}

void ExpectSame(const CRect& a, const CRect& b)
{
	EXPECT_EQ(a.left, b.left);
	EXPECT_EQ(a.top, b.top);
	EXPECT_EQ(a.right, b.right);
	EXPECT_EQ(a.bottom, b.bottom);
}

} // namespace

TEST(RegionTest, EmptyRegionHasOneRepresentation)
{
	CRegion empty;
	CRegion fromEmptyRect;
	fromEmptyRect.SetToRect(CRect(5, 5, 5, 9));
	EXPECT_TRUE(empty.IsValid());
	EXPECT_TRUE(empty.IsEqual(fromEmptyRect));
	EXPECT_EQ(2, empty.BandCount() + 1);
	ExpectSame(CRect(0, 0, 0, 0), empty.GetBoundingBox());
	EXPECT_EQ(0, empty.GetArea());
	EXPECT_EQ(Rgn::MaxRow, empty.GetTop());
	EXPECT_EQ(Rgn::MinRow, empty.GetBottom());
	EXPECT_TRUE(empty.IsRectangle());
}

TEST(RegionTest, BuildersAgreeWithEachOtherAndThePixels)
{
	std::mt19937 random(7);
	for (const TPixels& pixels : AllCases()) {
		const CRegion fromRects = RegionOf(pixels);
		ASSERT_TRUE(fromRects.IsValid());
		EXPECT_EQ(pixels, PixelsOf(fromRects));
		// Rectangles in any order and with duplicates give the same region.
		ZObj::CArray<CRect> rects;
		fromRects.GetRects(rects);
		std::vector<CRect> shuffled(rects.begin(), rects.end());
		shuffled.insert(shuffled.end(), rects.begin(), rects.end());
		std::shuffle(shuffled.begin(), shuffled.end(), random);
		CRegion fromShuffled;
		fromShuffled.SetFromRects(shuffled.data(), static_cast<int>(shuffled.size()));
		EXPECT_TRUE(fromShuffled.IsEqual(fromRects));
		// AddRect row by row, top to bottom.
		CRegion added;
		for (const CRect& r : rects) {
			added.AddRect(r);
			ASSERT_TRUE(added.IsValid());
		}
		EXPECT_TRUE(added.IsEqual(fromRects));
		if (pixels.empty()) {
			continue;
		}
		const CRect box = Bounds(pixels);
		// Bit rows, offset so the set's left edge is bit 0.
		ZObj::CArray<CRegion::TBitRow> bitRows;
		bitRows.SetSize(box.Height());
		for (const auto& p : pixels) {
			bitRows[p.first - box.top].Set(p.second - box.left);
		}
		CRegion fromBits;
		fromBits.BuildFromBitRows(bitRows, ZObj::CPoint(box.left, box.top));
		EXPECT_TRUE(fromBits.IsValid());
		EXPECT_TRUE(fromBits.IsEqual(fromRects));
		// Run-length lines, with a leading empty line.
		std::vector<TRow> rows(box.Height() + 1, TRow(box.Width(), false));
		for (const auto& p : pixels) {
			rows[p.first - box.top + 1][p.second - box.left] = true;
		}
		const std::vector<Image::CRleStroke> lines = LinesOf(rows);
		CRegion fromLines;
		fromLines.BuildFromRleLines(lines.data(), static_cast<int>(rows.size()), ZObj::CPoint(box.left, box.top - 1));
		EXPECT_TRUE(fromLines.IsValid());
		EXPECT_TRUE(fromLines.IsEqual(fromRects));
	}
}

TEST(RegionTest, BitRowsOfDifferentWordCountsAndFullWords)
{
	ZObj::CArray<CRegion::TBitRow> rows;
	rows.SetSize(3);
	rows[0].Set(3);
	rows[1].Set(3);
	rows[1].SetBitCount(200); // more words, the extra ones zero
	for (int i = 0; i < 64; i++) {
		rows[2].Set(i);
	}
	CRegion region;
	region.BuildFromBitRows(rows, ZObj::CPoint(0, 0));
	EXPECT_TRUE(region.IsValid());
	// Bands: empty from the top, rows 0-1, row 2, empty from row 3; then the end entry.
	EXPECT_EQ(5, region.BandCount() + 1);
	EXPECT_TRUE(region.ContainsRect(CRect(0, 2, 64, 3)));
	EXPECT_FALSE(region.ContainsPoint(64, 2));
}

TEST(RegionTest, SetRectEdgeRows)
{
	CRegion top;
	top.SetToRect(CRect(0, Rgn::MinRow, 4, 3));
	EXPECT_TRUE(top.IsValid());
	EXPECT_FALSE(top.Strokes()[0].End == Rgn::MinRow);
	EXPECT_EQ(Rgn::MinRow, top.GetBoundingBox().top);
	EXPECT_EQ(1272, InternalErrorLine([&] { top.GetArea(); }));
	CRegion bottom;
	bottom.SetToRect(CRect(0, 2, 4, Rgn::MaxRow));
	EXPECT_TRUE(bottom.IsValid());
	EXPECT_EQ(3, bottom.BandCount() + 1);
	EXPECT_FALSE(bottom.ContainsPoint(1, Rgn::MaxRow));
	EXPECT_TRUE(bottom.ContainsPoint(1, Rgn::MaxRow - 1));
}

TEST(RegionTest, RleLinesBuilderChecksItsArguments)
{
	CRegion region;
	EXPECT_EQ(526, InternalErrorLine([&] { region.BuildFromRleLines(nullptr, 1, ZObj::CPoint()); }));
	EXPECT_EQ(527, InternalErrorLine([&] { region.BuildFromRleLines(Image::EmptyRleLine(), 0, ZObj::CPoint()); }));
	EXPECT_TRUE(region.IsValid());
}

TEST(RegionTest, SetAlgebraMatchesPixels)
{
	const std::vector<TPixels> cases = AllCases();
	struct COperation {
		Rgn::TLineOperation Operation;
		std::function<bool(bool, bool)> Rule;
	};
	const COperation operations[] = {
		{Rgn::IntersectLines, [](bool a, bool b) { return a && b; }},
		{Rgn::UniteLines, [](bool a, bool b) { return a || b; }},
		{Rgn::XorLines, [](bool a, bool b) { return a != b; }},
		{Rgn::SubtractLines, [](bool a, bool b) { return a && !b; }},
	};
	for (std::size_t i = 0; i < cases.size(); i++) {
		const std::size_t j = (i * 7 + 3) % cases.size();
		const CRegion a = RegionOf(cases[i]);
		const CRegion b = RegionOf(cases[j]);
		for (const COperation& op : operations) {
			CRegion combined = a;
			combined.Combine(b, op.Operation);
			ASSERT_TRUE(combined.IsValid());
			EXPECT_EQ(Combine(cases[i], cases[j], op.Rule), PixelsOf(combined)) << "cases " << i << ", " << j;
			EXPECT_TRUE(CRegion::CombineToNew(a, b, op.Operation).IsEqual(combined));
		}
		// With itself.
		CRegion self = a;
		self.Combine(self, Rgn::UniteLines);
		EXPECT_TRUE(self.IsEqual(a));
		self.Combine(self, Rgn::XorLines);
		EXPECT_TRUE(self.IsEqual(CRegion()));
	}
}

TEST(RegionTest, LineOperationsJoinTouchingStrokes)
{
	using Rgn::MakeStroke;
	const Rgn::CStroke t = Rgn::TerminatorStroke();
	const Rgn::CStroke a[] = {MakeStroke(0, 5), t};
	const Rgn::CStroke b[] = {MakeStroke(5, 8), t};
	const Rgn::CStroke c[] = {MakeStroke(3, 8), t};
	const Rgn::CStroke d[] = {MakeStroke(0, 10), t};
	const Rgn::CStroke e[] = {MakeStroke(2, 4), t};
	Rgn::CStroke out[8];
	ASSERT_EQ(2, Rgn::UniteLines(a, b, out));
	EXPECT_EQ(MakeStroke(0, 8), out[0]);
	EXPECT_EQ(1, Rgn::IntersectLines(a, b, out));
	ASSERT_EQ(2, Rgn::XorLines(a, b, out));
	EXPECT_EQ(MakeStroke(0, 8), out[0]);
	ASSERT_EQ(3, Rgn::XorLines(a, c, out));
	EXPECT_EQ(MakeStroke(0, 3), out[0]);
	EXPECT_EQ(MakeStroke(5, 8), out[1]);
	ASSERT_EQ(3, Rgn::XorLines(d, e, out));
	EXPECT_EQ(MakeStroke(0, 2), out[0]);
	EXPECT_EQ(MakeStroke(4, 10), out[1]);
	ASSERT_EQ(3, Rgn::ComplementLine(e, out));
	EXPECT_EQ(MakeStroke(Rgn::MinRow, 2), out[0]);
	EXPECT_EQ(MakeStroke(4, Rgn::MaxRow), out[1]);
	// Strokes that reach the ends of the 32-bit line.
	const Rgn::CStroke right[] = {MakeStroke(0, Rgn::MaxRow), t};
	const Rgn::CStroke rightPart[] = {MakeStroke(5, Rgn::MaxRow), t};
	const Rgn::CStroke left[] = {MakeStroke(Rgn::MinRow, 3), t};
	ASSERT_EQ(2, Rgn::XorLines(right, rightPart, out));
	EXPECT_EQ(MakeStroke(0, 5), out[0]);
	ASSERT_EQ(3, Rgn::XorLines(right, left, out));
	EXPECT_EQ(MakeStroke(Rgn::MinRow, 0), out[0]);
	EXPECT_EQ(MakeStroke(3, Rgn::MaxRow), out[1]);
	ASSERT_EQ(2, Rgn::XorLines(rightPart, &t, out));
	EXPECT_EQ(MakeStroke(5, Rgn::MaxRow), out[0]);
	ASSERT_EQ(2, Rgn::ComplementLine(&t, out));
	EXPECT_EQ(MakeStroke(Rgn::MinRow, Rgn::MaxRow), out[0]);
}

TEST(RegionTest, TouchingRectanglesMerge)
{
	CRegion sideBySide;
	sideBySide.SetFromRects(std::vector<CRect>{CRect(0, 0, 5, 3), CRect(5, 0, 9, 3)}.data(), 2);
	ASSERT_EQ(3, sideBySide.BandCount());
	EXPECT_EQ(Rgn::MakeStroke(0, 9), sideBySide.Strokes()[sideBySide.Bands()[1].FirstStroke]);
	EXPECT_TRUE(sideBySide.IsRectangle());
	CRegion stacked;
	stacked.SetFromRects(std::vector<CRect>{CRect(1, 0, 4, 2), CRect(1, 2, 4, 5)}.data(), 2);
	EXPECT_EQ(3, stacked.BandCount());
	EXPECT_TRUE(stacked.IsRectangle());
}

TEST(RegionTest, BandsStartWhereEitherRegionChanges)
{
	CRegion a;
	a.SetToRect(CRect(0, 0, 5, 3));
	CRegion b;
	b.SetToRect(CRect(0, 3, 5, 6));
	a.Combine(b, Rgn::UniteLines);
	CRegion expected;
	expected.SetToRect(CRect(0, 0, 5, 6));
	EXPECT_TRUE(a.IsEqual(expected));
	EXPECT_TRUE(a.IsRectangle());
}

TEST(RegionTest, MeasuresMatchPixels)
{
	std::mt19937 random(99);
	const std::vector<TPixels> cases = AllCases();
	for (std::size_t i = 0; i < cases.size(); i++) {
		const TPixels& pixels = cases[i];
		const CRegion region = RegionOf(pixels);
		EXPECT_EQ(static_cast<int>(pixels.size()), region.GetArea());
		ExpectSame(Bounds(pixels), region.GetBoundingBox());
		for (int y = -9; y < 22; y++) {
			for (int x = -9; x < 22; x++) {
				ASSERT_EQ(pixels.count(std::make_pair(y, x)) != 0, region.ContainsPoint(x, y)) << x << "," << y;
			}
		}
		for (int k = 0; k < 40; k++) {
			const int l = static_cast<int>(random() % 30) - 10;
			const int t = static_cast<int>(random() % 30) - 10;
			const CRect r(l, t, l + static_cast<int>(random() % 8), t + static_cast<int>(random() % 8));
			int inside = 0;
			for (int y = r.top; y < r.bottom; y++) {
				for (int x = r.left; x < r.right; x++) {
					inside += static_cast<int>(pixels.count(std::make_pair(y, x)));
				}
			}
			const int size = r.Width() * r.Height();
			EXPECT_EQ(inside, region.GetAreaInRect(r));
			EXPECT_EQ(inside > 0, region.IntersectsRect(r));
			if (size > 0) {
				EXPECT_EQ(inside == size, region.ContainsRect(r));
			}
			bool within = true;
			for (const auto& p : pixels) {
				within = within && p.second >= r.left && p.second < r.right && p.first >= r.top && p.first < r.bottom;
			}
			EXPECT_EQ(within, region.IsInsideRect(r));
		}
		const TPixels& other = cases[(i * 5 + 1) % cases.size()];
		const CRegion otherRegion = RegionOf(other);
		const TPixels common = Combine(pixels, other, [](bool a, bool b) { return a && b; });
		EXPECT_EQ(static_cast<int>(common.size()), region.GetIntersectionArea(otherRegion));
		EXPECT_EQ(!common.empty(), region.IntersectsRegion(otherRegion));
		EXPECT_EQ(common.size() == other.size(), region.ContainsRegion(otherRegion));
		EXPECT_EQ(region.GetArea(), region.GetAreaInRect(region.GetBoundingBox()));
		EXPECT_EQ(region.GetArea(), region.GetIntersectionArea(region));
	}
}

TEST(RegionTest, ShapePredicates)
{
	struct CCase {
		std::vector<CRect> Rects;
		bool Rectangle;
	};
	const CCase cases[] = {
		{{CRect(0, 0, 4, 4)}, true},
		{{CRect(0, 0, 4, 2), CRect(0, 2, 4, 5)}, true},
		{{CRect(0, 0, 4, 2), CRect(0, 2, 5, 5)}, false},
		{{CRect(0, 0, 3, 1), CRect(0, 2, 3, 3), CRect(0, 1, 1, 2), CRect(2, 1, 3, 2)}, false},
	};
	for (const CCase& c : cases) {
		CRegion region;
		region.SetFromRects(c.Rects.data(), static_cast<int>(c.Rects.size()));
		EXPECT_EQ(c.Rectangle, region.IsRectangle());
	}
	CRegion square;
	square.SetToRect(CRect(2, 2, 5, 5));
	EXPECT_TRUE(square.ContainsPoint(2, 3));
	EXPECT_FALSE(square.ContainsPoint(5, 3));
	EXPECT_FALSE(square.IntersectsRect(CRect(5, 2, 8, 5)));
	EXPECT_FALSE(square.IntersectsRect(CRect(2, 5, 5, 8)));
	EXPECT_EQ(3, square.GetMaxLineStrokes() + 1);
}

TEST(RegionTest, ComponentsAndHolesMatchFloodFill)
{
	for (const TPixels& pixels : AllCases()) {
		const CRegion region = RegionOf(pixels);
		std::vector<TPixels> expected;
		Components4(pixels, expected);
		ZObj::CArray<CRegion> components;
		region.GetConnectivityComponents(components);
		std::vector<TPixels> found;
		for (const CRegion& c : components) {
			ASSERT_TRUE(c.IsValid());
			found.push_back(PixelsOf(c));
		}
		std::sort(expected.begin(), expected.end());
		std::sort(found.begin(), found.end());
		EXPECT_EQ(expected, found);
		// Holes: background components inside the bounding box that touch none of its sides.
		const CRect box = Bounds(pixels);
		TPixels background;
		for (int y = box.top; y < box.bottom; y++) {
			for (int x = box.left; x < box.right; x++) {
				if (pixels.count(std::make_pair(y, x)) == 0) {
					background.insert(std::make_pair(y, x));
				}
			}
		}
		std::vector<TPixels> backgroundParts;
		Components4(background, backgroundParts);
		std::vector<TPixels> expectedHoles;
		for (const TPixels& part : backgroundParts) {
			const CRect b = Bounds(part);
			if (b.left != box.left && b.top != box.top && b.right != box.right && b.bottom != box.bottom) {
				expectedHoles.push_back(part);
			}
		}
		ZObj::CArray<CRegion> holes;
		region.GetHoles(holes);
		std::vector<TPixels> foundHoles;
		for (const CRegion& h : holes) {
			foundHoles.push_back(PixelsOf(h));
		}
		std::sort(expectedHoles.begin(), expectedHoles.end());
		std::sort(foundHoles.begin(), foundHoles.end());
		EXPECT_EQ(expectedHoles, foundHoles);
	}
}

TEST(RegionTest, ComponentOrder)
{
	// Three blobs: by top row, then left to right.
	CRegion blobs;
	blobs.SetFromRects(std::vector<CRect>{CRect(10, 0, 12, 2), CRect(0, 0, 2, 3), CRect(5, 5, 6, 6)}.data(), 3);
	ZObj::CArray<CRegion> components;
	blobs.GetConnectivityComponents(components);
	ASSERT_EQ(3, components.Size());
	EXPECT_EQ(0, components[0].GetBoundingBox().left);
	EXPECT_EQ(10, components[1].GetBoundingBox().left);
	EXPECT_EQ(5, components[2].GetBoundingBox().left);
	// A U whose right arm starts higher: one component, at the position of the left arm's root, which is
	// created after the lone pixel's.
	CRegion u;
	u.SetFromRects(
		std::vector<CRect>{CRect(20, 1, 21, 2), CRect(6, 0, 8, 8), CRect(0, 2, 2, 8), CRect(0, 8, 8, 9)}.data(), 4);
	u.GetConnectivityComponents(components);
	ASSERT_EQ(2, components.Size());
	EXPECT_EQ(20, components[0].GetBoundingBox().left);
	EXPECT_EQ(36, components[1].GetArea());
	// Two squares touching at a corner are two components; the empty region has none.
	CRegion corners;
	corners.SetFromRects(std::vector<CRect>{CRect(0, 0, 2, 2), CRect(2, 2, 4, 4)}.data(), 2);
	corners.GetConnectivityComponents(components);
	EXPECT_EQ(2, components.Size());
	CRegion().GetConnectivityComponents(components);
	EXPECT_EQ(0, components.Size());
	CRegion().GetHoles(components);
	EXPECT_EQ(0, components.Size());
}

TEST(RegionTest, TransformsMatchPixels)
{
	for (const TPixels& pixels : AllCases()) {
		const CRegion region = RegionOf(pixels);
		// Offset.
		CRegion moved = region;
		moved.Offset(-3, 5);
		TPixels expected;
		for (const auto& p : pixels) {
			expected.insert(std::make_pair(p.first + 5, p.second - 3));
		}
		EXPECT_EQ(expected, PixelsOf(moved));
		// Transpose, twice.
		CRegion transposed = region;
		transposed.Transpose();
		expected.clear();
		for (const auto& p : pixels) {
			expected.insert(std::make_pair(p.second, p.first));
		}
		EXPECT_EQ(expected, PixelsOf(transposed));
		transposed.Transpose();
		EXPECT_TRUE(transposed.IsEqual(region));
		// Doubling.
		CRegion doubled = region;
		doubled.ZoomIn2();
		expected.clear();
		for (const auto& p : pixels) {
			for (int k = 0; k < 4; k++) {
				expected.insert(std::make_pair(2 * p.first + k / 2, 2 * p.second + k % 2));
			}
		}
		EXPECT_EQ(expected, PixelsOf(doubled));
		// Halving: any pixel of the 2 x 2 cell, or all of them.
		TPixels any;
		TPixels all;
		std::map<std::pair<int, int>, int> cellCounts;
		auto floor2 = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
		for (const auto& p : pixels) {
			cellCounts[std::make_pair(floor2(p.first), floor2(p.second))]++;
		}
		for (const auto& c : cellCounts) {
			any.insert(c.first);
			if (c.second == 4) {
				all.insert(c.first);
			}
		}
		CRegion expand = region;
		expand.ZoomOut2(Rgn::UniteLines, Rgn::HalveLineExpand);
		ASSERT_TRUE(expand.IsValid());
		EXPECT_EQ(any, PixelsOf(expand));
		CRegion shrink = region;
		shrink.ZoomOut2(Rgn::IntersectLines, Rgn::HalveLineShrink);
		ASSERT_TRUE(shrink.IsValid());
		EXPECT_EQ(all, PixelsOf(shrink));
		// Dilation and erosion by rows and columns.
		for (int amount : {-2, -1, 1, 2}) {
			CRegion horizontal = region;
			horizontal.DilateHorizontally(amount);
			CRegion vertical = region;
			vertical.DilateVertically(amount);
			ASSERT_TRUE(horizontal.IsValid());
			ASSERT_TRUE(vertical.IsValid());
			TPixels expectedH;
			TPixels expectedV;
			const int reach = amount > 0 ? amount : -amount;
			for (int y = -12; y < 30; y++) {
				for (int x = -12; x < 30; x++) {
					int hits = 0;
					int vhits = 0;
					for (int d = -reach; d <= reach; d++) {
						hits += static_cast<int>(pixels.count(std::make_pair(y, x + d)));
						vhits += static_cast<int>(pixels.count(std::make_pair(y + d, x)));
					}
					if (amount > 0 ? hits > 0 : hits == 2 * reach + 1) {
						expectedH.insert(std::make_pair(y, x));
					}
					if (amount > 0 ? vhits > 0 : vhits == 2 * reach + 1) {
						expectedV.insert(std::make_pair(y, x));
					}
				}
			}
			EXPECT_EQ(expectedH, PixelsOf(horizontal)) << amount;
			EXPECT_EQ(expectedV, PixelsOf(vertical)) << amount;
		}
		// Dilation in both directions: a box around every pixel.
		CRegion grown = region;
		grown.Dilate(1, 2);
		expected.clear();
		for (const auto& p : pixels) {
			for (int dy = -2; dy <= 2; dy++) {
				for (int dx = -1; dx <= 1; dx++) {
					expected.insert(std::make_pair(p.first + dy, p.second + dx));
				}
			}
		}
		EXPECT_EQ(expected, PixelsOf(grown));
	}
}

TEST(RegionTest, HalvingEdgeCases)
{
	CRegion pixel;
	pixel.SetToRect(CRect(-1, -1, 0, 0));
	pixel.ZoomOut2(Rgn::UniteLines, Rgn::HalveLineExpand);
	EXPECT_EQ((TPixels{{-1, -1}}), PixelsOf(pixel));
	pixel.SetToRect(CRect(3, 5, 4, 6));
	pixel.ZoomOut2(Rgn::UniteLines, Rgn::HalveLineExpand);
	EXPECT_EQ((TPixels{{2, 1}}), PixelsOf(pixel));
	pixel.SetToRect(CRect(3, 5, 4, 6));
	pixel.ZoomOut2(Rgn::IntersectLines, Rgn::HalveLineShrink);
	EXPECT_TRUE(pixel.IsEqual(CRegion()));
	CRegion square;
	square.SetToRect(CRect(2, 2, 4, 4));
	square.ZoomOut2(Rgn::IntersectLines, Rgn::HalveLineShrink);
	EXPECT_EQ((TPixels{{1, 1}}), PixelsOf(square));
}

TEST(RegionTest, ScaleKeepsThinPartsInsideTheBox)
{
	CRegion lineAndBlock;
	lineAndBlock.SetFromRects(std::vector<CRect>{CRect(4, 0, 5, 6), CRect(8, 0, 10, 2)}.data(), 2);
	lineAndBlock.Scale(1, 2, 1, 2);
	EXPECT_TRUE(lineAndBlock.ContainsRect(CRect(2, 0, 3, 3)));
	CRegion lineAlone;
	lineAlone.SetToRect(CRect(4, 0, 5, 6));
	lineAlone.Scale(1, 2, 1, 2);
	EXPECT_TRUE(lineAlone.IsEqual(CRegion()));
	CRegion block;
	block.SetToRect(CRect(-4, 2, 6, 8));
	block.Scale(3, 2, 1, 3);
	CRegion expected;
	expected.SetToRect(CRect(-6, 0, 9, 2));
	EXPECT_TRUE(block.IsEqual(expected));
}

TEST(RegionTest, ResultsBeyondThe32BitPlaneAreClamped)
{
	// Scaled coordinates that leave the 32-bit range stop at its edges instead of wrapping.
	CRegion block;
	block.SetToRect(CRect(-5000, 1, 5000, 3));
	block.Scale(1000000, 1, 1, 1);
	EXPECT_TRUE(block.IsValid());
	EXPECT_EQ(Rgn::MinRow, block.GetBoundingBox().left);
	EXPECT_EQ(Rgn::MaxRow, block.GetBoundingBox().right);
	CRegion unbounded;
	unbounded.SetToRect(CRect(Rgn::MinRow, 0, Rgn::MaxRow, 2));
	unbounded.DilateHorizontally(3);
	EXPECT_TRUE(unbounded.IsValid());
	unbounded.DilateVertically(2);
	EXPECT_TRUE(unbounded.IsValid());
	EXPECT_TRUE(unbounded.ContainsPoint(0, -2));
}

TEST(RegionTest, DilationEdgeCases)
{
	CRegion stroke;
	stroke.SetToRect(CRect(0, 0, 4, 1));
	stroke.DilateHorizontally(-2);
	EXPECT_TRUE(stroke.IsEqual(CRegion()));
	CRegion two;
	two.SetFromRects(std::vector<CRect>{CRect(0, 0, 2, 1), CRect(3, 0, 5, 1)}.data(), 2);
	two.DilateHorizontally(1);
	CRegion expected;
	expected.SetToRect(CRect(-1, 0, 6, 1));
	EXPECT_TRUE(two.IsEqual(expected));
	CRegion tall;
	tall.SetToRect(CRect(0, 0, 3, 3));
	tall.DilateVertically(-1);
	expected.SetToRect(CRect(0, 1, 3, 2));
	EXPECT_TRUE(tall.IsEqual(expected));
}

TEST(RegionTest, ShiftLinesAndSetRleLineMatchPixels)
{
	std::mt19937 random(5);
	for (const TPixels& pixels : RandomCases()) {
		const int y = static_cast<int>(random() % 12) - 6;
		ZObj::CArray<ZObj::int32> offsets;
		std::vector<int> shift;
		for (int k = 0; k < 7; k++) {
			shift.push_back(k % 3 == 0 ? 0 : static_cast<int>(random() % 5) - 2);
			offsets.Add(shift.back());
		}
		CRegion shifted = RegionOf(pixels);
		shifted.ShiftLines(offsets, y);
		ASSERT_TRUE(shifted.IsValid());
		TPixels expected;
		for (const auto& p : pixels) {
			const int k = p.first - y;
			expected.insert(std::make_pair(p.first, p.second + (k >= 0 && k < 7 ? shift[k] : 0)));
		}
		EXPECT_EQ(expected, PixelsOf(shifted));
		// Rows y .. y + 2 replaced by one run-length line.
		TRow row(20, false);
		for (int x = 0; x < 20; x++) {
			row[x] = random() % 3 == 0;
		}
		const std::vector<Image::CRleStroke> line = LineOf(row);
		CRegion painted = RegionOf(pixels);
		painted.SetRleLine(line.data(), y, 3);
		ASSERT_TRUE(painted.IsValid());
		expected.clear();
		for (const auto& p : pixels) {
			if (p.first < y || p.first >= y + 3) {
				expected.insert(p);
			}
		}
		for (int r = y; r < y + 3; r++) {
			for (int x = 0; x < 20; x++) {
				if (row[x]) {
					expected.insert(std::make_pair(r, x));
				}
			}
		}
		EXPECT_EQ(expected, PixelsOf(painted));
	}
	// Painting rows top to bottom appends.
	CRegion rows;
	TPixels expected;
	for (int y = 0; y < 6; y++) {
		TRow row(9, false);
		row[y] = row[8 - y] = true;
		const std::vector<Image::CRleStroke> line = LineOf(row);
		rows.SetRleLine(line.data(), y, 1);
		ASSERT_TRUE(rows.IsValid());
		expected.insert(std::make_pair(y, y));
		expected.insert(std::make_pair(y, 8 - y));
	}
	EXPECT_EQ(expected, PixelsOf(rows));
}

TEST(RegionTest, RleLineOfARow)
{
	CRegion region;
	region.SetFromRects(std::vector<CRect>{CRect(2, 0, 5, 4), CRect(8, 2, 9, 4)}.data(), 2);
	EXPECT_EQ("(2,5)", Text(region.GetRleLine(1)));
	EXPECT_EQ("(2,5)(8,9)", Text(region.GetRleLine(3)));
	EXPECT_EQ("(2,5)(8,9)", Text(region.GetRleLine(2)));
	EXPECT_EQ("", Text(region.GetRleLine(10)));
	EXPECT_EQ("", Text(region.GetRleLine(Rgn::MaxRow)));
	CRegion negative;
	negative.SetToRect(CRect(-1, 0, 3, 1));
	EXPECT_EQ(2021, InternalErrorLine([&] { negative.GetRleLine(0); }));
	CRegion wide;
	wide.SetToRect(CRect(0, 0, 32767, 1));
	EXPECT_EQ(2021, InternalErrorLine([&] { wide.GetRleLine(0); }));
	// A failed fill leaves no cached half line behind: asking again fails again.
	CRegion tail;
	tail.SetFromRects(std::vector<CRect>{CRect(0, 0, 2, 1), CRect(4, 0, 40000, 1)}.data(), 2);
	EXPECT_EQ(2021, InternalErrorLine([&] { tail.GetRleLine(0); }));
	EXPECT_EQ(2021, InternalErrorLine([&] { tail.GetRleLine(0); }));
}

TEST(RegionTest, BandBoxesAndConnectors)
{
	CRegion region;
	region.SetFromRects(std::vector<CRect>{CRect(0, 0, 2, 2), CRect(5, 3, 8, 5)}.data(), 2);
	ZObj::CArray<CRect> boxes;
	region.GetBandBoxes(boxes);
	ASSERT_EQ(2, boxes.Size());
	EXPECT_EQ(1981, InternalErrorLine([&] { Rgn::AddRowConnectors(boxes); }));
	region.GetConnectedBandBoxes(boxes);
	// The vertical connector spans the gap between the columns; the row connectors chain the rest.
	ASSERT_EQ(4, boxes.Size());
	ExpectSame(CRect(0, 0, 2, 1), boxes[0]);
	ExpectSame(CRect(0, 1, 5, 2), boxes[1]);
	ExpectSame(CRect(2, 2, 8, 3), boxes[2]);
	ExpectSame(CRect(5, 3, 8, 5), boxes[3]);
	EXPECT_TRUE(Rgn::IsRunChain(boxes));
	// Diagonal neighbours get a one-row connector.
	CRegion diagonal;
	diagonal.SetFromRects(std::vector<CRect>{CRect(0, 0, 2, 3), CRect(2, 3, 4, 5)}.data(), 2);
	diagonal.GetConnectedBandBoxes(boxes);
	EXPECT_TRUE(Rgn::IsRunChain(boxes));
	ASSERT_EQ(3, boxes.Size());
	ExpectSame(CRect(0, 0, 2, 2), boxes[0]);
	ExpectSame(CRect(0, 2, 4, 3), boxes[1]);
}

TEST(RegionTest, StoredFormRoundTripsAndRejectsBadRectangles)
{
	for (const TPixels& pixels : AllCases()) {
		const CRegion region = RegionOf(pixels);
		ZObj::CMemoryFile file;
		{
			ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
			CRegion copy = region;
			copy.Serialize(archive);
			archive.Close();
		}
		file.Seek(0, ZObj::CBaseFile::SP_Begin);
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
		CRegion loaded;
		loaded.Serialize(archive);
		EXPECT_TRUE(loaded.IsEqual(region));
	}
	// One rectangle with right < left.
	const ZObj::int32 bad[] = {1, 5, 0, 3, 2};
	ZObj::CMemoryFile badFile(bad, sizeof(bad));
	ZObj::CArchive badArchive(&badFile, ZObj::CArchive::D_Load);
	CRegion target;
	target.SetToRect(CRect(0, 0, 1, 1));
	EXPECT_EQ("ERR_BAD_ARCHIVE", CheckErrorName([&] { target.Serialize(badArchive); }));
	EXPECT_EQ(1, target.GetArea());
	// A count that the stored bytes cannot hold.
	const ZObj::int32 forged[] = {1000000, 0, 0, 1, 1};
	ZObj::CMemoryFile forgedFile(forged, sizeof(forged));
	ZObj::CArchive forgedArchive(&forgedFile, ZObj::CArchive::D_Load);
	EXPECT_EQ("ERR_BAD_ARCHIVE", CheckErrorName([&] { target.Serialize(forgedArchive); }));
}

TEST(RegionTest, CopiesAndMovesKeepTheRegion)
{
	const CRegion region = RegionOf(RandomCases()[3]);
	CRegion copy(region);
	EXPECT_TRUE(copy.IsEqual(region));
	CRegion moved(std::move(copy));
	EXPECT_TRUE(moved.IsEqual(region));
	EXPECT_TRUE(copy.IsValid());
	EXPECT_TRUE(copy.IsEqual(CRegion()));
	CRegion assigned;
	assigned = moved;
	EXPECT_TRUE(assigned.IsEqual(region));
	// Self-assignment, through a reference so that the compiler does not reject it as a mistake.
	const CRegion& self = assigned;
	assigned = self;
	EXPECT_TRUE(assigned.IsEqual(region));
	ZObj::CArray<CRegion> many;
	for (int i = 0; i < 20; i++) {
		many.Add(region);
	}
	EXPECT_TRUE(many[19].IsEqual(region));
}

// Approximating line, axis-parallel segments, rotation and rational scaling, and the bar-area bounds.

#include "../BarcodeTestSupport.h"

#include <Barcode/Common/ApproximatingLine.h>
#include <Barcode/Common/AreaBounds.h>
#include <Barcode/Common/Segments.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;
using ZObj::CPoint;

namespace {

ZObj::CArray<CPoint> pointsOf(const std::vector<std::pair<int, int>>& list)
{
	ZObj::CArray<CPoint> points;
	for (const auto& p : list) {
		points.Add(CPoint(p.first, p.second));
	}
	return points;
}

} // namespace

TEST(ApproximatingLineTest, FitsAlongTheLongerAxis)
{
	CApproximatingLine line;
	line.B = 7;
	line.Approximate(pointsOf({{3, 4}}), 0, 0);
	EXPECT_EQ(CApproximatingLine::S_Degenerate, line.State);
	EXPECT_EQ(7, line.B);
	line.Approximate(pointsOf({{0, 5}, {3, 5}, {9, 5}}), 0, 2);
	EXPECT_EQ(CApproximatingLine::S_Constant, line.State);
	EXPECT_FALSE(line.IsSteep);
	EXPECT_DOUBLE_EQ(5, line.B);
	line.Approximate(pointsOf({{4, 0}, {4, 3}, {4, 8}}), 0, 2);
	EXPECT_TRUE(line.IsSteep);
	EXPECT_EQ(CApproximatingLine::S_Constant, line.State);
	EXPECT_DOUBLE_EQ(4, line.B);
	line.Approximate(pointsOf({{0, 1}, {1, 3}, {2, 5}, {3, 7}}), 0, 3);
	EXPECT_EQ(CApproximatingLine::S_General, line.State);
	EXPECT_TRUE(line.IsSteep); // y spans 6, x spans 3
	EXPECT_NEAR(0.5, line.K, 1e-12);
	line.Approximate(pointsOf({{0, 0}, {2, 2}}), 0, 1);
	EXPECT_FALSE(line.IsSteep); // equal spans are not steep
	EXPECT_NEAR(1, line.K, 1e-12);
	const double distance = line.DistanceToPoint(CPoint(0, 2));
	EXPECT_NEAR(std::sqrt(2.0), distance, 1e-12);
	EXPECT_TRUE(line.IsPointCloser(CPoint(0, 2), 2));
	line.Approximate(pointsOf({{0, 0}, {0, 3}}), 0, 1);
	EXPECT_FALSE(line.IsPointCloser(CPoint(3, 0), 3));
	EXPECT_BARCODE_ERROR(line.Approximate(pointsOf({{0, 0}}), 0, 1));
}

TEST(SegmentTest, Crossings)
{
	struct Case {
		CPoint a1, a2, b1, b2;
		int result;
		CPoint point;
	};
	const Case cases[] = {
		{{0, 5}, {4, 5}, {4, 5}, {9, 5}, 1, {4, 5}}, {{0, 5}, {5, 5}, {4, 5}, {9, 5}, 2, {0, 0}},
		{{0, 5}, {9, 5}, {3, 0}, {3, 9}, 1, {3, 5}}, {{0, 5}, {9, 5}, {10, 0}, {10, 9}, 0, {0, 0}},
		{{2, 2}, {2, 2}, {0, 2}, {5, 2}, 1, {2, 2}}, {{1, 0}, {1, 4}, {1, 4}, {1, 6}, 1, {1, 4}},
	};
	for (const Case& c : cases) {
		CHorizontalOrVerticalSegment a(c.a1, c.a2);
		CHorizontalOrVerticalSegment b(c.b1, c.b2);
		CPoint point(0, 0);
		EXPECT_EQ(c.result, a.Intersect(b, point));
		if (c.result == 1) {
			EXPECT_EQ(c.point.x, point.x);
			EXPECT_EQ(c.point.y, point.y);
		}
	}
	CHorizontalOrVerticalSegment s(CPoint(0, 5), CPoint(4, 5));
	EXPECT_EQ(1, s.GetOrientation());
	s.Transpose();
	EXPECT_EQ(2, s.GetOrientation());
	EXPECT_BARCODE_ERROR(CHorizontalOrVerticalSegment(CPoint(0, 0), CPoint(1, 1)));
}

TEST(SegmentTest, RotationAndScaling)
{
	const std::vector<std::string> rows = {"#..", ".##"};
	struct Case {
		double angle;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{0, {"#..", ".##"}},		{360, {"#..", ".##"}}, {90, {".#", "#.", "#."}},
		{-270, {".#", "#.", "#."}}, {180, {"##.", "..#"}}, {270, {".#", ".#", "#."}},
	};
	for (const Case& c : cases) {
		CRLEImageHolder image = ImageFromRows(rows);
		RotateRleImage(image, c.angle);
		EXPECT_EQ(c.expected, RowsOf(*image)) << c.angle;
	}
	// A 45-degree turn of a horizontal bar gives a diagonal as long as the bar.
	CRLEImageHolder bar = ImageFromRows({"##########"});
	RotateRleImage(bar, 45 - 90);
	EXPECT_EQ(10, bar->CountBlackPixels());
	EXPECT_TRUE(bar->IsValid());
	ZObj::CArray<int32> values;
	values.Add(5);
	values.Add(-5);
	MultiplyByRational(values, 1, 2);
	EXPECT_EQ(3, values[0]);
	EXPECT_EQ(-2, values[1]);
}

TEST(AreaBoundsTest, FindsTheBarsOfASyntheticSymbol)
{
	// Bars of widths 2 and 4 with gaps of 2, from column 30 to 70, on lines 10..29 of a 100 x 40 image,
	// with a stray dot far to the left.
	std::vector<std::string> rows(40, std::string(100, '.'));
	for (int y = 10; y < 30; y++) {
		int x = 30;
		for (int bar = 0; x < 70; bar++) {
			const int width = bar % 3 == 0 ? 4 : 2;
			for (int k = 0; k < width; k++) {
				rows[y][x + k] = '#';
			}
			x += width + 2;
		}
	}
	rows[20][3] = '#';
	CRLEImageHolder image = ImageFromRows(rows);
	CHistogram profile(0, image->Width);
	ZObj::CArray<int32> shifts;
	CRect rect;
	FindBarcodeArea(profile, shifts, rect, *image, true, 300, 7, false, true, true);
	EXPECT_LE(rect.top, 10);
	EXPECT_GE(rect.top, 8);
	EXPECT_EQ(30, rect.bottom);
	EXPECT_EQ(rect.bottom - rect.top, shifts.Size());
	EXPECT_GE(rect.left, 20);
	EXPECT_LE(rect.left, 30);
	EXPECT_GE(rect.right, 70);
	EXPECT_LE(rect.right, 80);
	for (int i = 0; i < shifts.Size(); i++) {
		EXPECT_EQ(0, shifts[i]);
	}
	CRect clipped(-1, -2, 200, 40);
	EXPECT_FALSE(ClipRectToRleImage(*image, clipped));
	EXPECT_EQ(0, clipped.left);
	EXPECT_EQ(99, clipped.right);
	EXPECT_EQ(39, clipped.bottom);
}

// Corners of regions: squares upright and turned by 45 degrees, and regions without area.

#include "../BarcodeTestSupport.h"

#include <Barcode/Matrix/ConvexPointsFinder.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Barcodes_PAVO4;
using ZObj::CPoint;

namespace {

CRegionStretches Square(int left, int top, int size)
{
	CRegionStretches region;
	for (int y = top; y < top + size; y++) {
		region.push_back(TPlateauStretch{y, left, left + size});
	}
	return region;
}

// A diamond: the square turned by 45 degrees, its corners in the centre's row and column.
CRegionStretches Diamond(int cx, int cy, int radius)
{
	CRegionStretches region;
	for (int y = cy - radius; y <= cy + radius; y++) {
		const int half = radius - std::abs(y - cy);
		region.push_back(TPlateauStretch{y, cx - half, cx + half + 1});
	}
	return region;
}

} // namespace

TEST(ConvexPointsFinder, CornersOfSquares)
{
	CornerQuad quad;
	ASSERT_TRUE(CConvexPointsFinder::FindCorners(quad, Square(3, 5, 10)));
	const CPoint upright[4] = {CPoint(3, 5), CPoint(12, 5), CPoint(12, 14), CPoint(3, 14)};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(quad.Points[i].x, upright[i].x) << i;
		EXPECT_EQ(quad.Points[i].y, upright[i].y) << i;
	}
	// Turned by 45 degrees: the farthest point from the centre lies in the centre's column, the dividing
	// line is horizontal; the corners come back in reading order all the same.
	ASSERT_TRUE(CConvexPointsFinder::FindCorners(quad, Diamond(20, 20, 8)));
	const CPoint turned[4] = {CPoint(12, 20), CPoint(20, 12), CPoint(28, 20), CPoint(20, 28)};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(quad.Points[i].x, turned[i].x) << i;
		EXPECT_EQ(quad.Points[i].y, turned[i].y) << i;
	}
}

TEST(ConvexPointsFinder, RegionsWithoutAreaHaveNoCorners)
{
	CornerQuad quad;
	EXPECT_FALSE(CConvexPointsFinder::FindCorners(quad, {}));
	// One pixel high: top and bottom corners share their line.
	EXPECT_FALSE(CConvexPointsFinder::FindCorners(quad, {TPlateauStretch{4, 2, 30}}));
	EXPECT_BARCODE_ERROR(CConvexPointsFinder::OrderCorners(quad, {CPoint(0, 0), CPoint(1, 1)}));
}

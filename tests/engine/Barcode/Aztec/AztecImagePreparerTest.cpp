// The measuring pieces of the Aztec preparer on small hand-made inputs.

#include "../BarcodeTestSupport.h"

#include <Barcode/Aztec/AztecImagePreparer.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

TEST(AztecImagePreparer, StrayReferenceLinePointsAreDroppedBeforeTheFit)
{
	std::vector<CPoint> points = {CPoint(0, 100), CPoint(10, 101), CPoint(20, 100), CPoint(30, 101), CPoint(40, 160)};
	CAztecImagePreparer::FilterLinePoints(300, points);
	ASSERT_EQ(points.size(), 4u);
	EXPECT_EQ(CAztecImagePreparer::FitLineSlope(points), ZObj::rational(1, 50));
	// All points on one vertical: no slope.
	EXPECT_BARCODE_ERROR(CAztecImagePreparer::FitLineSlope({CPoint(5, 1), CPoint(5, 9)}));
}

TEST(AztecImagePreparer, CornersOfRegions)
{
	struct TCase {
		std::vector<TPlateauStretch> Region;
		bool Found;
		CPoint Corners[4];
	} cases[] = {
		// An axis-parallel square: its corner pixels.
		{{{0, 2, 6}, {1, 2, 6}, {2, 2, 6}, {3, 2, 6}}, true, {CPoint(2, 0), CPoint(5, 0), CPoint(5, 3), CPoint(2, 3)}},
		// One line high: top and bottom corners share their line.
		{{{4, 0, 10}}, false, {}},
		{{}, false, {}},
	};
	for (const TCase& c : cases) {
		CornerQuad quad;
		ASSERT_EQ(CConvexPointsFinder::FindCorners(quad, CAztecRegion(c.Region).Stretches()), c.Found);
		for (int i = 0; c.Found && i < 4; i++) {
			EXPECT_EQ(quad.Points[i].x, c.Corners[i].x) << i;
			EXPECT_EQ(quad.Points[i].y, c.Corners[i].y) << i;
		}
	}
}

TEST(AztecImagePreparer, SymbolBoundsStopAtTheEmptyLinesNearestTheCentre)
{
	// A 60-pixel block (a line counts as empty below 1 black pixel) with a speck above it.
	std::vector<std::string> rows(100, std::string(100, '.'));
	rows[5][50] = '#';
	for (int y = 20; y < 80; y++) {
		rows[static_cast<size_t>(y)].replace(20, 60, std::string(60, '#'));
	}
	const CRect bounds = CAztecImagePreparer::FindSymbolBounds(*ImageFromRows(rows));
	EXPECT_EQ(bounds.left, 20);
	EXPECT_EQ(bounds.top, 20);
	EXPECT_EQ(bounds.right, 80);
	EXPECT_EQ(bounds.bottom, 80);
	// A blank middle half sets the threshold to 0: nothing is empty and the bounds are the whole image.
	const CRect whole =
		CAztecImagePreparer::FindSymbolBounds(*ImageFromRows(std::vector<std::string>(20, "#..................#")));
	EXPECT_EQ(whole.left, 0);
	EXPECT_EQ(whole.top, 0);
	EXPECT_EQ(whole.right, 20);
	EXPECT_EQ(whole.bottom, 20);
}

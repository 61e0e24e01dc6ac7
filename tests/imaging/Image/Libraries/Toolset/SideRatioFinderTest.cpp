// Aspect ratios of rectangles seen in perspective.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/SideRatioFinder.h"
#include "Image/Libraries/Toolset/Quadrangle.h"

#include <cmath>

using namespace Image;
using ZObj::CPoint;

namespace {

// A width x height rectangle turned by ax about the x axis and ay about the y axis, at distance z, seen by a
// pinhole camera of focal length `focal` (35-mm equivalent) centred on the image.
Morvane::Geometry::CPolygon projected(double width, double height, double ax, double ay, double z, double focal,
									  int imageWidth, int imageHeight)
{
	const double f = std::max(imageWidth, imageHeight) * focal / 36;
	const double corners[4][2] = {
		{-width / 2, -height / 2}, {width / 2, -height / 2}, {width / 2, height / 2}, {-width / 2, height / 2}};
	CPoint points[4];
	for (int i = 0; i < 4; i++) {
		const double x = corners[i][0];
		const double y = corners[i][1] * std::cos(ax);
		double depth = corners[i][1] * std::sin(ax);
		const double xr = x * std::cos(ay) + depth * std::sin(ay);
		depth = -x * std::sin(ay) + depth * std::cos(ay) + z;
		points[i] = CPoint(static_cast<int>(std::lround(f * xr / depth + imageWidth / 2)),
						   static_cast<int>(std::lround(f * y / depth + imageHeight / 2)));
	}
	return CreateQuadrangle(points, 4, false);
}

} // namespace

TEST(AspectRatioFinderTest, RectanglesAndBounds)
{
	CAspectRatioFinder finder;
	CAspectRatioParams params;
	params.Quadrangle = CreateQuadrangle(ZObj::CRect(100, 50, 400, 250));
	params.ImageWidth = 1000;
	params.ImageHeight = 800;
	struct {
		double Focal;
		double Bound;
	} cases[] = {{35, 0.07}, {-1, 0.1}, {0, 0.05}};
	for (auto& c : cases) {
		params.FocalLength = c.Focal;
		const CAspectRatioEstimate estimate = finder.Find(params);
		EXPECT_NEAR(1.5, estimate.Ratio, 1e-12) << c.Focal;
		EXPECT_NEAR((1 - c.Bound) * 1.5, estimate.LowerBound, 1e-12);
		EXPECT_NEAR((1 + c.Bound) * 1.5, estimate.UpperBound, 1e-12);
	}
	EXPECT_NEAR(1.5, finder.FindRatio({100, 50}, {400, 50}, {100, 250}, {400, 250}, ZObj::CSize(1000, 800)), 1e-12);
	for (double bad : {-2.0, -0.5}) {
		params.FocalLength = bad;
		EXPECT_INTERNAL_ERROR(finder.Find(params));
	}
}

TEST(AspectRatioFinderTest, PerspectiveOfAnA4Sheet)
{
	CAspectRatioFinder finder;
	CAspectRatioParams params;
	params.ImageWidth = 3000;
	params.ImageHeight = 4000;
	params.FocalLength = 28;
	params.Quadrangle = projected(210, 297, 0.3, -0.2, 600, 28, 3000, 4000);
	EXPECT_TRUE(IsConvex(params.Quadrangle));
	EXPECT_NEAR(210.0 / 297, finder.Find(params).Ratio, 0.005);
	// Without the focal length the estimate is rougher, but its bounds hold the true ratio.
	params.FocalLength = 0;
	const CAspectRatioEstimate rough = finder.Find(params);
	EXPECT_LT(rough.LowerBound, 210.0 / 297);
	EXPECT_GT(rough.UpperBound, 210.0 / 297);
}

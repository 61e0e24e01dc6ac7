// Undistorted sizes of document quadrangles.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/ProjectedSizeAdjuster.h"

#include <cmath>

using namespace Image;
using ZObj::CPoint;

TEST(PerspectiveSizeAdjusterTest, RectanglesTrapezoidsAndRatios)
{
	EXPECT_DOUBLE_EQ(1.025, GetPerspectiveStretchFactor(0));
	EXPECT_DOUBLE_EQ(1.4, GetPerspectiveStretchFactor(25));
	EXPECT_DOUBLE_EQ(3, GetPerspectiveStretchFactor(60));
	EXPECT_DOUBLE_EQ(1, GetPerspectiveStretchFactor(-100));

	CPerspectiveHints hints;
	CPerspectiveSizeAdjuster adjuster;
	const CPoint rectangle[4] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
	adjuster.Init(rectangle, hints, ZObj::CSize(200, 100));
	EXPECT_EQ(ZObj::CSize(100, 50), adjuster.GetAdjustedSize());

	// Top 60, bottom 100, equal legs of 82: the legs are the less parallel pair, so the height stretches by
	// the factor of the angle under which the vanishing point (50, -120) sees the reference segment.
	const CPoint trapezoid[4] = {{20, 0}, {80, 0}, {0, 80}, {100, 80}};
	adjuster.Init(trapezoid, hints, ZObj::CSize(200, 100));
	const double ux = -900 - 50.0, uy = 0 + 120.0, vx = 1100 - 50.0, vy = 100 + 120.0;
	const double t = std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180 / M_PI;
	EXPECT_EQ(ZObj::CSize(100, static_cast<int>(std::floor(82 * GetPerspectiveStretchFactor(t)))),
			  adjuster.GetAdjustedSize());
	adjuster.SetAspectRatio(2);
	EXPECT_EQ(ZObj::CSize(100, 50), adjuster.GetAdjustedSize());
	EXPECT_INTERNAL_ERROR(adjuster.SetAspectRatio(0));

	// Parallel legs (a parallelogram): no vanishing point, the size stays (W, H).
	const CPoint parallelogram[4] = {{20, 0}, {120, 0}, {0, 50}, {100, 50}};
	adjuster.Init(parallelogram, hints, ZObj::CSize(200, 100));
	EXPECT_EQ(ZObj::CSize(100, 53), adjuster.AdjustHeight(100, 53));
	EXPECT_EQ(ZObj::CSize(40000, 53), adjuster.AdjustWidth(40000, 53));
	// A width above the image size limit that goes through an adjustment comes back limited.
	adjuster.Init(trapezoid, hints, ZObj::CSize(200, 100));
	EXPECT_EQ(32512, adjuster.AdjustHeight(40000, 82).cx);
}

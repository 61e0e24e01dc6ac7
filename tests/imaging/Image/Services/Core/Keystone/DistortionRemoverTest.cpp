#include "../../Transforms/TransformsTestTools.h"

#include <Image/Services/Core/Keystone/DistortionRemover.h>

#include <cmath>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<CRemovePerspectiveDistortion> remover(std::initializer_list<CPoint> corners)
{
	CPtr<CRemovePerspectiveDistortion> result(new CRemovePerspectiveDistortion());
	const CPoint* c = corners.begin();
	result->SetCorner0(c[0]);
	result->SetCorner1(c[1]);
	result->SetCorner2(c[2]);
	result->SetCorner3(c[3]);
	return result;
}

} // namespace

// A picture put into perspective by OpenCV comes back upright, within interpolation error.
TEST(RemovePerspectiveDistortionTest, UndoesAPerspectiveView)
{
	const CPixels picture = RandomPixels(80, 60, 1, 0, true);
	const CPoint corners[4] = {CPoint(20, 15), CPoint(125, 25), CPoint(115, 100), CPoint(10, 90)};
	std::ostringstream args;
	for (const CPoint& c : corners) {
		args << c.x << " " << c.y << " ";
	}
	args << 140 << " " << 110;
	const CPixels photo = Reference("quadrangle", picture, args.str());
	CPtr<CRemovePerspectiveDistortion> remove = remover({corners[0], corners[1], corners[2], corners[3]});
	EXPECT_TRUE(remove->IsConvex());
	remove->SetTargetSize(80, 60);
	const CPixels upright = PixelsOf(remove->Apply(MakeImage(photo), nullptr));
	ASSERT_EQ(80, upright.Width);
	ASSERT_EQ(60, upright.Height);
	double total = 0;
	int count = 0;
	for (int y = 3; y < 57; y++) {
		for (int x = 3; x < 77; x++) {
			const int difference = std::abs(upright.At(x, y) - picture.At(x, y));
			ASSERT_LE(difference, 12) << x << "," << y;
			total += difference;
			count++;
		}
	}
	EXPECT_LT(total / count, 2.0);
	// The converter carries the photo's corner onto the result's origin.
	const CPtr<ICoordinatesConverter> converter = remove->CreateCoordinatesConverter(CSize(140, 110));
	CFPoint corner(20, 15);
	converter->MapFPointForward(corner, false);
	EXPECT_NEAR(0, corner.x, 1e-9);
	EXPECT_NEAR(0, corner.y, 1e-9);
	// Without an explicit size the estimate keeps the quadrangle's area and a ratio near the picture's.
	CPtr<CRemovePerspectiveDistortion> estimate = remover({corners[0], corners[1], corners[2], corners[3]});
	estimate->SetFocalLength(-1);
	const CPtr<IImage> estimated = estimate->Apply(MakeImage(photo), nullptr);
	const CSize size = ImageSizeOf(estimated);
	EXPECT_NEAR(80.0 / 60.0, static_cast<double>(size.cx) / size.cy, 0.25);
}

TEST(RemovePerspectiveDistortionTest, Settings)
{
	// A rectangle with an explicit size takes the parallelogram path.
	CPtr<CRemovePerspectiveDistortion> remove =
		remover({CPoint(10, 10), CPoint(110, 10), CPoint(110, 60), CPoint(10, 60)});
	remove->SetTargetSize(200, 100);
	const CPtr<ICoordinatesConverter> converter = remove->CreateCoordinatesConverter(CSize(300, 300));
	const double expected[9] = {2, 0, -20, 0, 2, -20, 0, 0, 1};
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(expected[i], (&remove->GetMatrix().m[0][0])[i], 1e-12) << i;
	}
	CPoint p(110, 60);
	converter->MapPointForward(p, false);
	EXPECT_EQ(CPoint(200, 100), p);
	// Counter-clockwise corners are not convex.
	EXPECT_FALSE(remover({CPoint(10, 10), CPoint(10, 60), CPoint(110, 60), CPoint(110, 10)})->IsConvex());
	EXPECT_INTERNAL_ERROR(remove->SetAspectRatio(0.5));
	EXPECT_EQ("none", Raised([&] {
				  remove->SetAspectRatio(0);
				  remove->SetAspectRatio(1.414);
			  }));
	EXPECT_INTERNAL_ERROR(remove->SetFocalLength(-0.5));
	EXPECT_EQ("none", Raised([&] {
				  remove->SetFocalLength(-1);
				  remove->SetFocalLength(0);
			  }));
	EXPECT_INTERNAL_ERROR(remove->SetTargetSize(-1, 5));
	remove->SetTargetSize(300, 400);
	remove->SetTargetSize(0, 0);
	remove->CreateCoordinatesConverter(CSize(500, 500));
	EXPECT_EQ(CSize(300, 400), remove->CreateCoordinatesConverter(CSize(500, 500))->GetTargetSize());
	// Three corners on one line.
	CPtr<CRemovePerspectiveDistortion> line = remover({CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), CPoint(10, 20)});
	line->SetTargetSize(10, 10);
	EXPECT_INTERNAL_ERROR(line->Apply(MakeImage(RandomPixels(30, 30, 1, 1)), nullptr));
	// Corners far outside the image: twice the area needs more than 64 bits and the size stops at the source's.
	const int far = 1600000000;
	CPtr<CRemovePerspectiveDistortion> huge =
		remover({CPoint(-far, -far), CPoint(far, -far), CPoint(far, far), CPoint(-far, far)});
	EXPECT_TRUE(huge->IsConvex());
	EXPECT_EQ(CSize(100, 80), huge->CreateCoordinatesConverter(CSize(100, 80))->GetTargetSize());
	// The result never exceeds the source.
	CPtr<CRemovePerspectiveDistortion> whole = remover({CPoint(0, 0), CPoint(100, 0), CPoint(100, 50), CPoint(0, 50)});
	whole->SetAspectRatio(4);
	const CSize size = whole->CreateCoordinatesConverter(CSize(100, 50))->GetTargetSize();
	EXPECT_LE(size.cx, 100);
	EXPECT_LE(size.cy, 50);
	EXPECT_INTERNAL_ERROR(remove->Apply(nullptr, nullptr));
	EXPECT_FALSE(ZObj::DoCreateObject("Image.RemovePerspectiveDistortion").IsNull());
}

#include "../ImageModelTestTools.h"

#include <Image/ImageTransformationServices.h>

#include <cmath>

namespace {

using ImageModelTest::Raised;
using ZObj::CPtr;

CPtr<Image::IImageTransformationServices> services()
{
	return ZObj::CreateObject<Image::IImageTransformationServices>(Image::ImageTransformationServicesName);
}

ZObj::CArray<Image::CPointD> points(std::initializer_list<Image::CPointD> list)
{
	ZObj::CArray<Image::CPointD> result;
	for (const Image::CPointD& point : list) {
		result.Add(point);
	}
	return result;
}

TEST(ImageTransformationServicesTest, OneInstanceMadeAtLoad)
{
	// The library holds the instance: a caller's reference is never the only one.
	EXPECT_EQ(services().Ptr(), services().Ptr());
	EXPECT_GE(services()->RefCount(), 2);
	const struct {
		int Length;
		int Halved;
	} cases[] = {{0, 0}, {1, 1}, {4, 2}, {5, 3}, {7, 4}};
	for (const auto& entry : cases) {
		EXPECT_EQ(entry.Halved, services()->GetScaledDownTwiceSize(entry.Length));
	}
	EXPECT_EQ("internal", Raised([] { services()->ReservedSlot05(); }));
	EXPECT_EQ("internal", Raised([] { services()->ReservedSlot27(); }));
}

TEST(ImageTransformationServicesTest, ProjectiveTransformationThroughFourPairs)
{
	double matrix[9] = {};
	const auto square = points({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
	services()->ComputeProjectiveTransformation(square, square, matrix);
	const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(identity[i], matrix[i], 1e-12) << i;
	}
	// Every source point lands on its target.
	const auto targets = points({{10, 5}, {90, 12}, {120, 70}, {3, 60}});
	services()->ComputeProjectiveTransformation(square, targets, matrix);
	for (int k = 0; k < 4; k++) {
		const double x = square[k].X;
		const double y = square[k].Y;
		const double w = matrix[6] * x + matrix[7] * y + matrix[8];
		EXPECT_NEAR(targets[k].X, (matrix[0] * x + matrix[1] * y + matrix[2]) / w, 1e-9);
		EXPECT_NEAR(targets[k].Y, (matrix[3] * x + matrix[4] * y + matrix[5]) / w, 1e-9);
	}
	const auto same = points({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
	EXPECT_EQ("internal", Raised([&] { services()->ComputeProjectiveTransformation(same, square, matrix); }));
	const auto three = points({{0, 0}, {1, 0}, {1, 1}});
	EXPECT_EQ("internal", Raised([&] { services()->ComputeProjectiveTransformation(three, three, matrix); }));
}

TEST(ImageTransformationServicesTest, StretchedSize)
{
	const ZObj::CSize size = services()->GetStretchedImageSize(ZObj::CSize(100, 40), 2.0);
	EXPECT_EQ(200, size.cx);
	EXPECT_EQ(80, size.cy);
}

} // namespace

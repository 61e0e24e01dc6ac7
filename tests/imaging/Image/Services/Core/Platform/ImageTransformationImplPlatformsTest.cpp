#include "../ImageModelTestTools.h"

#include <Image/Analysis/FastQualityDetector.h>
#include <Image/ImageTransformationServices.h>
#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>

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

// A gray page of dark strokes and its colour twin with three equal channels of the same brightness.
void strokePages(CPtr<Image::IImage>& gray, CPtr<Image::IImage>& colour)
{
	const int width = 90;
	const int height = 70;
	gray = new Image::CMemoryGrayImage(width, height, 300, 4);
	colour = new Image::CMemoryRGBImage(width, height, 300, 4);
	CPtr<Image::IGrayImageWriter> grayWriter = gray->GetImageWriter<Image::IGrayImageWriter>();
	CPtr<Image::IRGBImageWriter> colourWriter = colour->GetImageWriter<Image::IRGBImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CGrayColor* grayRow = grayWriter->GetLine(y);
		Image::CRGBColor* colourRow = colourWriter->GetLine(y);
		for (int x = 0; x < width; x++) {
			const int darkness = (x / 4) % 5 == 0 ? 180 + (x * 13 + y * 7) % 50 : 10 + (x * 3 + y) % 9;
			grayRow[x] = static_cast<Image::CGrayColor>(darkness);
			const unsigned char brightness = static_cast<unsigned char>(255 - darkness);
			colourRow[x] = Image::CRGBColor{brightness, brightness, brightness};
		}
		grayWriter->ReleaseLine(y);
		colourWriter->ReleaseLine(y);
	}
}

TEST(ImageTransformationServicesTest, FastQualityOfGrayAndColourImages)
{
	CPtr<Image::IImage> gray;
	CPtr<Image::IImage> colour;
	strokePages(gray, colour);
	const int central = Image::CFastQualityDetectorOld::CalculateQualityInCenter(gray, 50, 1, 20);
	EXPECT_GT(central, 50);
	EXPECT_LT(central, 255);
	EXPECT_EQ(central, services()->MeasureFastQuality(gray, 50, 1, 20));
	// A colour image is measured through its gray conversion.
	EXPECT_EQ(central, services()->MeasureFastQuality(colour, 50, 1, 20));
	// The rectangle is handed on as given: rows from its bottom field up to its top field.
	const ZObj::CRect rect(3, 60, 80, 5);
	const int inRect = Image::CFastQualityDetectorOld::CalculateQuality(gray, 30, 2, rect);
	EXPECT_EQ(inRect, services()->MeasureFastQuality(gray, 30, 2, rect));
	EXPECT_EQ(inRect, services()->MeasureFastQuality(colour, 30, 2, rect));
	EXPECT_EQ(255, services()->MeasureFastQuality(gray, 30, 2, ZObj::CRect(3, 5, 80, 60)));
	// A margin of 0 still spares the first row and column.
	EXPECT_EQ(Image::CFastQualityDetectorOld::CalculateQuality(gray, 50, 1, ZObj::CRect(1, 69, 89, 1)),
			  services()->MeasureFastQuality(gray, 50, 1, 0));

	const CPtr<Image::IImage> bitonal(new Image::CMemoryRLEImage(90, 70, 300));
	EXPECT_EQ("internal", Raised([&] { services()->MeasureFastQuality(bitonal, 50, 1, 20); }));
	EXPECT_EQ("internal", Raised([&] { services()->MeasureFastQuality(bitonal, 50, 1, ZObj::CRect(1, 60, 80, 1)); }));
	EXPECT_EQ("internal", Raised([&] { services()->MeasureFastQuality(nullptr, 50, 1, 20); }));
	EXPECT_EQ("internal", Raised([&] { services()->MeasureFastQuality(gray, 50, 1, ZObj::CRect(0, 60, 80, 1)); }));
}

TEST(ImageTransformationServicesTest, StretchedSize)
{
	const ZObj::CSize size = services()->GetStretchedImageSize(ZObj::CSize(100, 40), 2.0);
	EXPECT_EQ(200, size.cx);
	EXPECT_EQ(80, size.cy);
}

} // namespace

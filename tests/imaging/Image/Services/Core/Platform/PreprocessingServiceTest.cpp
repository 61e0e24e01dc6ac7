#include "../ImageModelTestTools.h"

#include <Image/ImageModification.h>
#include <Image/ImageRegion.h>
#include <Image/ImageServices.h>
#include <Image/PaintRegions.h>
#include <Image/Services/Core/src/ImageModule.h>

#include <Image/CoordinatesConverter.h>

namespace {

using ImageModelTest::Raised;
using ZObj::CPtr;
using ZObj::CRect;

class PreprocessingServiceTest : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
	CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
	CPtr<Image::IImageModification> modification =
		ZObj::CreateObject<Image::IImageModification>("Image.ImageModification");
};

CPtr<Image::IRegion> region(const CRect& rect)
{
	CPtr<Image::IRegion> result = ZObj::CreateObject<Image::IRegion>("Image.Region");
	result->SetRect(rect);
	return result;
}

int grayAt(const Image::IImage* image, int x, int y)
{
	CPtr<Image::IGrayImageReader> reader = image->GetImageReader<Image::IGrayImageReader>();
	const int value = reader->GetLine(y)[x];
	reader->ReleaseLine(y);
	return value;
}

ZObj::CSize sizeOf(const Image::IImage* image)
{
	const CPtr<Image::IImageInfo> info = image->GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

TEST_F(PreprocessingServiceTest, WithoutModificationTheImageComesBack)
{
	CPtr<Image::IImage> gray =
		services->CreateMemoryCopy(services->CreateBlankImage(30, 40, 300, Image::CGrayColor(0)), 4);
	CPtr<Image::IImage> result;
	CPtr<Image::ICompoundCoordinatesConverter> converter;
	services->PreprocessImage(gray, nullptr, nullptr, 0, result, converter);
	EXPECT_EQ(gray.Ptr(), result.Ptr());
	// A converter with no steps.
	EXPECT_NE(nullptr, converter.Ptr());
	EXPECT_EQ("internal", Raised([&] { services->PreprocessImage(nullptr, nullptr, nullptr, 0); }));
}

TEST_F(PreprocessingServiceTest, EmptyModificationKeepsSizeAndPixels)
{
	CPtr<Image::IImage> gray =
		services->CreateMemoryCopy(services->CreateBlankImage(30, 40, 300, Image::CGrayColor(77)), 4);
	CPtr<Image::IImage> result = services->PreprocessImage(gray, nullptr, modification, 0);
	EXPECT_EQ(ZObj::CSize(30, 40), sizeOf(result));
	EXPECT_EQ(77, grayAt(result, 29, 39));
}

TEST_F(PreprocessingServiceTest, CropMovesEveryRegionIntoTheCutImage)
{
	CPtr<Image::IImage> white =
		services->CreateMemoryCopy(services->CreateBlankImage(300, 400, 300, Image::CGrayColor(0)), 4);
	modification->GetCropRegion()->SetRect(CRect(10, 20, 110, 220));
	modification->GetPaintRegions()->AddRegion(region(CRect(10, 20, 12, 22)), Image::CColor::FromPacked(0));
	modification->GetInversionRegion()->SetRect(CRect(100, 210, 110, 220));
	CPtr<Image::IImage> result;
	CPtr<Image::ICompoundCoordinatesConverter> converter;
	services->PreprocessImage(white, nullptr, modification, 0, result, converter);
	EXPECT_EQ(ZObj::CSize(100, 200), sizeOf(result));
	EXPECT_EQ(255, grayAt(result, 0, 0));	 // painted black
	EXPECT_EQ(0, grayAt(result, 2, 2));		 // beyond the painted square
	EXPECT_EQ(255, grayAt(result, 99, 199)); // inverted
	EXPECT_EQ(0, grayAt(result, 50, 100));
	ZObj::CPoint point(10, 20);
	converter->MapPointForward(point, false);
	EXPECT_EQ(ZObj::CPoint(0, 0), point);
	// The caller's modification is left alone.
	EXPECT_EQ(CRect(10, 20, 12, 22),
			  modification->GetPaintRegions()->GetPaintRegion(0)->GetRegion()->GetBoundingRect());
}

TEST_F(PreprocessingServiceTest, LeftStripJoinsTheCropOfABitonalPage)
{
	CPtr<Image::IImage> black = services->CreateMemoryCopy(services->CreateBlankImage(100, 50, 300, 0), 4);
	modification->GetCropRegion()->SetRect(CRect(40, 10, 80, 30));
	modification->SetBackgroundColor(Image::CColor::White());
	// Bits 0x20 and 0x40 together matter only where the background is detected.
	CPtr<Image::IImage> result = services->PreprocessImage(black, nullptr, modification, 0x04 | 0x60);
	EXPECT_EQ(ZObj::CSize(80, 20), sizeOf(result));
	CPtr<Image::IRLEImageReader> reader = result->GetImageReader<Image::IRLEImageReader>();
	EXPECT_EQ((std::vector<std::pair<int, int>>{{40, 80}}), ImageModelTest::Runs(reader->GetLine(5)));
	reader->ReleaseLine(5);
	CPtr<Image::IImage> gray =
		services->CreateMemoryCopy(services->CreateBlankImage(100, 50, 300, Image::CGrayColor(3)), 4);
	EXPECT_EQ("internal", Raised([&] { services->PreprocessImage(gray, nullptr, modification, 0x04 | 0x60); }));
}

TEST_F(PreprocessingServiceTest, CleaningKeepsBlackAreasLargerThanTheGarbage)
{
	// A black page has no isolated point, and its one component is larger than any garbage region.
	CPtr<Image::IImage> black = services->CreateMemoryCopy(services->CreateBlankImage(20, 20, 300, 0), 4);
	CPtr<Image::IImage> kept;
	CPtr<Image::ICompoundCoordinatesConverter> converter;
	EXPECT_EQ("none", Raised([&] { services->PreprocessImage(black, nullptr, modification, 0x02, kept, converter); }));
	modification->GetRegionsWithGarbage()->AddRegion(region(CRect(0, 0, 5, 5)), 3, 0);
	CPtr<Image::IImage> cleaned = services->PreprocessImage(black, nullptr, modification, 0);
	CPtr<Image::IRLEImageReader> reader = cleaned->GetImageReader<Image::IRLEImageReader>();
	EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 20}}), ImageModelTest::Runs(reader->GetLine(2)));
	reader->ReleaseLine(2);
	// A stretch of 2 / 1.
	CPtr<Image::IImageModification> stretch = ZObj::CreateObject<Image::IImageModification>("Image.ImageModification");
	stretch->SetStretchRatio(ZObj::rational(2, 1));
	EXPECT_EQ(ZObj::CSize(40, 40), sizeOf(services->PreprocessImage(black, nullptr, stretch, 0)));
}

} // namespace

// The colority adjuster: colour images of gray pixels become gray, black-and-white ones bitonal, others stay;
// and the colority inside regions.

#include "../../Transforms/TransformsTestTools.h"
#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Binarization/ImageColorityAdjuster.h>

using namespace Image;
using namespace TransformsTest;
using ImageModelTest::Raised;
using ZObj::CPtr;
using ZObj::CRect;

namespace {

// Colour pixels of three equal channels, from gray values given as brightness.
CPixels colourOf(const std::vector<unsigned char>& values, int width)
{
	CPixels pixels{width, static_cast<int>(values.size()) / width, 3, {}};
	for (unsigned char v : values) {
		pixels.Bytes.insert(pixels.Bytes.end(), {v, v, v});
	}
	return pixels;
}

CPtr<IRegion> rectRegion(int left, int top, int right, int bottom)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetRect(CRect(left, top, right, bottom));
	return region;
}

} // namespace

TEST(ImageColorityAdjusterTest, SmallestColourTypeWithoutLoss)
{
	const std::vector<unsigned char> blackAndWhite = {0, 0, 255, 255, 0, 255, 255, 0, 0, 0, 255, 255};
	const struct {
		CPixels Pixels;
		int Type;
		bool Same;
	} cases[] = {
		{colourOf(blackAndWhite, 4), CT_BW, false},
		{colourOf({0, 128, 255, 255, 0, 0}, 3), CT_Gray, false},
		{[] {
			 CPixels p = colourOf({0, 0, 255, 255, 0, 0}, 3);
			 p.Bytes[8] = 11;
			 p.Bytes[6] = p.Bytes[7] = 10;
			 return p;
		 }(),
		 CT_RGB, true},
		{CPixels{4, 3, 1, blackAndWhite}, CT_BW, false},
		{CPixels{3, 2, 1, {0, 255, 7, 255, 0, 0}}, CT_Gray, true},
	};
	for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const CPtr<IImage> source = MakeImage(cases[i].Pixels);
		CImageColorityAdjuster adjuster(source);
		const CPtr<IImage> result = adjuster.GetResult();
		EXPECT_EQ(cases[i].Type, result->GetColorType()) << i;
		EXPECT_EQ(cases[i].Same, result.Ptr() == source.Ptr()) << i;
		EXPECT_EQ(result.Ptr(), adjuster.GetResult().Ptr()) << i;
	}
	// Black pixels are runs: colour value 0, gray value 255.
	const CPixels fromColour = PixelsOf(CImageColorityAdjuster(MakeImage(colourOf(blackAndWhite, 4))).GetResult());
	const CPixels fromGray = PixelsOf(CImageColorityAdjuster(MakeImage(CPixels{4, 3, 1, blackAndWhite})).GetResult());
	for (std::size_t i = 0; i < blackAndWhite.size(); i++) {
		EXPECT_EQ(blackAndWhite[i] == 0 ? 1 : 0, fromColour.Bytes[i]) << i;
		EXPECT_EQ(blackAndWhite[i] == 255 ? 1 : 0, fromGray.Bytes[i]) << i;
	}
	// A gray colour image becomes its darkness.
	const CPixels gray = PixelsOf(CImageColorityAdjuster(MakeImage(colourOf({0, 128, 255, 255, 0, 0}, 3))).GetResult());
	EXPECT_EQ(std::vector<unsigned char>({255, 127, 0, 0, 255, 255}), gray.Bytes);
	// A bitonal image is returned without a scan.
	const CPtr<IImage> bitonal = MakeBitonal(CPixels{2, 2, 1, {1, 0, 0, 1}});
	EXPECT_EQ(bitonal.Ptr(), CImageColorityAdjuster(bitonal).GetResult().Ptr());
	EXPECT_EQ("internal", Raised([] { CImageColorityAdjuster(nullptr); }));
}

TEST(ImageColorityAdjusterTest, ColorityInsideRegions)
{
	// Left half black and white, right half gray; one coloured pixel at the bottom right.
	CPixels pixels = colourOf({0, 255, 90, 90, 255, 0, 90, 90}, 4);
	pixels.Bytes[(1 * 4 + 3) * 3] = 200;
	CImageColorityAdjuster colour(MakeImage(pixels));
	EXPECT_EQ(CT_BW, colour.GetRegionColority(rectRegion(0, 0, 2, 2)));
	EXPECT_EQ(CT_Gray, colour.GetRegionColority(rectRegion(0, 0, 3, 2)));
	EXPECT_EQ(CT_RGB, colour.GetRegionColority(nullptr));
	CImageColorityAdjuster gray(MakeImage(CPixels{4, 2, 1, {0, 255, 90, 90, 255, 0, 90, 90}}));
	EXPECT_EQ(CT_BW, gray.GetRegionColority(rectRegion(0, 0, 2, 2)));
	EXPECT_EQ(CT_Gray, gray.GetRegionColority(nullptr));
	EXPECT_EQ("internal", Raised([&] { gray.GetRegionColority(rectRegion(2, 0, 5, 2)); }));
	EXPECT_EQ("internal", Raised([&] { gray.GetRegionColority(rectRegion(-1, 0, 2, 2)); }));
	EXPECT_EQ("internal", Raised([&] { gray.GetRegionColority(rectRegion(1, 1, 1, 2)); }));
}

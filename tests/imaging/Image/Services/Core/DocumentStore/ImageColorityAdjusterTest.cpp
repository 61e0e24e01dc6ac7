#include "DocumentStoreTestTools.h"

#include <Image/ImageRegion.h>
#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Services/Core/DocumentStore/ImageColorityAdjuster.h>
#include <Image/Services/Core/src/ImageModule.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <vector>

namespace {

using DocumentStoreTest::Pixels;
using Image::CImageColorityAdjuster;
using ZObj::CPtr;

typedef std::vector<std::vector<int>> TGrid;

// Gray pixels hold darkness (255 black); colour pixels brightness (0 black), here with three equal channels
// unless a pixel is given as its own triple.
CPtr<Image::IImage> grayImage(const TGrid& grid)
{
	const int height = static_cast<int>(grid.size());
	const int width = static_cast<int>(grid[0].size());
	CPtr<Image::IImage> image(new Image::CMemoryGrayImage(width, height, 240, 4));
	CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			row[x] = static_cast<Image::CGrayColor>(grid[y][x]);
		}
		writer->ReleaseLine(y);
	}
	return image;
}

CPtr<Image::IImage> colourImage(const TGrid& grid, int oddX = -1, int oddY = -1, Image::CRGBColor odd = {})
{
	const int height = static_cast<int>(grid.size());
	const int width = static_cast<int>(grid[0].size());
	CPtr<Image::IImage> image(new Image::CMemoryRGBImage(width, height, 240, 4));
	CPtr<Image::IRGBImageWriter> writer = image->GetImageWriter<Image::IRGBImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CRGBColor* row = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			const unsigned char value = static_cast<unsigned char>(grid[y][x]);
			row[x] = x == oddX && y == oddY ? odd : Image::CRGBColor{value, value, value};
		}
		writer->ReleaseLine(y);
	}
	return image;
}

// The bitonal image of the grid in the form of Pixels(): runs over the cells equal to `black`.
std::vector<int> runsOf(const TGrid& grid, int black)
{
	const int height = static_cast<int>(grid.size());
	const int width = static_cast<int>(grid[0].size());
	std::vector<int> result{width, height, Image::CT_BW};
	for (const auto& row : grid) {
		for (int x = 0; x < width;) {
			if (row[x] != black) {
				x++;
				continue;
			}
			const int start = x;
			while (x < width && row[x] == black) {
				x++;
			}
			result.insert(result.end(), {start, x});
		}
		result.push_back(-1);
	}
	return result;
}

class ImageColorityAdjusterTest : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
};

// Black and white only, with rows that are all black, all white, and runs at both ends.
const TGrid Extremes = {
	{255, 255, 255, 255, 255, 255}, {0, 0, 0, 0, 0, 0}, {255, 0, 255, 255, 0, 255}, {0, 255, 255, 0, 0, 0}};

TEST_F(ImageColorityAdjusterTest, ImagesComeBackInTheColourTypeTheyNeed)
{
	TGrid withGray = Extremes;
	withGray[3][5] = 128;
	// Gray sources: darkness 255 is black.
	{
		CImageColorityAdjuster adjuster(grayImage(Extremes));
		const CPtr<Image::IImage> result = adjuster.GetResult();
		EXPECT_EQ(runsOf(Extremes, 255), Pixels(*result));
		EXPECT_EQ(240, result->GetImageInfo()->GetHorizontalResolution());
		EXPECT_EQ(result.Ptr(), adjuster.GetResult().Ptr());
	}
	// Colour sources: brightness 0 is black.
	{
		CImageColorityAdjuster adjuster(colourImage(Extremes));
		EXPECT_EQ(runsOf(Extremes, 0), Pixels(*adjuster.GetResult()));
	}
	// Equal channels with one mid value: gray, darkness 255 minus the channel value.
	{
		CImageColorityAdjuster adjuster(colourImage(withGray));
		const CPtr<Image::IImage> result = adjuster.GetResult();
		ASSERT_EQ(Image::CT_Gray, result->GetColorType());
		TGrid darkness = withGray;
		for (auto& row : darkness) {
			for (int& value : row) {
				value = 255 - value;
			}
		}
		EXPECT_EQ(Pixels(*grayImage(darkness)), Pixels(*result));
	}
	// Images that keep their colour type come back as the same object: a gray with a mid value, colour with
	// one pixel that is not gray (before or after the first mid gray), and bitonal without any scan.
	TGrid late = withGray;
	late[0][0] = 128;
	const CPtr<Image::IImage> unchanged[] = {
		grayImage(withGray),
		colourImage(Extremes, 4, 3, Image::CRGBColor{10, 10, 11}),
		colourImage(late, 4, 3, Image::CRGBColor{10, 10, 11}),
		DocumentStoreTest::MakeBitonalImage(7, 5, 300),
	};
	for (const CPtr<Image::IImage>& image : unchanged) {
		CImageColorityAdjuster adjuster(image);
		EXPECT_EQ(image.Ptr(), adjuster.GetResult().Ptr()) << image->GetColorType();
	}
	EXPECT_INTERNAL_ERROR(CImageColorityAdjuster adjuster(nullptr));
}

TEST_F(ImageColorityAdjusterTest, ColorityInsideRegions)
{
	TGrid grid = Extremes;
	grid[3][5] = 128;
	const CPtr<Image::IImage> gray = grayImage(grid);
	CPtr<Image::IImage> colour = colourImage(grid, 0, 0, Image::CRGBColor{10, 10, 11});
	auto region = [](const ZObj::CRect& rect) {
		CPtr<Image::IRegion> result = ZObj::CreateObject<Image::IRegion>("Image.Region");
		result->SetRect(rect);
		return result;
	};
	const struct {
		CPtr<Image::IImage> Image;
		ZObj::CRect Rect; // empty: no region
		Image::TColorType Colority;
	} cases[] = {
		{gray, ZObj::CRect(), Image::CT_Gray},
		{gray, ZObj::CRect(0, 0, 6, 3), Image::CT_BW},
		{gray, ZObj::CRect(5, 3, 6, 4), Image::CT_Gray},
		{colour, ZObj::CRect(), Image::CT_RGB},
		{colour, ZObj::CRect(1, 0, 6, 3), Image::CT_BW},
		{colour, ZObj::CRect(1, 1, 6, 4), Image::CT_Gray},
		{DocumentStoreTest::MakeBitonalImage(6, 4, 300), ZObj::CRect(), Image::CT_BW},
	};
	for (const auto& c : cases) {
		CImageColorityAdjuster adjuster(c.Image);
		const CPtr<Image::IRegion> inside = c.Rect.Width() > 0 ? region(c.Rect) : nullptr;
		EXPECT_EQ(c.Colority, adjuster.GetRegionColority(inside))
			<< c.Rect.left << "," << c.Rect.top << "," << c.Rect.right << "," << c.Rect.bottom;
	}
	CImageColorityAdjuster adjuster(gray);
	for (const ZObj::CRect& outside : {ZObj::CRect(-1, 0, 3, 3), ZObj::CRect(0, 0, 7, 3), ZObj::CRect(0, 2, 6, 5)}) {
		EXPECT_INTERNAL_ERROR(adjuster.GetRegionColority(region(outside)));
	}
}

} // namespace

#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Lines/VanishingLineFinder.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <cmath>

using Image::CVanishingLineFinder;
using ZObj::CPtr;

TEST(VanishingLineFinder, TheDominantFamilyNeedsAFifthMorePixels)
{
	const double cases[][3] = {{100, 90, 2}, {100, 80, 1}, {0, 0, 2}, {0, 10, 0}};
	for (const auto& test : cases) {
		EXPECT_EQ(static_cast<int>(test[2]), CVanishingLineFinder::ChooseFamily(test[0], test[1]))
			<< test[0] << " " << test[1];
	}
}

TEST(VanishingLineFinder, CrossingsOfConvergingLinesLieOnTheFoundLine)
{
	// Dark lines across a light page, converging to the right: a line leaving the left border at v meets
	// the right border at 0.8 v + 20.
	const int width = 300;
	const int height = 220;
	CPtr<Image::CMemoryGrayImage> page(new Image::CMemoryGrayImage(width, height, 0, 4));
	{
		CPtr<Image::IGrayImageWriter> writer = page->GetImageWriter<Image::IGrayImageWriter>();
		for (int y = 0; y < height; y++) {
			Image::CGrayColor* row = writer->GetLine(y);
			for (int x = 0; x < width; x++) {
				row[x] = 20;
				for (int v = 20; v < 200; v += 25) {
					const double lineY = v + (0.8 * v + 20 - v) * x / (width - 1.0);
					if (std::fabs(y - lineY) < 1.5) {
						row[x] = 230;
					}
				}
			}
			writer->ReleaseLine(y);
		}
	}
	CVanishingLineFinder finder;
	int family = -1;
	double score = 0;
	const Morvane::Geometry::CFloatLine line = finder.FindVanishingLine(page, family, score);
	EXPECT_EQ(CVanishingLineFinder::HorizontalFamily, family);
	EXPECT_GT(score, 0.1);
	// The fitted relation passes near the drawn lines' crossings at the middle of the page, where the pieces'
	// quantised directions matter least.
	EXPECT_LT(std::fabs(line.a * 95 + line.b * (0.8 * 95 + 20) + line.c), 4.0);
	// The generator is seeded per call: a second finder gives the same line.
	CVanishingLineFinder again;
	int secondFamily = -1;
	double secondScore = 0;
	const Morvane::Geometry::CFloatLine repeated = again.FindVanishingLine(page, secondFamily, secondScore);
	EXPECT_EQ(score, secondScore);
	EXPECT_EQ(line.c, repeated.c);
}

TEST(VanishingLineFinder, ColourPagesAreReadThroughTheirGrayImage)
{
	// A colour page with one family of dark bars: converted to gray first, it gives the same decision.
	CPtr<Image::CMemoryRGBImage> page(new Image::CMemoryRGBImage(160, 120, 0, 4));
	{
		CPtr<Image::IRGBImageWriter> writer = page->GetImageWriter<Image::IRGBImageWriter>();
		for (int y = 0; y < 120; y++) {
			Image::CRGBColor* row = writer->GetLine(y);
			const unsigned char value = (y % 20) < 3 ? 20 : 230;
			for (int x = 0; x < 160; x++) {
				row[x] = Image::CRGBColor{value, value, value};
			}
			writer->ReleaseLine(y);
		}
	}
	CVanishingLineFinder finder;
	int family = -1;
	double score = 0;
	finder.FindVanishingLine(page, family, score);
	EXPECT_EQ(CVanishingLineFinder::HorizontalFamily, family);
}

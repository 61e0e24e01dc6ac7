// Luminance and chroma merged into colours: the fixed-point conversion, the gamut-limited spreading of
// shared chroma, and the row blocks of both mergers.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/ComponentsMerger.h"

#include <Image/Services/Core/src/CachedImage.h>

using namespace Image;
using TransformsTest::CPixels;

namespace {

std::vector<int> bgr(const CRGBColor& c)
{
	return {c.Blue, c.Green, c.Red};
}

} // namespace

TEST(ComponentsMergerTest, PixelConversions)
{
	typedef std::vector<int> T;
	EXPECT_EQ(T({0, 0, 0}), bgr(ConvertPixel(255, 128, 128)));
	EXPECT_EQ(T({255, 255, 255}), bgr(ConvertPixel(0, 128, 128)));
	EXPECT_EQ(T({255, 84, 128}), bgr(ConvertPixel(127, 255, 128)));
	CRGBColor pixel;
	EXPECT_NEAR(163840.0 / (58066.0 * 127), ConvertPixelInGamut(5, 255, 128, pixel), 1e-12);
	EXPECT_EQ(T({255, 249, 250}), bgr(pixel));
	EXPECT_EQ(0.0, ConvertPixelInGamut(0, 128, 130, pixel));
	EXPECT_EQ(T({255, 255, 255}), bgr(pixel));
	EXPECT_EQ(1.0, ConvertPixelInGamut(0, 128, 129, pixel));
	EXPECT_EQ(T({255, 254, 255}), bgr(pixel));
	CRGBColor first;
	CRGBColor second;
	ConvertPixelPair(5, 127, 255, 128, first, second);
	EXPECT_EQ(T({255, 249, 250}), bgr(first));
	EXPECT_EQ(T({255, 84, 128}), bgr(second));
	// Equally extreme values convert in reading order: with neutral chroma every pixel is plain.
	CRGBColor quad[4];
	ConvertPixelQuad(10, 244, 10, 244, 128, 128, quad);
	EXPECT_EQ(T({245, 245, 245}), bgr(quad[0]));
	EXPECT_EQ(T({11, 11, 11}), bgr(quad[3]));

	EXPECT_EQ(ZObj::CSize(3, 2), GetDownsampledComponentSize(ZObj::CSize(5, 3), false, false));
	EXPECT_EQ(ZObj::CSize(3, 2), GetDownsampledComponentSize(ZObj::CSize(5, 3), true, true));
	EXPECT_EQ(ZObj::CSize(2, 2), GetDownsampledComponentSize(ZObj::CSize(4, 4), false, false));
	EXPECT_EQ(ZObj::CSize(3, 3), GetDownsampledComponentSize(ZObj::CSize(4, 4), true, true));
}

TEST(ComponentsMergerTest, MergedImagesAndRowBlocks)
{
	const CPixels lum = TransformsTest::RandomPixels(9, 7, 1, 1);
	const CPixels cbFull = TransformsTest::RandomPixels(9, 7, 1, 2);
	const CPixels crFull = TransformsTest::RandomPixels(9, 7, 1, 3);
	ZObj::CPtr<CComponentsMerger> merger(new CComponentsMerger(
		TransformsTest::MakeImage(lum), TransformsTest::MakeImage(cbFull), TransformsTest::MakeImage(crFull)));
	const CPixels merged = TransformsTest::PixelsOf(CreateCachedRGBImage(merger->GetImageInfo(), merger));
	for (int y = 0; y < 7; y++) {
		for (int x = 0; x < 9; x++) {
			const CRGBColor expected = ConvertPixel(lum.At(x, y), cbFull.At(x, y), crFull.At(x, y));
			ASSERT_EQ(bgr(expected), std::vector<int>({merged.At(x, y, 0), merged.At(x, y, 1), merged.At(x, y, 2)}));
		}
	}
	EXPECT_INTERNAL_ERROR(CComponentsMerger(TransformsTest::MakeImage(lum), TransformsTest::MakeImage(cbFull),
											TransformsTest::MakeImage(TransformsTest::RandomPixels(9, 6, 1, 3))));

	// Half size with both odd flags on a 5 x 4 luminance: chroma 3 x 3; neutral chroma reproduces the gray.
	const CPixels small = TransformsTest::RandomPixels(5, 4, 1, 4);
	const CPixels neutral = AlgorithmsTest::GrayPixels(3, 3, std::vector<int>(9, 128));
	ZObj::CPtr<CDownsampledComponentsMerger> half(
		new CDownsampledComponentsMerger(TransformsTest::MakeImage(small), TransformsTest::MakeImage(neutral),
										 TransformsTest::MakeImage(neutral), true, true));
	const CPixels halfMerged = TransformsTest::PixelsOf(CreateCachedRGBImage(half->GetImageInfo(), half));
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 5; x++) {
			ASSERT_EQ(255 - small.At(x, y), halfMerged.At(x, y, 1)) << x << "," << y;
		}
	}
	EXPECT_INTERNAL_ERROR(CDownsampledComponentsMerger(TransformsTest::MakeImage(small),
													   TransformsTest::MakeImage(neutral),
													   TransformsTest::MakeImage(neutral), false, false));
}

// Histogram statistics, colour conversions and array scans of the colour filters.

#include "AlgorithmsTestTools.h"

#include "Image/Libraries/Algorithms/FilterColorCommon.h"

#include <cmath>

using namespace Image;

namespace {

CRGBColor bgr(int b, int g, int r)
{
	CRGBColor color;
	color.Blue = static_cast<unsigned char>(b);
	color.Green = static_cast<unsigned char>(g);
	color.Red = static_cast<unsigned char>(r);
	return color;
}

} // namespace

TEST(FilterColorCommonTest, HistogramStatistics)
{
	int empty[256] = {};
	EXPECT_EQ(255, GetFirstNonEmptyBin(empty));
	EXPECT_EQ(0, GetLastNonEmptyBin(empty));
	int h[256] = {};
	h[10] = 4;
	h[20] = 4;
	EXPECT_EQ(10, GetFirstNonEmptyBin(h));
	EXPECT_EQ(20, GetLastNonEmptyBin(h));
	EXPECT_EQ(15, GetHistogramMean(h, 8));
	EXPECT_FLOAT_EQ(std::sqrt(200.0f / 7), GetHistogramDeviation(h, 15, 8));
	EXPECT_EQ(0, GetHistogramDeviation(h, 15, 1));
	const int values[4] = {1, 1, 1, 1};
	EXPECT_EQ(0, FindWeightedSumForward(values, 0, 4, 0));
	EXPECT_EQ(3, FindWeightedSumForward(values, 0, 4, 6));
	EXPECT_EQ(4, FindWeightedSumForward(values, 0, 4, 7));
	EXPECT_EQ(2, FindWeightedSumBackward(values, 0, 4, 5));
	EXPECT_EQ(-1, FindWeightedSumBackward(values, 0, 4, 7));
	EXPECT_TRUE(IsSizeUsable(ZObj::CSize(3, 3)));
	EXPECT_FALSE(IsSizeUsable(ZObj::CSize(2, 100)));
}

TEST(FilterColorCommonTest, HslConversions)
{
	struct {
		CRGBColor Color;
		int H, S, L;
	} cases[] = {
		{bgr(0, 0, 255), 0, 255, 127},
		{bgr(0, 255, 0), 85, 255, 127},
		{bgr(255, 0, 0), 170, 255, 127},
		{bgr(128, 128, 128), 255, 0, 128},
	};
	for (auto& c : cases) {
		CHslColor hsl;
		ConvertBgrToHsl(c.Color, hsl);
		EXPECT_EQ(c.H, hsl.Hue);
		EXPECT_EQ(c.S, hsl.Saturation);
		EXPECT_EQ(c.L, hsl.Lightness);
		EXPECT_EQ(c.L, GetPixelLightness(c.Color));
	}
	CRGBColor back;
	ConvertHslToBgr(CHslColor{0, 255, 127}, back);
	EXPECT_EQ(bgr(2, 0, 254), back);
	ConvertHslToBgr(CHslColor{77, 0, 90}, back);
	EXPECT_EQ(bgr(90, 90, 90), back);
	EXPECT_EQ(127, GetHalfChroma(CHslColor{0, 255, 127}));
	EXPECT_EQ(128, GetHalfChroma(CHslColor{0, 255, 128}));
	EXPECT_EQ(55, GetHalfChroma(CHslColor{0, 255, 200}));
	EXPECT_EQ(bgr(3, 2, 1), RgbToBgr(bgr(1, 2, 3)));
	EXPECT_EQ(bgr(3, 2, 1), BgrToRgb(bgr(1, 2, 3)));
}

TEST(FilterColorCommonTest, ValueClassesAndSmoothing)
{
	EXPECT_FALSE(IsInValueClass(16, 0));
	EXPECT_TRUE(IsInValueClass(15, 0));
	EXPECT_TRUE(IsInValueClass(212, 0));
	EXPECT_TRUE(IsInValueClass(140, 1));
	EXPECT_FALSE(IsInValueClass(141, 1));
	EXPECT_INTERNAL_ERROR(IsInValueClass(1, 4));
	int source[256] = {};
	int target[256] = {};
	source[10] = 100;
	SmoothHistogramOnce(source, target);
	EXPECT_EQ(25, target[9]);
	EXPECT_EQ(50, target[10]);
	EXPECT_EQ(25, target[11]);
	int corner[256] = {};
	corner[0] = 3;
	SmoothHistogramOnce(corner, target);
	EXPECT_EQ(2, target[0]);
	EXPECT_EQ(0, target[1]);
	int negligible[256] = {};
	negligible[0] = 6000;
	negligible[1] = 1;
	RemoveNegligibleBins(negligible);
	EXPECT_EQ(0, negligible[1]);
	EXPECT_NEAR(6000, negligible[0], 1);
}

TEST(FilterColorCommonTest, LightnessHistogramOfARegion)
{
	TransformsTest::CPixels colors = TransformsTest::RandomPixels(6, 4, 3, 5);
	TransformsTest::CPixels classes = colors;
	for (std::size_t i = 0; i < classes.Bytes.size(); i += 3) {
		classes.Bytes[i + 2] = i % 2 == 0 ? 100 : 200;
	}
	const ZObj::CPtr<IImage> colorImage = TransformsTest::MakeImage(colors);
	const ZObj::CPtr<IImage> classImage = TransformsTest::MakeImage(classes);
	ZObj::CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetRect(ZObj::CRect(1, 1, 5, 3));
	int histogram[256];
	int expected[256] = {};
	for (int y = 1; y < 3; y++) {
		for (int x = 1; x < 5; x++) {
			if (classes.At(x, y, 2) == 100) {
				expected[GetPixelLightness(bgr(colors.At(x, y, 0), colors.At(x, y, 1), colors.At(x, y, 2)))]++;
			}
		}
	}
	SmoothHistogram(expected);
	BuildLightnessHistogram(colorImage, classImage, region, 1, histogram);
	EXPECT_TRUE(std::equal(expected, expected + 256, histogram));
	EXPECT_INTERNAL_ERROR(BuildLightnessHistogram(colorImage, classImage, region, 5, histogram));
}

TEST(FilterColorCommonTest, ExtremesAndScans)
{
	const int values[3] = {5, 1, 1};
	EXPECT_EQ(1, FindMinimumForward(values, 0, 3));
	EXPECT_EQ(2, FindMinimumBackward(values, 0, 3));
	EXPECT_EQ(0, FindMaximumForward(values, 0, 3));
	EXPECT_EQ(0, FindMaximumBackward(values, 0, 3));
	EXPECT_EQ(2, FindMinimumForward(values, 2, 2));
	const int equalForward[3] = {4, 4, 5};
	const int equalBackward[3] = {5, 4, 4};
	const int allFour[2] = {4, 4};
	const int steps[4] = {1, 2, 3, 5};
	EXPECT_EQ(2, SkipWhileEqualForward(equalForward, 0, 3, 4));
	EXPECT_EQ(0, SkipWhileEqualBackward(equalBackward, 0, 3, 4));
	EXPECT_EQ(-1, SkipWhileEqualBackward(allFour, 0, 2, 4));
	EXPECT_EQ(3, SkipStepsWhileEqualForward(steps, 0, 4, 1));
	EXPECT_EQ(3, SkipStepsWhileEqualBackward(steps, 0, 4, 1));
	EXPECT_EQ(3, SkipStepsWhileLessForward(steps, 0, 4, 2));
	EXPECT_EQ(4, SkipWhileGreaterForward(steps, 0, 4, 0));
	EXPECT_EQ(3, SkipWhileLessForward(steps, 0, 4, 4));
	EXPECT_EQ(2, SkipWhileGreaterOrEqualBackward(steps, 0, 4, 5));
	EXPECT_EQ(0, SkipWhileNotEqualForward(steps, 0, 4, 1));
	EXPECT_EQ(4, SkipWhileLessOrEqualForward(steps, 0, 4, 5));
	EXPECT_EQ(0, SkipStepsWhileGreaterBackward(steps, 0, 4, 0));
	EXPECT_EQ(1, SkipStepsWhileNotEqualForward(steps, 0, 4, 1));
	EXPECT_EQ(4, SkipStepsWhileLessOrEqualForward(steps, 0, 4, 2));
	EXPECT_EQ(2, SkipStepsWhileGreaterOrEqualBackward(steps, 0, 4, 2));
}

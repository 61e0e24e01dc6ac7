#include "../FilterReference.h"

#include "../../ModelTestSupport.h"

#include <ZREmbed/Image/LocalContrast/BoxSmoothFilter.h>
#include <ZREmbed/Image/LocalContrast/LocalContrast.h>
#include <ZREmbed/Image/LocalContrast/MinMaxFilter.h>
#include <ZREmbed/Image/MotionEstimation/LaplacianPyramid.h>
#include <ZREmbed/Image/TextureDetector/TextureDetector.h>
#include <ZREmbed/Image/UnsharpMask/UnsharpMask.h>

#include <gtest/gtest.h>

#include <random>

using namespace Image_PAVO4;
using FilterReference::TGrey;
using ModelTest::Catch;

namespace {

// An engine image owning a copy of the pixels, rows padded by `padding` bytes.
ZObj::CPtr<IImage> imageOf(const TGrey& grey, int padding = 0, int bits = 8)
{
	const int byteWidth = grey.Width * (bits / 8) + padding;
	std::vector<unsigned char> pixels(static_cast<size_t>(byteWidth) * grey.Height, 0xEE);
	for (int y = 0; y < grey.Height; y++) {
		for (int x = 0; x < grey.Width; x++) {
			pixels[static_cast<size_t>(y) * byteWidth + x * (bits / 8)] = static_cast<unsigned char>(grey.At(x, y));
		}
	}
	CZeltImage record{grey.Width, grey.Height, byteWidth, bits, 300, pixels.data()};
	return ZObj::CPtr<IImage>(new CDetachedImageOverZeltImage(record, true));
}

TGrey greyOf(const ZObj::CPtr<IImage>& image)
{
	const CZeltImage& r = *image->GetConstZeltImage();
	TGrey g = FilterReference::Make(r.ImageWidth, r.ImageHeight);
	for (int y = 0; y < r.ImageHeight; y++) {
		for (int x = 0; x < r.ImageWidth; x++) {
			g.Ref(x, y) = static_cast<const unsigned char*>(r.Image)[static_cast<size_t>(y) * r.ImageByteWidth + x];
		}
	}
	return g;
}

// A page-like fixture: light paper with a slope, dark strokes and noise.
TGrey fixture(int w, int h, unsigned seed)
{
	std::mt19937 random(seed);
	TGrey g = FilterReference::Make(w, h);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			int v = 200 - x / 3 + static_cast<int>(random() % 21) - 10;
			if ((y % 12 < 3 && x % 9 < 6) || (x % 17 == 4 && y % 12 < 9)) {
				v = 40 + static_cast<int>(random() % 30);
			}
			g.Ref(x, y) = v < 0 ? 0 : (v > 255 ? 255 : v);
		}
	}
	return g;
}

TGrey flat(int w, int h, int v)
{
	return FilterReference::Make(w, h, v);
}

} // namespace

TEST(FiltersTest, RunningExtremaMatchTheirDefinition)
{
	struct TCase {
		int W, H, R;
	} cases[] = {{1, 1, 1}, {3, 5, 7}, {23, 17, 1}, {23, 17, 3}, {40, 9, 5}};
	for (const TCase& c : cases) {
		const TGrey input = fixture(c.W, c.H, 3);
		CMinMaxFilter filter(c.R);
		ZObj::CPtr<IImage> maxima = imageOf(input, 3);
		ZObj::CPtr<IImage> minima = imageOf(input);
		filter.ApplyMax(maxima);
		filter.ApplyMin(minima);
		EXPECT_EQ(FilterReference::Extreme(input, c.R, true).P, greyOf(maxima).P) << c.W << "x" << c.H << " r " << c.R;
		EXPECT_EQ(FilterReference::Extreme(input, c.R, false).P, greyOf(minima).P) << c.W << "x" << c.H << " r " << c.R;
	}
	CMinMaxFilter filter(2);
	EXPECT_TRUE(Catch([&] { filter.ApplyMax(imageOf(flat(4, 4, 0), 0, 24)); }).Thrown);
	EXPECT_TRUE(Catch([&] { filter.ApplyMax(CloneGrayImage(imageOf(flat(4, 4, 0)), true)); }).Thrown);
}

TEST(FiltersTest, BoxMeanNoiseAndDeviation)
{
	struct TCase {
		int W, H, Window;
	} cases[] = {{3, 3, 3}, {30, 25, 5}, {70, 66, 63}, {70, 66, 21}};
	for (const TCase& c : cases) {
		const TGrey input = fixture(c.W, c.H, 5);
		CBoxSmoothFilter box(c.Window, c.Window);
		ZObj::CPtr<IImage> source = imageOf(input, 1);
		EXPECT_EQ(FilterReference::BoxMean(input, c.Window / 2, c.Window / 2).P, greyOf(box.Apply(source)).P)
			<< c.Window;
		EXPECT_EQ(input.P, greyOf(source).P);
	}
	// A white pixel in black: 3 x 3 means of 28 around it.
	TGrey dot = flat(9, 9, 0);
	dot.Ref(4, 4) = 255;
	CBoxSmoothFilter three(3, 3);
	const TGrey smoothed = greyOf(three.Apply(imageOf(dot)));
	EXPECT_EQ(28, smoothed.At(3, 3));
	EXPECT_EQ(28, smoothed.At(5, 5));
	EXPECT_EQ(0, smoothed.At(2, 4));
	CBoxSmoothFilter five(5, 5);
	EXPECT_TRUE(Catch([&] { five.Apply(imageOf(flat(4, 4, 9))); }).Thrown);
	EXPECT_TRUE(Catch([&] { CBoxSmoothFilter(4, 5); }).Thrown);

	struct TNoise {
		TGrey Input;
		double Noise;
	} noises[] = {{flat(30, 30, 128), 0.0}, {flat(30, 30, 30), std::sqrt(2147483647 / 441.0)}};
	for (const TNoise& n : noises) {
		double noise = -1;
		CBoxSmoothFilter box(3, 3);
		box.EstimateNoise(imageOf(n.Input), noise);
		EXPECT_NEAR(n.Noise, noise, 1e-9);
	}
	const TGrey page = fixture(48, 40, 9);
	double noise = -1;
	CBoxSmoothFilter box(3, 3);
	box.EstimateNoise(imageOf(page), noise);
	EXPECT_DOUBLE_EQ(FilterReference::Noise(page), noise);
	EXPECT_EQ(std::vector<int>(30 * 30, 0), greyOf(box.LocalDeviationImage(imageOf(flat(30, 30, 77)))).P);
	EXPECT_TRUE(Catch([&] { box.LocalDeviationImage(imageOf(flat(20, 100, 1))); }).Thrown);
}

TEST(FiltersTest, LocalContrastMatchesItsDefinition)
{
	// The gains of the knee 110 with target 400.
	int gains[256];
	BuildContrastGains(110, 400, gains);
	const int expected[][2] = {{0, 0},	   {1, 256},   {6, 256},   {10, 307}, {50, 558},
							   {100, 867}, {110, 930}, {200, 512}, {255, 401}};
	for (const auto& e : expected) {
		EXPECT_EQ(e[1], gains[e[0]]) << e[0];
	}
	const CLocalContrastParams defaults;
	for (const TGrey& input : {fixture(60, 52, 1), fixture(50, 50, 2), flat(64, 64, 90)}) {
		const ZObj::CPtr<IImage> source = imageOf(input);
		const ZObj::CPtr<IImage> enhanced = EnhanceLocalContrast(source, defaults);
		EXPECT_NE(source.Ptr(), enhanced.Ptr());
		EXPECT_EQ(FilterReference::LocalContrast(input).P, greyOf(enhanced).P);
		const TGrey out = greyOf(enhanced);
		for (size_t i = 0; i < input.P.size(); i++) {
			ASSERT_LE(out.P[i], input.P[i]) << "no pixel becomes lighter";
		}
	}
	// Colour and small images come back as they are.
	const ZObj::CPtr<IImage> colour = imageOf(flat(60, 60, 1), 0, 24);
	EXPECT_EQ(colour.Ptr(), EnhanceLocalContrast(colour, defaults).Ptr());
	const ZObj::CPtr<IImage> narrow = imageOf(flat(49, 300, 1));
	EXPECT_EQ(narrow.Ptr(), EnhanceLocalContrast(narrow, defaults).Ptr());
}

TEST(FiltersTest, UnsharpMaskMatchesItsDefinition)
{
	struct TCase {
		int Radius, Amount, Threshold;
	} cases[] = {{3, 200, 15}, {1, 110, -1}, {2, 350, 40}};
	const TGrey input = fixture(30, 21, 4);
	for (const TCase& c : cases) {
		EXPECT_EQ(FilterReference::Unsharp(input, c.Radius, c.Amount, c.Threshold).P,
				  greyOf(ApplyUnsharpMask(imageOf(input, 2), c.Radius, c.Amount, c.Threshold)).P)
			<< c.Radius << " " << c.Amount << " " << c.Threshold;
	}
	EXPECT_EQ(flat(7, 7, 60).P, greyOf(ApplyUnsharpMask(imageOf(flat(7, 7, 60)), 3, 200, 15)).P);
	EXPECT_TRUE(Catch([&] { ApplyUnsharpMask(imageOf(input), 3, 109, 15); }).Thrown);
	EXPECT_TRUE(Catch([&] { ApplyUnsharpMask(imageOf(flat(6, 100, 3)), 3, 200, 15); }).Thrown);
	const ZObj::CPtr<IImage> colour = imageOf(flat(9, 9, 1), 0, 24);
	EXPECT_EQ(colour.Ptr(), ApplyUnsharpMask(colour, 3, 200, 15).Ptr());
}

TEST(FiltersTest, TextureSuppression)
{
	// Flat images keep every pixel; too small images are refused.
	EXPECT_EQ(flat(40, 30, 100).P, greyOf(DetectTexture(imageOf(flat(40, 30, 100)))).P);
	EXPECT_TRUE(Catch([&] { DetectTexture(imageOf(flat(20, 100, 1))); }).Thrown);
	EXPECT_NO_FATAL_FAILURE(DetectTexture(imageOf(fixture(21, 21, 3))));
	// A low-contrast speckle far from a strong stroke is flattened to its local mean; the stroke stays.
	TGrey page = flat(120, 120, 200);
	std::mt19937 random(11);
	for (int y = 0; y < 120; y++) {
		for (int x = 0; x < 120; x++) {
			page.Ref(x, y) += static_cast<int>(random() % 5) - 2;
		}
	}
	for (int y = 20; y < 100; y++) {
		for (int x = 58; x < 62; x++) {
			page.Ref(x, y) = 10;
		}
	}
	const TGrey out = greyOf(DetectTexture(imageOf(page)));
	const TGrey mean = FilterReference::BoxMean(page, 10, 10);
	EXPECT_EQ(10, out.At(60, 60));
	EXPECT_EQ(mean.At(5, 5), out.At(5, 5));
}

TEST(GrayUtilitiesTest, CopiesAndBrightLevels)
{
	TGrey half = flat(10, 10, 10);
	for (int i = 50; i < 100; i++) {
		half.P[i] = 200;
	}
	TGrey ramp = flat(10, 1, 0);
	for (int i = 0; i < 10; i++) {
		ramp.P[i] = 20 + i;
	}
	struct TCase {
		TGrey Image;
		int Level;
	} cases[] = {{flat(5, 5, 19), 0}, {half, 200}, {ramp, 25}};
	for (const TCase& c : cases) {
		EXPECT_EQ(c.Level, GetBrightGrayLevel(imageOf(c.Image), 0, 0, c.Image.Width, c.Image.Height));
	}
	// Rectangles reaching outside the image are clipped to it.
	EXPECT_EQ(200, GetBrightGrayLevel(imageOf(half), -5, 5, 40, 30));
	EXPECT_EQ(0, GetBrightGrayLevel(imageOf(half), 20, 20, 40, 30));
	// Copies keep the row padding and are independent of their source.
	const ZObj::CPtr<IImage> source = imageOf(fixture(13, 7, 1), 3);
	const ZObj::CPtr<IImage> copy = CloneGrayImage(source, false);
	EXPECT_EQ(16, copy->GetConstZeltImage()->ImageByteWidth);
	EXPECT_EQ(0xEE, static_cast<const unsigned char*>(copy->GetConstZeltImage()->Image)[14]);
	static_cast<unsigned char*>(copy->GetZeltImage()->Image)[0] = 1;
	EXPECT_NE(1, greyOf(source).P[0]);
	EXPECT_TRUE(Catch([&] { CloneGrayImage(source, true)->GetGrayWriter(); }).Thrown);
	EXPECT_TRUE(Catch([&] { CloneGrayImage(imageOf(flat(3, 3, 0), 0, 24), false); }).Thrown);
}

TEST(LaplacianPyramidTest, LevelsSizesAndValues)
{
	struct TCase {
		int W, H, Levels;
		std::vector<std::pair<int, int>> Sizes;
	} cases[] = {{64, 48, 3, {{32, 24}, {16, 12}, {8, 6}}}, {100, 70, 2, {{50, 36}, {25, 18}}}};
	for (const TCase& c : cases) {
		for (bool dither : {false, true}) {
			CLaplacianPyramid pyramid(imageOf(flat(c.W, c.H, 77)), c.Levels, dither);
			for (int k = 1; k <= c.Levels; k++) {
				const TGrey level = greyOf(pyramid.GetLevel(k));
				EXPECT_EQ(c.Sizes[k - 1].first, level.Width);
				EXPECT_EQ(c.Sizes[k - 1].second, level.Height);
				EXPECT_EQ(std::vector<int>(level.P.size(), 77), level.P) << "constant images stay constant";
			}
			EXPECT_TRUE(Catch([&] { pyramid.GetLevel(0); }).Thrown);
			EXPECT_TRUE(Catch([&] { pyramid.GetLevel(c.Levels + 1); }).Thrown);
		}
	}
	EXPECT_NO_FATAL_FAILURE(CLaplacianPyramid(imageOf(flat(5, 5, 0)), 2, false));
	EXPECT_TRUE(Catch([&] { CLaplacianPyramid(imageOf(flat(5, 5, 0)), 3, false); }).Thrown);
	// Rows 0, 32, 0, 32 reduce to 16, 16.
	TGrey stripes = flat(4, 4, 0);
	for (int y = 0; y < 4; y++) {
		stripes.Ref(1, y) = 32;
		stripes.Ref(3, y) = 32;
	}
	CLaplacianPyramid pyramid(imageOf(stripes), 1, false);
	EXPECT_EQ(std::vector<int>(4, 16), greyOf(pyramid.GetLevel(1)).P);
	// Dithering is reproducible.
	const TGrey page = fixture(64, 64, 8);
	CLaplacianPyramid a(imageOf(page), 2, true);
	CLaplacianPyramid b(imageOf(page), 2, true);
	EXPECT_EQ(greyOf(a.GetLevel(2)).P, greyOf(b.GetLevel(2)).P);
}

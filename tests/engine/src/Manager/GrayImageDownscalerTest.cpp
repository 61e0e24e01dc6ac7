#include <Manager/GrayImageDownscaler.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <vector>

using namespace PAVO4;

namespace {

struct TImage {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};

	TImage(int width, int height, int bits, unsigned char fill = 0)
	{
		Record = {width, height, (width * bits / 8 + 3) / 4 * 4, bits, 300, nullptr};
		Pixels.assign(static_cast<size_t>(Record.ImageByteWidth) * height, fill);
		Record.Image = Pixels.data();
	}
	unsigned char& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Record.ImageByteWidth + x]; }
};

unsigned char pixel(const CZeltImage& image, int x, int y)
{
	return static_cast<const unsigned char*>(image.Image)[static_cast<size_t>(y) * image.ImageByteWidth + x];
}

template <class TWork> bool raisesInternalError(TWork work)
{
	try {
		work();
	} catch (ZObj::CException* exception) {
		const bool internal = exception->Kind() == ZObj::EK_Internal;
		exception->Delete();
		return internal;
	}
	return false;
}

} // namespace

TEST(GrayImageDownscaler, FactorsAndWorkingImage)
{
	struct TCase {
		int Width, Height, Bits;
		bool Large;
		int Flags;
		int Factor, WorkWidth, WorkHeight;
		bool Gray, Downscaled, Contrast;
	} cases[] = {
		{1920, 1080, 8, false, 0, 3, 640, 360, false, true, false},
		{1000, 800, 8, true, 0, 1, 1000, 800, false, false, false},
		{959, 500, 8, false, 0, 1, 959, 500, false, false, false},
		{960, 500, 24, false, 0, 2, 480, 250, true, true, false},
		{200, 100, 8, false, 0, 0, 200, 100, false, false, false},
		{1300, 600, 8, false, FindTextKeepFullSize | FindTextEnhanceContrast, 1, 1300, 600, false, false, true},
	};
	for (const TCase& c : cases) {
		TImage image(c.Width, c.Height, c.Bits, 90);
		CDownscaledImage result;
		CGrayImageDownscaler::Downscale(result, &image.Record, c.Large, c.Flags);
		EXPECT_EQ(c.Factor, result.Factor) << c.Width << "x" << c.Height;
		ASSERT_NE(nullptr, result.Image);
		EXPECT_EQ(8, result.Image->BitsPerPixel);
		EXPECT_EQ(c.WorkWidth, result.Image->ImageWidth);
		EXPECT_EQ(c.WorkHeight, result.Image->ImageHeight);
		EXPECT_EQ(c.Gray, result.GrayCopy.Ptr() != nullptr);
		EXPECT_EQ(c.Downscaled, result.DownscaledCopy.Ptr() != nullptr);
		EXPECT_EQ(c.Contrast, result.ContrastCopy.Ptr() != nullptr);
		if (!c.Gray && !c.Downscaled && !c.Contrast) {
			EXPECT_EQ(&image.Record, result.Image) << "no copy: the caller's record";
		}
	}
	TImage bilevel(64, 64, 1);
	CDownscaledImage result;
	EXPECT_TRUE(raisesInternalError([&] { CGrayImageDownscaler::Downscale(result, &bilevel.Record, false, 0); }));
}

TEST(GrayImageDownscaler, GreyWeightsAndBlockMeans)
{
	// Pure red (blue, green, red bytes 0, 0, 255) and the other primaries.
	TImage colour(3, 1, 24);
	const unsigned char bgr[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
	std::copy(bgr, bgr + 9, colour.Pixels.begin());
	const auto gray = ConvertColorToGray(colour.Record);
	EXPECT_EQ(76, pixel(*gray->GetConstZeltImage(), 0, 0));
	EXPECT_EQ(149, pixel(*gray->GetConstZeltImage(), 1, 0));
	EXPECT_EQ(28, pixel(*gray->GetConstZeltImage(), 2, 0));

	// Block means rounded half up; the partial last block is left out.
	TImage grey(5, 3, 8);
	grey.At(1, 1) = 2;
	grey.At(2, 0) = 7;
	grey.At(3, 1) = 8;
	grey.At(4, 0) = 255;
	const auto half = DownscaleGrayImage(grey.Record, 2);
	const CZeltImage& small = *half->GetConstZeltImage();
	EXPECT_EQ(2, small.ImageWidth);
	EXPECT_EQ(1, small.ImageHeight);
	EXPECT_EQ(150, small.Resolution);
	EXPECT_EQ(1, pixel(small, 0, 0)) << "(0 + 0 + 0 + 2 + 2) / 4";
	EXPECT_EQ(4, pixel(small, 1, 0)) << "(7 + 8 + 2) / 4";

	// Narrower and lower than the factor: one pixel, the mean of what there is.
	TImage tiny(2, 1, 8);
	tiny.At(0, 0) = 10;
	tiny.At(1, 0) = 21;
	const auto one = DownscaleGrayImage(tiny.Record, 4);
	EXPECT_EQ(1, one->GetConstZeltImage()->ImageWidth);
	EXPECT_EQ(1, one->GetConstZeltImage()->ImageHeight);
	EXPECT_EQ(16, pixel(*one->GetConstZeltImage(), 0, 0));

	EXPECT_TRUE(raisesInternalError([&] { DownscaleGrayImage(grey.Record, 1); }));
	EXPECT_TRUE(raisesInternalError([&] { DownscaleGrayImage(colour.Record, 2); }));
	EXPECT_TRUE(raisesInternalError([&] { ConvertColorToGray(grey.Record); }));
}

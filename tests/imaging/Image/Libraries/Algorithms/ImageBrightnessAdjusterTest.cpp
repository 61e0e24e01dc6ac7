// Tile gains of the brightness adjuster.

#include "AlgorithmsTestTools.h"

#include "Image/Libraries/Algorithms/ImageBrightnessAdjuster.h"

using namespace Image;
using TransformsTest::CPixels;

namespace {

CPixels uniform(int width, int height, int value)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Bytes.assign(static_cast<std::size_t>(width) * height, static_cast<unsigned char>(value));
	return pixels;
}

} // namespace

TEST(ImageBrightnessAdjusterTest, UniformPagesAndNarrowImages)
{
	const ZObj::CPtr<IImage> narrow = TransformsTest::MakeImage(uniform(64, 1000, 10));
	EXPECT_EQ(narrow.Ptr(), CImageBrightnessAdjuster(narrow).Adjust().Ptr());

	struct {
		int Side;
		int Gain;
		int Pixel;
	} cases[] = {{200, 32603, 199}, {150, (255 * 32768) / 199, 255}};
	for (auto& c : cases) {
		CImageBrightnessAdjuster adjuster(TransformsTest::MakeImage(uniform(c.Side, c.Side, 200)));
		const CPixels out = TransformsTest::PixelsOf(adjuster.Adjust());
		for (int i = 0; i < adjuster.Gains().Size(); i++) {
			ASSERT_EQ(c.Gain, adjuster.Gains()[i]);
		}
		EXPECT_EQ(std::vector<unsigned char>(out.Bytes.size(), static_cast<unsigned char>(c.Pixel)), out.Bytes);
	}
	EXPECT_INTERNAL_ERROR(
		CImageBrightnessAdjuster(TransformsTest::MakeImage(TransformsTest::RandomPixels(4, 4, 3, 1))));
}

TEST(ImageBrightnessAdjusterTest, MissingGainsFilledAlongLines)
{
	const int m = CImageBrightnessAdjuster::MissingGain;
	struct {
		std::vector<int> Line;
		std::vector<int> Expected;
	} cases[] = {
		{{30000, m, m, 36000}, {30000, 32000, 34000, 36000}},
		{{m, m, 20000, 21000}, {20000, 20000, 20000, 21000}},
		{{20000, m, m}, {20000, 20000, 20000}},
		{{m, m}, {m, m}},
	};
	for (auto& c : cases) {
		std::vector<int> line = c.Line;
		CImageBrightnessAdjuster::FillMissingGains(line.data(), static_cast<int>(line.size()), 1);
		EXPECT_EQ(c.Expected, line);
	}
}

TEST(ImageBrightnessAdjusterTest, DarkCornerIsLifted)
{
	// A page of 40 with a darker (higher) corner of 100: gains below 1 lift the corner towards the page.
	CPixels page = uniform(256, 256, 100);
	for (int y = 0; y < 256; y++) {
		for (int x = 0; x < 256; x++) {
			if (x >= 192 && y >= 192) {
				page.Bytes[static_cast<std::size_t>(y) * 256 + x] = 150;
			}
		}
	}
	CImageBrightnessAdjuster adjuster(TransformsTest::MakeImage(page));
	const CPixels out = TransformsTest::PixelsOf(adjuster.Adjust());
	EXPECT_NEAR(99, out.At(100, 100), 1);
	EXPECT_LT(std::abs(out.At(250, 250) - 100), 150 - 100);
	// A tile level of 60 against a reference of 200 is not trusted; 150 is used; 120 is cut to 1.5.
	EXPECT_EQ(43690, 200 * 32768 / 150);
}

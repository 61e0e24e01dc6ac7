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
}

TEST(ImageBrightnessAdjusterTest, ReferenceLevelAndTileGains)
{
	const int m = CImageBrightnessAdjuster::MissingGain;
	// 4 x 4 tiles with margins of one tile: the inner tiles are 5, 6, 9 and 10.
	CImageBrightnessAdjuster adjuster(TransformsTest::MakeImage(uniform(200, 200, 0)));
	const struct {
		std::vector<int> Inner;
		int Reference;
	} references[] = {{{199, 199, 199, 199}, 198}, {{100, 150, -1, 200}, 199}, {{-1, -1, -1, -1}, 255}};
	for (const auto& c : references) {
		ZObj::CArray<int> levels;
		levels.SetSize(16);
		for (int i = 0; i < 16; i++) {
			levels[i] = 30;
		}
		levels[5] = c.Inner[0];
		levels[6] = c.Inner[1];
		levels[9] = c.Inner[2];
		levels[10] = c.Inner[3];
		EXPECT_EQ(c.Reference, adjuster.FindReferenceLevel(levels));
	}
	ZObj::CArray<int> levels;
	levels.SetSize(9);
	EXPECT_EQ(255,
			  CImageBrightnessAdjuster(TransformsTest::MakeImage(uniform(150, 150, 0))).FindReferenceLevel(levels));

	// Against a reference of 200: 60 is not trusted (above 2.5), 80 gives exactly 2.5 and is cut to 1.5 like
	// 120; 150 and 250 are used as they are; tiles without a level are missing.
	const int tileLevels[] = {60, 80, 120, 150, 250, -1, 0};
	const int gains[] = {m, 49152, 49152, 43690, 26214, m, m};
	ZObj::CArray<int> row;
	for (const int level : tileLevels) {
		row.Add(level);
	}
	adjuster.CalculateTileGains(row, 200);
	ASSERT_EQ(7, adjuster.Gains().Size());
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(gains[i], adjuster.Gains()[i]) << tileLevels[i];
	}
}

TEST(ImageBrightnessAdjusterTest, GainsInterpolatedBetweenFullTileCentres)
{
	// The output of known tile gains against the per-pixel formula: node gains at the centres of the full
	// tiles, a truncated step per row and per column between them, the nearest node beyond them.
	const int sizes[][2] = {{200, 150}, {150, 200}, {130, 70}};
	for (const auto& size : sizes) {
		const int width = size[0];
		const int height = size[1];
		const int columns = (width + 63) / 64;
		CImageBrightnessAdjuster adjuster(TransformsTest::MakeImage(uniform(width, height, 100)));
		ZObj::CArray<int> levels;
		for (int i = 0; i < columns * ((height + 63) / 64); i++) {
			levels.Add(90 + (i * 37) % 150);
		}
		adjuster.CalculateTileGains(levels, 128);
		const CPixels out = TransformsTest::PixelsOf(adjuster.ApplyGains());
		const auto gain = [&](int r, int c) { return adjuster.Gains()[r * columns + c]; };
		const int nodeColumns = width / 64;
		const int nodeRows = height / 64;
		std::vector<int> nodes(static_cast<std::size_t>(nodeColumns));
		for (int y = 0; y < height; y++) {
			const int k = y < 32 ? -1 : (y - 32) / 64;
			for (int c = 0; c < nodeColumns; c++) {
				nodes[c] = k < 0 ? gain(0, c)
						   : k >= nodeRows - 1
							   ? gain(nodeRows - 1, c)
							   : gain(k, c) + ((gain(k + 1, c) - gain(k, c)) / 64) * (y - (32 + 64 * k));
			}
			for (int x = 0; x < width; x++) {
				const int c = x < 32 ? -1 : (x - 32) / 64;
				const int g = c < 0 ? nodes[0]
							  : c >= nodeColumns - 1
								  ? nodes[nodeColumns - 1]
								  : nodes[c] + ((nodes[c + 1] - nodes[c]) / 64) * (x - 32 - 64 * c + 1);
				ASSERT_EQ(std::min(255, (g * 100 + 16384) >> 15), out.At(x, y)) << width << " " << x << "," << y;
			}
		}
	}
}

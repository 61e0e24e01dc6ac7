#include <ZREmbed/Image/MotionEstimation/FrameQualityDetector.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Image_PAVO4;

namespace {

struct TGrey {
	int Width;
	int Height;
	std::vector<unsigned char> Pixels;

	TGrey(int width, int height, unsigned char value)
		: Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, value)
	{}
	CZeltImage Record() { return CZeltImage{Width, Height, Width, 8, 150, Pixels.data()}; }
};

// Mean over a (2r + 1) square, borders clamped: the blur of the series.
TGrey boxBlur(const TGrey& image, int r)
{
	TGrey out(image.Width, image.Height, 0);
	for (int y = 0; y < image.Height; y++) {
		for (int x = 0; x < image.Width; x++) {
			int sum = 0;
			for (int dy = -r; dy <= r; dy++) {
				for (int dx = -r; dx <= r; dx++) {
					const int sx = std::min(std::max(x + dx, 0), image.Width - 1);
					const int sy = std::min(std::max(y + dy, 0), image.Height - 1);
					sum += image.Pixels[static_cast<size_t>(sy) * image.Width + sx];
				}
			}
			out.Pixels[static_cast<size_t>(y) * image.Width + x] =
				static_cast<unsigned char>(sum / ((2 * r + 1) * (2 * r + 1)));
		}
	}
	return out;
}

} // namespace

TEST(FrameQualityDetectorTest, EdgeCases)
{
	TGrey flat(100, 100, 90);
	TGrey step(102, 102, 0);
	for (int y = 0; y < 102; y++) {
		for (int x = 51; x < 102; x++) {
			step.Pixels[y * 102 + x] = 255;
		}
	}
	TGrey tiny(4, 4, 0);
	tiny.Pixels[5] = 255;
	struct TCase {
		TGrey* Image;
		int Percentile, Sparse, Border, Quality;
	} cases[] = {
		{&flat, 10, 1, 0, -1},
		{&step, 1, 1, 0, 126},
		{&step, 0, 1, 0, FrameQualityUnmeasurable},
		{&tiny, 249, 1, 0, FrameQualityUnmeasurable},
		{&tiny, 250, 1, 0, 254},
		{&flat, 10, 1, 50, FrameQualityUnmeasurable},
		{&flat, 10, 1, 80, FrameQualityUnmeasurable},
		{&flat, 10, 200, 0, FrameQualityUnmeasurable},
	};
	for (const TCase& c : cases) {
		const CZeltImage record = c.Image->Record();
		EXPECT_EQ(c.Quality, PavoFrameQualityImpl(record, c.Percentile, c.Sparse, c.Border))
			<< c.Image->Width << " percentile " << c.Percentile << " border " << c.Border;
	}
	// Unjudged frames stay apart from every measured score.
	EXPECT_LT(FrameQualityUnmeasurable, -1);

	std::vector<unsigned char> colour(30 * 30 * 3);
	const CZeltImage colourRecord{30, 30, 90, 24, 150, colour.data()};
	bool raised = false;
	try {
		PavoFrameQualityImpl(colourRecord, 10, 1, 0);
	} catch (ZObj::CException* exception) {
		delete exception;
		raised = true;
	}
	EXPECT_TRUE(raised);
}

TEST(FrameQualityDetectorTest, FallsAlongABlurSeries)
{
	// Text-like texture: dark blocks on a light ground.
	std::mt19937 random(3);
	TGrey sharp(320, 240, 220);
	for (int k = 0; k < 300; k++) {
		const int x = static_cast<int>(random() % 300);
		const int y = static_cast<int>(random() % 230);
		for (int dy = 0; dy < 6; dy++) {
			for (int dx = 0; dx < 2 + static_cast<int>(random() % 18); dx++) {
				sharp.Pixels[(y + dy) * 320 + x + dx] = 30;
			}
		}
	}
	int previous = 1000;
	for (int r = 0; r <= 5; r++) {
		TGrey blurred = r == 0 ? sharp : boxBlur(sharp, r);
		const CZeltImage record = blurred.Record();
		const int quality = PavoFrameQualityImpl(record, 20, 1, 5);
		EXPECT_LT(quality, previous) << "blur radius " << r;
		EXPECT_GE(quality, -1);
		previous = quality;
	}
}

// The NV21 forms measure the luma plane: the same qualities as the grey image of the same bytes, whatever
// the chroma plane holds.
TEST(FrameQualityDetectorTest, Nv21FormsMeasureTheLumaPlane)
{
	std::mt19937 random(5);
	TGrey luma(64, 48, 0);
	for (unsigned char& pixel : luma.Pixels) {
		pixel = static_cast<unsigned char>(random() % 256);
	}
	std::vector<unsigned char> frameBytes(luma.Pixels);
	frameBytes.resize(frameBytes.size() * 3 / 2, 77);
	CNV21Image frame{};
	frame.Width = luma.Width;
	frame.Height = luma.Height;
	frame.Data = frameBytes.data();
	const CZeltImage record = luma.Record();
	for (int border : {0, 10, 60}) {
		EXPECT_EQ(PavoFrameQualityNv21BorderImpl(frame, 100, 2, border), PavoFrameQualityImpl(record, 100, 2, border))
			<< border;
	}
	const TPavoRect window = {5, 7, 50, 40};
	EXPECT_EQ(PavoFrameQualityNv21Impl(frame, 100, 1, window), CFrameQualityDetector::Measure(record, 100, 1, window));
}

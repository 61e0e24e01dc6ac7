// Per-pixel gradients, the Sobel magnitude image (judged by OpenCV) and the gradient threshold.

#include "AlgorithmsTestTools.h"

#include "Image/Libraries/Algorithms/GradientCalculator.h"

#include <cmath>

using namespace Image;
using AlgorithmsTest::GrayPixels;
using TransformsTest::MakeImage;

namespace {

// Counts the reader's fetches and releases of each row.
class CCountingImage : public IImage {
public:
	explicit CCountingImage(IImage* inner_) : inner(inner_) {}
	ZObj::CPtr<IImageInfo> GetImageInfo() const override { return inner->GetImageInfo(); }
	TColorType GetColorType() const override { return inner->GetColorType(); }
	ZObj::CPtr<IImageReader> GetReader() const override { return ZObj::CPtr<IImageReader>(new CReader(this)); }
	ZObj::CPtr<IImageWriter> GetWriter() override { return ZObj::CPtr<IImageWriter>(); }
	bool IsTruncated() const override { return false; }

	mutable std::vector<int> Fetches = std::vector<int>(16, 0);
	mutable std::vector<int> Releases = std::vector<int>(16, 0);

private:
	class CReader : public IGrayImageReader {
	public:
		explicit CReader(const CCountingImage* image_)
			: image(image_), inner(image_->inner->GetImageReader<IGrayImageReader>())
		{}
		const CGrayColor* GetLine(int y) override
		{
			image->Fetches[y]++;
			return inner->GetLine(y);
		}
		void ReleaseLine(int y) override
		{
			image->Releases[y]++;
			inner->ReleaseLine(y);
		}

	private:
		ZObj::CPtr<const CCountingImage> image;
		ZObj::CPtr<IGrayImageReader> inner;
	};
	ZObj::CPtr<IImage> inner;
};

} // namespace

TEST(GradientByPixelCalculatorTest, DifferencesDirectionsAndRowFetches)
{
	{
		CGradientByPixelCalculator one(MakeImage(GrayPixels(1, 1, {77})));
		EXPECT_EQ(0, one.GetMagnitude(0, 0));
		EXPECT_EQ(0, one.GetGradient(0, 0).Direction);
	}
	{
		CGradientByPixelCalculator row(MakeImage(GrayPixels(3, 1, {10, 20, 40})));
		EXPECT_EQ(10, row.GetMagnitude(0, 0));
		EXPECT_EQ(30, row.GetMagnitude(1, 0));
		EXPECT_EQ(20, row.GetMagnitude(2, 0));
	}
	{
		CGradientByPixelCalculator step(MakeImage(GrayPixels(1, 2, {0, 100})));
		for (int y = 0; y < 2; y++) {
			const CPixelGradient g = step.GetGradient(0, y);
			EXPECT_EQ(100, g.Magnitude);
			EXPECT_FLOAT_EQ(static_cast<float>(M_PI / 2), g.Direction);
		}
	}
	{
		CGradientByPixelCalculator falling(MakeImage(GrayPixels(3, 3, {50, 50, 50, 90, 50, 10, 50, 50, 50})));
		EXPECT_FLOAT_EQ(static_cast<float>(M_PI), falling.GetGradient(1, 1).Direction);
		CGradientByPixelCalculator up(MakeImage(GrayPixels(3, 3, {50, 90, 50, 50, 50, 50, 50, 10, 50})));
		EXPECT_FLOAT_EQ(static_cast<float>(3 * M_PI / 2), up.GetGradient(1, 1).Direction);
	}
	ZObj::CPtr<CCountingImage> counted(new CCountingImage(MakeImage(TransformsTest::RandomPixels(9, 10, 1, 3))));
	{
		CGradientByPixelCalculator calculator(counted);
		calculator.GetMagnitude(5, 7);
		calculator.GetMagnitude(2, 7);
		EXPECT_EQ(1, counted->Fetches[7]);
		EXPECT_EQ(0, counted->Releases[7]);
		calculator.GetMagnitude(3, 8);
		EXPECT_EQ(1, counted->Releases[6]);
		EXPECT_EQ(2, counted->Fetches[8]);
	}
	for (int y = 0; y < 10; y++) {
		EXPECT_EQ(counted->Fetches[y], counted->Releases[y]) << y;
	}
	EXPECT_INTERNAL_ERROR(CGradientByPixelCalculator(nullptr));
}

TEST(GradientCalculatorTest, SobelMagnitudesEqualOpenCVs)
{
	const std::string script = R"PY(
import sys
import numpy as np
import cv2
for path in sys.argv[1:]:
    raw = np.fromfile(path, dtype=np.uint8)
    w, h = int(raw[0]) | int(raw[1]) << 8, int(raw[2]) | int(raw[3]) << 8
    a = raw[4:].reshape((h, w)).astype(np.int16)
    gx = cv2.Sobel(a, cv2.CV_16S, 1, 0, ksize=3, borderType=cv2.BORDER_REPLICATE).astype(np.int32)
    gy = cv2.Sobel(a, cv2.CV_16S, 0, 1, ksize=3, borderType=cv2.BORDER_REPLICATE).astype(np.int32)
    r = (np.abs(gx) + np.abs(gy)) >> 3
    print(' '.join(str(v) for v in r.flatten()))
)PY";
	const int sizes[][2] = {{1, 5}, {2, 2}, {31, 7}, {32, 7}, {33, 9}, {100, 3}, {57, 40}};
	std::vector<std::vector<unsigned char>> blobs;
	std::vector<TransformsTest::CPixels> inputs;
	for (unsigned i = 0; i < sizeof(sizes) / sizeof(sizes[0]); i++) {
		inputs.push_back(TransformsTest::RandomPixels(sizes[i][0], sizes[i][1], 1, 40 + i));
		// A hard edge so that large magnitudes occur too.
		for (int y = 0; y < inputs.back().Height; y++) {
			inputs.back().Bytes[static_cast<std::size_t>(y) * inputs.back().Width] = 255;
		}
		std::vector<unsigned char> blob = {static_cast<unsigned char>(sizes[i][0]), 0,
										   static_cast<unsigned char>(sizes[i][1]), 0};
		blob.insert(blob.end(), inputs.back().Bytes.begin(), inputs.back().Bytes.end());
		blobs.push_back(blob);
	}
	std::vector<const std::vector<unsigned char>*> pointers;
	for (const auto& blob : blobs) {
		pointers.push_back(&blob);
	}
	const std::string output = AlgorithmsTest::RunPython(script, pointers);
	std::istringstream lines(output);
	for (const TransformsTest::CPixels& input : inputs) {
		std::string line;
		std::getline(lines, line);
		const std::vector<long long> expected = AlgorithmsTest::Numbers(line);
		int inside[256];
		int outside[256];
		CGradientCalculator calculator(MakeImage(input), ZObj::CRect());
		const TransformsTest::CPixels ours = TransformsTest::PixelsOf(calculator.Calculate(inside, outside, false));
		ASSERT_EQ(expected.size(), ours.Bytes.size());
		for (std::size_t k = 0; k < expected.size(); k++) {
			ASSERT_EQ(expected[k], ours.Bytes[k]) << input.Width << "x" << input.Height << " at " << k;
		}
	}
}

TEST(GradientCalculatorTest, HistogramsAndEdges)
{
	int inside[256];
	int outside[256];
	CGradientCalculator small(MakeImage(GrayPixels(3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9})), ZObj::CRect());
	EXPECT_EQ(ZObj::CRect(1, 1, 2, 2), small.Rect());
	const TransformsTest::CPixels flat = TransformsTest::PixelsOf(small.Calculate(inside, outside, false));
	EXPECT_EQ(std::vector<unsigned char>(9, 0), flat.Bytes);
	EXPECT_EQ(1, inside[0]);
	EXPECT_EQ(5, outside[0]);

	TransformsTest::CPixels edge;
	edge.Width = 40;
	edge.Height = 12;
	for (int y = 0; y < 12; y++) {
		for (int x = 0; x < 40; x++) {
			edge.Bytes.push_back(x < 20 ? 0 : 255);
		}
	}
	const TransformsTest::CPixels magnitudes =
		TransformsTest::PixelsOf(CalculateGradientImage(MakeImage(edge), ZObj::CRect(), inside, outside, false));
	EXPECT_EQ(127, magnitudes.At(19, 5));
	EXPECT_EQ(127, magnitudes.At(20, 5));
	EXPECT_EQ(0, magnitudes.At(10, 5));

	CGradientCalculator oneRow(MakeImage(GrayPixels(4, 1, {0, 100, 0, 0})), ZObj::CRect());
	oneRow.Calculate(inside, outside, false);
	for (int i = 0; i < 256; i++) {
		ASSERT_EQ(0, inside[i] + outside[i]);
	}
	EXPECT_INTERNAL_ERROR(CalculateGradientImage(MakeImage(GrayPixels(2, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
												 ZObj::CRect(), inside, outside, false));
	EXPECT_INTERNAL_ERROR(
		CalculateGradientImage(TransformsTest::MakeImage(TransformsTest::RandomPixels(4, 4, 3, 1)), false));
}

TEST(GradientCalculatorTest, ThresholdFromTheHistogram)
{
	const ZObj::CPtr<IImage> gray = MakeImage(GrayPixels(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}));
	int none[256] = {};
	int low = 0;
	int high = 0;
	GetGradientHistogramRange(none, ZObj::CSize(1000, 1000), low, high);
	EXPECT_EQ(256, low);
	EXPECT_EQ(-1, high);
	int zeros[256] = {};
	zeros[0] = 500;
	EXPECT_EQ(1, CalculateGradientThreshold(gray, zeros, ZObj::CSize(100, 100), false, false));

	const auto page = [](int* h) {
		std::fill(h, h + 256, 0);
		h[5] = 5000;
		for (int i = 6; i <= 205; i++) {
			h[i] = 100;
		}
	};
	struct {
		bool Raise;
		bool Flatten;
		int Expected;
	} cases[] = {{false, false, 51}, {true, false, 59}, {false, true, 52}};
	for (auto& c : cases) {
		int h[256];
		page(h);
		EXPECT_EQ(c.Expected, CalculateGradientThreshold(gray, h, ZObj::CSize(1000, 1000), c.Raise, c.Flatten));
		EXPECT_EQ(c.Flatten ? 100 : 5000, h[5]);
	}
	int empty[256] = {};
	EXPECT_INTERNAL_ERROR(CalculateGradientThreshold(gray, empty, ZObj::CSize(3, 3), false, false));
}

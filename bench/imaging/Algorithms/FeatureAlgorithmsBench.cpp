// Feature algorithms on a 300 dpi A4 page (2480 x 3508) beside a memcpy of the same bytes, so a slowdown
// shows as a ratio: the Sobel gradient image with its histograms, the brightness adjuster, the edge
// objects of a bitonal page (extraction alone and with classification), and a zoom-out by 2.

#include <Image/Libraries/Algorithms/EdgeObjects.h>
#include <Image/Libraries/Algorithms/GradientCalculator.h>
#include <Image/Libraries/Algorithms/ImageBrightnessAdjuster.h>
#include <Image/Libraries/Toolset/ZoomOut.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const int PageWidth = 2480;
const int PageHeight = 3508;

// A page of text-like strokes on uneven paper; gray counts darkness (0 white).
std::vector<unsigned char> makePage()
{
	std::vector<unsigned char> pixels(static_cast<std::size_t>(PageWidth) * PageHeight);
	std::mt19937 random(27);
	for (int y = 0; y < PageHeight; y++) {
		for (int x = 0; x < PageWidth; x++) {
			pixels[static_cast<std::size_t>(y) * PageWidth + x] =
				static_cast<unsigned char>(20 + (x + y) / 200 + random() % 8);
		}
	}
	// Lines of letter-sized blocks.
	for (int line = 200; line + 40 < PageHeight - 200; line += 60) {
		for (int x = 200; x + 30 < PageWidth - 200; x += 34 + static_cast<int>(random() % 12)) {
			const int w = 8 + static_cast<int>(random() % 20);
			const int h = 20 + static_cast<int>(random() % 16);
			for (int y = line; y < line + h; y++) {
				for (int k = x; k < x + w; k++) {
					if ((k - x) % 7 < 3 || (y - line) % 9 < 3) {
						pixels[static_cast<std::size_t>(y) * PageWidth + k] = 200;
					}
				}
			}
		}
	}
	return pixels;
}

const std::vector<unsigned char>& page()
{
	static const std::vector<unsigned char> pixels = makePage();
	return pixels;
}

class CBenchInfo : public Image::IImageInfo {
public:
	int GetWidth() const override { return PageWidth; }
	int GetHeight() const override { return PageHeight; }
	int GetHorizontalResolution() const override { return 300; }
	int GetVerticalResolution() const override { return 300; }
	ZObj::CPtr<Image::IMetadata> GetMetadata() const override { return nullptr; }
	ZObj::CPtr<IPropertySet> GetProperties() const override { return nullptr; }
};

// The page through the image model's gray reader.
class CBenchGrayImage : public Image::IImage, public Image::IGrayImageReader {
public:
	ZObj::CPtr<Image::IImageInfo> GetImageInfo() const override
	{
		return ZObj::CPtr<Image::IImageInfo>(new CBenchInfo);
	}
	Image::TColorType GetColorType() const override { return Image::CT_Gray; }
	ZObj::CPtr<Image::IImageReader> GetReader() const override
	{
		return ZObj::CPtr<Image::IImageReader>(const_cast<CBenchGrayImage*>(this));
	}
	ZObj::CPtr<Image::IImageWriter> GetWriter() override { return nullptr; }
	bool IsTruncated() const override { return false; }
	void ReleaseLine(int) override {}
	const Image::CGrayColor* GetLine(int y) override { return page().data() + static_cast<std::size_t>(y) * PageWidth; }
};

// The page thresholded at 128, as run-length rows.
class CBenchBitonalImage : public Image::IImage, public Image::IRLEImageReader {
public:
	CBenchBitonalImage()
	{
		for (int y = 0; y < PageHeight; y++) {
			rowStart.push_back(strokes.size());
			const unsigned char* row = page().data() + static_cast<std::size_t>(y) * PageWidth;
			for (int x = 0; x < PageWidth;) {
				if (row[x] < 128) {
					x++;
					continue;
				}
				const int start = x;
				while (x < PageWidth && row[x] >= 128) {
					x++;
				}
				strokes.push_back(Image::MakeRleStroke(start, x));
			}
			strokes.push_back(Image::RleTerminator());
		}
	}
	ZObj::CPtr<Image::IImageInfo> GetImageInfo() const override
	{
		return ZObj::CPtr<Image::IImageInfo>(new CBenchInfo);
	}
	Image::TColorType GetColorType() const override { return Image::CT_BW; }
	ZObj::CPtr<Image::IImageReader> GetReader() const override
	{
		return ZObj::CPtr<Image::IImageReader>(const_cast<CBenchBitonalImage*>(this));
	}
	ZObj::CPtr<Image::IImageWriter> GetWriter() override { return nullptr; }
	bool IsTruncated() const override { return false; }
	void ReleaseLine(int) override {}
	const Image::CRleStroke* GetLine(int y) override { return strokes.data() + rowStart[static_cast<std::size_t>(y)]; }

private:
	std::vector<Image::CRleStroke> strokes;
	std::vector<std::size_t> rowStart;
};

void setBytes(benchmark::State& state)
{
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PageWidth * PageHeight);
}

void BM_A4_Memcpy(benchmark::State& state)
{
	std::vector<unsigned char> target(page().size());
	for (auto _ : state) {
		std::memcpy(target.data(), page().data(), page().size());
		benchmark::DoNotOptimize(target.data());
	}
	setBytes(state);
}
BENCHMARK(BM_A4_Memcpy)->Unit(benchmark::kMillisecond);

void BM_A4_SobelGradientImage(benchmark::State& state)
{
	ZObj::CPtr<CBenchGrayImage> image(new CBenchGrayImage);
	int inside[256];
	int outside[256];
	for (auto _ : state) {
		benchmark::DoNotOptimize(Image::CalculateGradientImage(image, ZObj::CRect(), inside, outside, false).Ptr());
	}
	setBytes(state);
}
BENCHMARK(BM_A4_SobelGradientImage)->Unit(benchmark::kMillisecond);

void BM_A4_BrightnessAdjuster(benchmark::State& state)
{
	ZObj::CPtr<CBenchGrayImage> image(new CBenchGrayImage);
	for (auto _ : state) {
		Image::CImageBrightnessAdjuster adjuster(image);
		benchmark::DoNotOptimize(adjuster.Adjust().Ptr());
	}
	setBytes(state);
}
BENCHMARK(BM_A4_BrightnessAdjuster)->Unit(benchmark::kMillisecond);

void BM_A4_EdgeObjectsExtraction(benchmark::State& state)
{
	ZObj::CPtr<CBenchBitonalImage> image(new CBenchBitonalImage);
	Image::CEdgeObjectsCollection collection;
	for (auto _ : state) {
		collection.Clear();
		Image::CEdgeObjectsExtractor extractor(image);
		extractor.Extract(true, collection);
	}
	state.counters["objects"] = collection.ChildCount();
	setBytes(state);
}
BENCHMARK(BM_A4_EdgeObjectsExtraction)->Unit(benchmark::kMillisecond);

void BM_A4_EdgeObjectsExtractionAndClassification(benchmark::State& state)
{
	ZObj::CPtr<CBenchBitonalImage> image(new CBenchBitonalImage);
	Image::CEdgeObjectsCollection collection;
	for (auto _ : state) {
		collection.Clear();
		Image::CEdgeObjectsExtractor extractor(image);
		extractor.Extract(true, collection);
		Image::CEdgeObjectsClassifier classifier(ZObj::CSize(PageWidth, PageHeight), true);
		classifier.Classify(collection, false, false);
	}
	setBytes(state);
}
BENCHMARK(BM_A4_EdgeObjectsExtractionAndClassification)->Unit(benchmark::kMillisecond);

void BM_A4_ZoomOutByTwo(benchmark::State& state)
{
	ZObj::CPtr<CBenchGrayImage> image(new CBenchGrayImage);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Image::ZoomOutImage(image, 2).Ptr());
	}
	setBytes(state);
}
BENCHMARK(BM_A4_ZoomOutByTwo)->Unit(benchmark::kMillisecond);

} // namespace

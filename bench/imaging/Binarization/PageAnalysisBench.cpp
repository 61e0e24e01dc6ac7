// The main binarizer and the skew search on a 300 dpi A4 gray page (2480 x 3508) beside a memcpy of the
// same bytes, so a slowdown shows as a ratio. The page holds lines of glyph-like strokes turned by one
// degree, on paper that darkens towards one side, with noise.

#include <Image/ImageServices.h>
#include <Image/ImageTransformer.h>
#include <Image/Services/Core/DocumentStore/DocumentParams.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

const int PageWidth = 2480;
const int PageHeight = 3508;

class CBenchPage : public Image::IImage, public Image::IGrayImageReader, public Image::IImageInfo {
public:
	CBenchPage() : pixels(static_cast<std::size_t>(PageWidth) * PageHeight)
	{
		std::mt19937 random(5);
		const double slope = std::tan(M_PI / 180);
		for (int y = 0; y < PageHeight; y++) {
			for (int x = 0; x < PageWidth; x++) {
				// Text lines 50 rows apart, 24 rows high, turned by the slope; glyphs of 3-pixel strokes.
				const double v = y - x * slope;
				const int line = static_cast<int>(std::floor(v / 50));
				const double inLine = v - line * 50.0;
				const bool text = line >= 4 && line < PageHeight / 50 - 4 && x > 200 && x < PageWidth - 200 &&
								  inLine >= 13 && inLine < 37 && (x / 22) % 7 != 6;
				const int cx = x % 22;
				const bool stroke = text && (cx < 3 || (cx >= 14 && cx < 17) || (inLine < 16 && cx < 17));
				const int paper = 20 + 50 * x / PageWidth + static_cast<int>(random() % 9);
				pixels[static_cast<std::size_t>(y) * PageWidth + x] =
					static_cast<unsigned char>(stroke ? 200 + random() % 40 : paper);
			}
		}
	}
	ZObj::CPtr<Image::IImageInfo> GetImageInfo() const override
	{
		return ZObj::CPtr<Image::IImageInfo>(const_cast<CBenchPage*>(this));
	}
	Image::TColorType GetColorType() const override { return Image::CT_Gray; }
	ZObj::CPtr<Image::IImageReader> GetReader() const override
	{
		return ZObj::CPtr<Image::IImageReader>(const_cast<CBenchPage*>(this));
	}
	ZObj::CPtr<Image::IImageWriter> GetWriter() override { return nullptr; }
	bool IsTruncated() const override { return false; }
	void ReleaseLine(int) override {}
	const Image::CGrayColor* GetLine(int y) override { return pixels.data() + static_cast<std::size_t>(y) * PageWidth; }
	int GetWidth() const override { return PageWidth; }
	int GetHeight() const override { return PageHeight; }
	int GetHorizontalResolution() const override { return 300; }
	int GetVerticalResolution() const override { return 300; }
	ZObj::CPtr<Image::IMetadata> GetMetadata() const override { return nullptr; }
	ZObj::CPtr<IPropertySet> GetProperties() const override { return nullptr; }

	const std::vector<unsigned char>& Pixels() const { return pixels; }

private:
	std::vector<unsigned char> pixels;
};

CBenchPage& page()
{
	static ZObj::CPtr<CBenchPage> instance(new CBenchPage());
	return *instance;
}

void BM_MemcpyA4Page(benchmark::State& state)
{
	const std::vector<unsigned char>& source = page().Pixels();
	std::vector<unsigned char> target(source.size());
	for (auto _ : state) {
		std::memcpy(target.data(), source.data(), source.size());
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyA4Page)->Unit(benchmark::kMillisecond);

void BM_MainBinarizerA4Page(benchmark::State& state)
{
	ZObj::CPtr<Image::IImageTransformer> binarizer =
		ZObj::CreateObject<Image::IImageTransformer>("Image.MainBinarizer");
	ZObj::CPtr<ZObj::IObject> params = ZObj::DoCreateObject("Image.BinarizationParams");
	for (auto _ : state) {
		ZObj::CPtr<Image::IImage> result = binarizer->Transform(&page(), params, nullptr);
		benchmark::DoNotOptimize(result.Ptr());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PageWidth * PageHeight);
}
BENCHMARK(BM_MainBinarizerA4Page)->Unit(benchmark::kMillisecond);

// The stripe-profile skew search (request bits 4 and 5: horizontal text).
void BM_SkewSearchA4Page(benchmark::State& state)
{
	ZObj::CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
	for (auto _ : state) {
		ZObj::CPtr<Image::ISkewAngles> skew = services->FindSkewAngles(&page(), nullptr, 0x10);
		benchmark::DoNotOptimize(skew.Ptr());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PageWidth * PageHeight);
}
BENCHMARK(BM_SkewSearchA4Page)->Unit(benchmark::kMillisecond);

} // namespace

// The fast quality measure on a 1080p gray camera frame beside a memcpy of the same bytes, so a slowdown
// shows as a ratio. The frame holds a page of text-like strokes under uneven light, with sensor noise.

#include <Image/Analysis/FastQualityDetector.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const int FrameWidth = 1920;
const int FrameHeight = 1080;

class CBenchFrame : public Image::IImage, public Image::IGrayImageReader, public Image::IImageInfo {
public:
	CBenchFrame() : pixels(static_cast<std::size_t>(FrameWidth) * FrameHeight)
	{
		std::mt19937 random(7);
		for (int y = 0; y < FrameHeight; y++) {
			for (int x = 0; x < FrameWidth; x++) {
				const bool page = x > 300 && x < 1620 && y > 80 && y < 1000;
				const bool stroke = page && (y / 18) % 2 == 1 && (x / 5) % 4 != 3 && x % 5 < 2;
				const int light = 30 + 40 * x / FrameWidth;
				const int level = stroke ? 190 : (page ? light : 150);
				pixels[static_cast<std::size_t>(y) * FrameWidth + x] =
					static_cast<unsigned char>(level + static_cast<int>(random() % 11));
			}
		}
	}
	ZObj::CPtr<Image::IImageInfo> GetImageInfo() const override
	{
		return ZObj::CPtr<Image::IImageInfo>(const_cast<CBenchFrame*>(this));
	}
	Image::TColorType GetColorType() const override { return Image::CT_Gray; }
	ZObj::CPtr<Image::IImageReader> GetReader() const override
	{
		return ZObj::CPtr<Image::IImageReader>(const_cast<CBenchFrame*>(this));
	}
	ZObj::CPtr<Image::IImageWriter> GetWriter() override { return nullptr; }
	bool IsTruncated() const override { return false; }
	void ReleaseLine(int) override {}
	const Image::CGrayColor* GetLine(int y) override
	{
		return pixels.data() + static_cast<std::size_t>(y) * FrameWidth;
	}
	int GetWidth() const override { return FrameWidth; }
	int GetHeight() const override { return FrameHeight; }
	int GetHorizontalResolution() const override { return 0; }
	int GetVerticalResolution() const override { return 0; }
	ZObj::CPtr<Image::IMetadata> GetMetadata() const override { return nullptr; }
	ZObj::CPtr<IPropertySet> GetProperties() const override { return nullptr; }

	const std::vector<unsigned char>& Pixels() const { return pixels; }

private:
	std::vector<unsigned char> pixels;
};

CBenchFrame& frame()
{
	static ZObj::CPtr<CBenchFrame> instance(new CBenchFrame());
	return *instance;
}

void BM_MemcpyFrame1080p(benchmark::State& state)
{
	const std::vector<unsigned char>& source = frame().Pixels();
	std::vector<unsigned char> target(source.size());
	for (auto _ : state) {
		std::memcpy(target.data(), source.data(), source.size());
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyFrame1080p)->Unit(benchmark::kMicrosecond);

// The capture context's form: tail 50 per mille over the central 60 %, at the given sampling step.
void BM_FastQualityCenter1080p(benchmark::State& state)
{
	const int step = static_cast<int>(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(Image::CFastQualityDetectorOld::CalculateQualityInCenter(&frame(), 50, step, 20));
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FrameWidth * FrameHeight);
}
BENCHMARK(BM_FastQualityCenter1080p)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace

// Geometric transforms on a 12-megapixel gray page (4000 x 3000) beside a memcpy of the same bytes, so a
// slowdown shows as a ratio: quarter and half turns, a free rotation, a perspective removal (projective
// warp onto a page of the same size) and gray morphology.

#include <Image/ProjectiveTransformation.h>
#include <Image/TransformParams.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

const int PageWidth = 4000;
const int PageHeight = 3000;

// A gray page in memory, read through the image model's interfaces.
class CBenchGrayImage : public Image::IImage, public Image::IGrayImageReader, public Image::IImageInfo {
public:
	CBenchGrayImage() : pixels(static_cast<std::size_t>(PageWidth) * PageHeight)
	{
		std::mt19937 random(12);
		for (std::size_t i = 0; i < pixels.size(); i++) {
			// Paper with darker strokes, the usual content of a page.
			pixels[i] = static_cast<unsigned char>((random() % 16 == 0) ? 200 + random() % 55 : random() % 40);
		}
	}
	ZObj::CPtr<Image::IImageInfo> GetImageInfo() const override
	{
		return ZObj::CPtr<Image::IImageInfo>(const_cast<CBenchGrayImage*>(this));
	}
	Image::TColorType GetColorType() const override { return Image::CT_Gray; }
	ZObj::CPtr<Image::IImageReader> GetReader() const override
	{
		return ZObj::CPtr<Image::IImageReader>(const_cast<CBenchGrayImage*>(this));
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

CBenchGrayImage& page()
{
	static ZObj::CPtr<CBenchGrayImage> instance(new CBenchGrayImage());
	return *instance;
}

void setBytes(benchmark::State& state)
{
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PageWidth * PageHeight);
}

void BM_Memcpy12MP(benchmark::State& state)
{
	const std::vector<unsigned char>& source = page().Pixels();
	std::vector<unsigned char> target(source.size());
	for (auto _ : state) {
		std::memcpy(target.data(), source.data(), source.size());
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	setBytes(state);
}
BENCHMARK(BM_Memcpy12MP)->Unit(benchmark::kMillisecond);

// The same copy into a buffer allocated for each call, as every transform allocates its result.
void BM_Memcpy12MPFreshBuffer(benchmark::State& state)
{
	const std::vector<unsigned char>& source = page().Pixels();
	for (auto _ : state) {
		std::unique_ptr<unsigned char[]> target(new unsigned char[source.size()]);
		std::memcpy(target.get(), source.data(), source.size());
		benchmark::DoNotOptimize(target.get());
		benchmark::ClobberMemory();
	}
	setBytes(state);
}
BENCHMARK(BM_Memcpy12MPFreshBuffer)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state)
{
	const ZObj::rational angle(static_cast<int>(state.range(0)), 1);
	for (auto _ : state) {
		ZObj::CPtr<Image::IImage> result = Image::RotateImage(&page(), angle, nullptr, nullptr);
		benchmark::DoNotOptimize(result.Ptr());
	}
	setBytes(state);
}
BENCHMARK(BM_Rotate)->Arg(90)->Arg(180)->Arg(270)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_PerspectiveRemoval(benchmark::State& state)
{
	ZObj::CPtr<Image::IProjectiveTransformationParams> params =
		ZObj::CreateObject<Image::IProjectiveTransformationParams>("Image.ProjectiveTransformationParams");
	// A page photographed at a slant, brought back upright onto a page of the same size.
	const double matrix[9] = {1.05, 0.04, -60, 0.02, 1.08, -40, 0.000012, 0.000018, 1};
	params->SetMatrix(matrix);
	params->SetResultSize(ZObj::CSize(PageWidth, PageHeight));
	for (auto _ : state) {
		ZObj::CPtr<Image::IImage> result = Image::ApplyProjectiveTransformation(&page(), params, nullptr);
		benchmark::DoNotOptimize(result.Ptr());
	}
	setBytes(state);
}
BENCHMARK(BM_PerspectiveRemoval)->Unit(benchmark::kMillisecond);

void BM_GrayMorphology(benchmark::State& state)
{
	ZObj::CPtr<Image::IGrayMorphologyParams> params =
		ZObj::CreateObject<Image::IGrayMorphologyParams>("Image.GrayMorphologyParams");
	params->SetMorphologyType(static_cast<int>(state.range(0)));
	params->SetHalfWindow(static_cast<int>(state.range(1)));
	params->SetDirection(0);
	for (auto _ : state) {
		ZObj::CPtr<Image::IImage> result =
			Image::TransformImageByName("Image.GrayMorphologyTransformer", &page(), params, nullptr);
		benchmark::DoNotOptimize(result.Ptr());
	}
	setBytes(state);
}
// Dilation with a 3 x 3 and a 21 x 21 square (the cost does not depend on the window), and a closing.
BENCHMARK(BM_GrayMorphology)->Args({1, 1})->Args({1, 10})->Args({3, 10})->Unit(benchmark::kMillisecond);

} // namespace

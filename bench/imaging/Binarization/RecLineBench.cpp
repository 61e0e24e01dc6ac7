// The text-line rebinarizer over a 300 dpi A4 page cut into its 60 text lines (2480 x 58 each), beside a
// memcpy of the same bytes, so a slowdown shows as a ratio. Each line holds glyph-like strokes on paper
// that darkens along the line, with noise.

#include <Image/ImageServices.h>
#include <Image/ImageTransformationServices.h>
#include <Image/Services/Core/Binarization/BinarizationParams.h>
#include <Image/Services/Core/Binarization/BinarizationResult.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const int LineWidth = 2480;
const int LineHeight = 58;
const int LineCount = 60;

struct CLines {
	std::vector<unsigned char> Bytes;
	std::vector<ZObj::CPtr<Image::IImage>> Images;
};

const CLines& lines()
{
	static const CLines instance = [] {
		CLines result;
		result.Bytes.resize(static_cast<std::size_t>(LineWidth) * LineHeight * LineCount);
		std::mt19937 random(9);
		const ZObj::CPtr<Image::IImageServices> services =
			ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
		for (int k = 0; k < LineCount; k++) {
			ZObj::CPtr<Image::IImage> image = services->CreateMemoryGrayImage(LineWidth, LineHeight, 300, 4);
			ZObj::CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
			for (int y = 0; y < LineHeight; y++) {
				unsigned char* row = &result.Bytes[(static_cast<std::size_t>(k) * LineHeight + y) * LineWidth];
				for (int x = 0; x < LineWidth; x++) {
					// Glyphs of 3-pixel strokes, 24 rows high, in words of six.
					const bool text = x > 100 && x < LineWidth - 100 && y >= 17 && y < 41 && (x / 22) % 7 != 6;
					const int cx = x % 22;
					const bool stroke = text && (cx < 3 || (cx >= 14 && cx < 17) || (y < 20 && cx < 17));
					const int paper = 20 + 60 * x / LineWidth + static_cast<int>(random() % 9);
					row[x] = static_cast<unsigned char>(stroke ? 180 + random() % 40 : paper);
				}
				std::memcpy(writer->GetLine(y), row, LineWidth);
				writer->ReleaseLine(y);
			}
			result.Images.push_back(image);
		}
		return result;
	}();
	return instance;
}

void BM_MemcpyA4PageLines(benchmark::State& state)
{
	const std::vector<unsigned char>& source = lines().Bytes;
	std::vector<unsigned char> target(source.size());
	for (auto _ : state) {
		std::memcpy(target.data(), source.data(), source.size());
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyA4PageLines)->Unit(benchmark::kMillisecond);

void BM_RecLineBinarizerA4PageLines(benchmark::State& state)
{
	const ZObj::CPtr<Image::IImageTransformationServices> services =
		ZObj::CreateObject<Image::IImageTransformationServices>(Image::ImageTransformationServicesName);
	const ZObj::CPtr<Image::IBinarizationParams> params =
		ZObj::CreateObject<Image::IBinarizationParams>("Image.BinarizationParams");
	const ZObj::CUnicodeString noFolder;
	int found = 0;
	for (auto _ : state) {
		found = 0;
		for (const ZObj::CPtr<Image::IImage>& line : lines().Images) {
			ZObj::CPtr<Image::IBinarizationResult> result = services->BinarizeTextLine(line, params, noFolder);
			benchmark::DoNotOptimize(result.Ptr());
			found += result != nullptr ? 1 : 0;
		}
	}
	// Lines that came back with text: all of them, or the figure times the wrong path.
	state.counters["lines"] = found;
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines().Bytes.size()));
}
BENCHMARK(BM_RecLineBinarizerA4PageLines)->Unit(benchmark::kMillisecond);

} // namespace

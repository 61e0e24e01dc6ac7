// The page barcode search on a 300 dpi A4 page (2481 x 3507, 8-bit grey: seven barcodes of six symbologies
// among text and a picture, rendered by tests/.../make_barcode_page.py) through PavoExtractBarcodes, beside
// zxing-cpp's multi-barcode reading of the same page and a memcpy of its bytes. Counters: barcodes found.

#include <Lectra/PavoApi.h>

#include <benchmark/benchmark.h>

#ifdef LECTRA_BENCH_ZXING
#include <ZXing/ReadBarcode.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int PageResolution = 300;

struct CPage {
	int Width = 0;
	int Height = 0;
	std::vector<unsigned char> Pixels;
};

void* benchAlloc(int size)
{
	return std::malloc(static_cast<size_t>(size));
}

void benchFree(void* block)
{
	std::free(block);
}

// Rendered once; empty when Python, PIL, zint or qrencode is missing.
const CPage& page()
{
	static const CPage rendered = [] {
		CPage result;
		const std::string base = "/tmp/page_barcode_bench_" + std::to_string(getpid());
		const std::string command = std::string("/usr/bin/python3 '") + LECTRA_SOURCE_DIR +
									"/tests/engine/ZREmbed/DA/BarcodesFinder/make_barcode_page.py' '" + base +
									".pgm' '" + base + ".txt' --kind mixed --dpi 300 2>/dev/null";
		if (std::system(command.c_str()) == 0) {
			std::ifstream pgm(base + ".pgm", std::ios::binary);
			std::string magic;
			int maxValue = 0;
			pgm >> magic >> result.Width >> result.Height >> maxValue;
			pgm.get();
			result.Pixels.resize(static_cast<size_t>(result.Width) * result.Height);
			pgm.read(reinterpret_cast<char*>(result.Pixels.data()), static_cast<std::streamsize>(result.Pixels.size()));
			if (!pgm || magic != "P5") {
				result = CPage();
			}
		}
		std::remove((base + ".pgm").c_str());
		std::remove((base + ".txt").c_str());
		return result;
	}();
	return rendered;
}

void BM_ExtractBarcodesA4(benchmark::State& state)
{
	const CPage& pixels = page();
	if (pixels.Pixels.empty()) {
		state.SkipWithError("page renderer missing");
		return;
	}
	CEngineSession* session = nullptr;
	PavoCreateSession(benchAlloc, benchFree, nullptr, &session);
	CZeltImage image{};
	image.ImageWidth = pixels.Width;
	image.ImageHeight = pixels.Height;
	image.ImageByteWidth = pixels.Width;
	image.BitsPerPixel = 8;
	image.Resolution = PageResolution;
	image.Image = const_cast<unsigned char*>(pixels.Pixels.data());
	int found = 0;
	for (auto _ : state) {
		TPavoLayout* layout = nullptr;
		if (PavoExtractBarcodes(session, &image, 0xFFFFF, 15, 7, 0, 0, 1, 65001, &layout, nullptr, nullptr) !=
			PAVO_RESULT_OK) {
			state.SkipWithError("barcode search failed");
			break;
		}
		found = layout->BarcodeCount;
		PavoFreeMemory(session, layout);
	}
	state.counters["barcodes"] = found;
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.Pixels.size()));
	PavoDestroySession(&session);
}

#ifdef LECTRA_BENCH_ZXING
void BM_ZXingReadBarcodesA4(benchmark::State& state)
{
	const CPage& pixels = page();
	if (pixels.Pixels.empty()) {
		state.SkipWithError("page renderer missing");
		return;
	}
	ZXing::DecodeHints hints;
	hints.setTryHarder(true);
	hints.setTryRotate(true);
	int found = 0;
	for (auto _ : state) {
		const ZXing::Results results = ZXing::ReadBarcodes(
			ZXing::ImageView(pixels.Pixels.data(), pixels.Width, pixels.Height, ZXing::ImageFormat::Lum), hints);
		found = static_cast<int>(results.size());
		benchmark::DoNotOptimize(results);
	}
	state.counters["barcodes"] = found;
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.Pixels.size()));
}
BENCHMARK(BM_ZXingReadBarcodesA4)->Unit(benchmark::kMillisecond);
#endif

void BM_MemcpyBarcodePageA4(benchmark::State& state)
{
	const CPage& pixels = page();
	std::vector<unsigned char> target(pixels.Pixels.size());
	for (auto _ : state) {
		std::memcpy(target.data(), pixels.Pixels.data(), pixels.Pixels.size());
		benchmark::DoNotOptimize(target.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.Pixels.size()));
}

BENCHMARK(BM_ExtractBarcodesA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBarcodePageA4)->Unit(benchmark::kMillisecond);

} // namespace

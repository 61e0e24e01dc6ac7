// Layout analysis of a 300 dpi A4 page (2480 x 3508, 8-bit grey, two columns of word-like strokes with a
// heading and a picture) through PavoAnalyzeImage, beside a memcpy of the same bytes: the ratio shows a
// slowdown in one run.

#include <Lectra/PavoApi.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int PageWidth = 2480;
const int PageHeight = 3508;
const int PageResolution = 300;

void* benchAlloc(int size)
{
	return std::malloc(static_cast<size_t>(size));
}

void benchFree(void* block)
{
	std::free(block);
}

std::vector<unsigned char> makePage()
{
	std::vector<unsigned char> pixels(static_cast<size_t>(PageWidth) * PageHeight, 250);
	unsigned state = 7;
	const int columnWidth = 1000;
	for (int column = 0; column < 2; column++) {
		const int left = 200 + column * (columnWidth + 80);
		for (int top = 400; top + 40 < PageHeight - 300; top += 60) {
			int x = left;
			while (x < left + columnWidth - 60) {
				state = state * 1103515245u + 12345u;
				const int word = 40 + static_cast<int>((state >> 16) % 160);
				for (int y = top; y < top + 36; y++) {
					for (int c = x; c < std::min(x + word, left + columnWidth); c++) {
						// Letter-like strokes: 3 dark columns in every 11.
						if ((c - x) % 11 < 3 || y == top + 35) {
							pixels[static_cast<size_t>(y) * PageWidth + c] = 30;
						}
					}
				}
				x += word + 28;
			}
		}
	}
	for (int y = 200; y < 300; y++) {
		for (int x = 200; x < 1600; x++) {
			if (x % 23 < 12) {
				pixels[static_cast<size_t>(y) * PageWidth + x] = 20;
			}
		}
	}
	for (int y = 1400; y < 1900; y++) {
		for (int x = 1280; x < 2280; x++) {
			pixels[static_cast<size_t>(y) * PageWidth + x] = static_cast<unsigned char>((x + y) % 256);
		}
	}
	return pixels;
}

const std::vector<unsigned char>& page()
{
	static const std::vector<unsigned char> pixels = makePage();
	return pixels;
}

void BM_AnalyzeImageA4(benchmark::State& state)
{
	CEngineSession* session = nullptr;
	PavoCreateSession(benchAlloc, benchFree, nullptr, &session);
	const std::vector<unsigned char>& pixels = page();
	CZeltImage image{};
	image.ImageWidth = PageWidth;
	image.ImageHeight = PageHeight;
	image.ImageByteWidth = PageWidth;
	image.BitsPerPixel = 8;
	image.Resolution = PageResolution;
	image.Image = const_cast<unsigned char*>(pixels.data());
	const int languages[] = {1, 0};
	const void* const noPatterns[] = {nullptr};
	for (auto _ : state) {
		TPavoLayout* layout = nullptr;
		if (PavoAnalyzeImage(session, languages, nullptr, noPatterns, nullptr, &image, 0, 0, &layout, nullptr, nullptr,
							 nullptr, nullptr, nullptr) != PAVO_RESULT_OK) {
			state.SkipWithError("analysis failed");
			break;
		}
		benchmark::DoNotOptimize(layout);
		PavoFreeMemory(session, layout);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
	PavoDestroySession(&session);
}

void BM_MemcpyA4(benchmark::State& state)
{
	const std::vector<unsigned char>& pixels = page();
	std::vector<unsigned char> target(pixels.size());
	for (auto _ : state) {
		std::memcpy(target.data(), pixels.data(), pixels.size());
		benchmark::DoNotOptimize(target.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

BENCHMARK(BM_AnalyzeImageA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyA4)->Unit(benchmark::kMillisecond);

} // namespace

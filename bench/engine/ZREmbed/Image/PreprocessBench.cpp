// Binarization (tile-threshold and grey-cluster) and deskew of a 300 dpi A4 grey page and of a 1080p grey
// frame, each next to a memcpy of the same bytes, so that a slowdown shows as a ratio.

#include <ZREmbed/Image/BigDeskew/SkewAngleFinder.h>
#include <ZREmbed/Image/Binarizer/Binarizer.h>
#include <ZREmbed/Image/Deskew/Deskew.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct TPage {
	int Width;
	int Height;
	int Resolution;
	std::vector<unsigned char> Pixels;

	CZeltImage Record() { return CZeltImage{Width, Height, Width, 8, Resolution, Pixels.data()}; }
};

// Lines of word-like strokes descending by 1.5 degrees, lit unevenly, with noise.
TPage makePage(int width, int height, int resolution)
{
	TPage page{width, height, resolution, std::vector<unsigned char>(static_cast<size_t>(width) * height)};
	const int lineStep = resolution / 6;
	const int glyph = resolution / 12;
	const double slope = std::tan(1.5 * 3.141592653589793 / 180.0);
	unsigned state = 2024;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			state = state * 1103515245u + 12345u;
			const double light = 1.0 - 0.4 * (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
			const int shifted = y - static_cast<int>(slope * x) + height;
			// Strokes of a fifth of the glyph size with gaps between them, words of six strokes.
			const int column = x % (glyph / 2 + 1);
			const bool ink = shifted % lineStep < glyph && column < glyph / 5 + 1 && (x / (glyph / 2 + 1)) % 7 != 6 &&
							 x > width / 12 && x < width - width / 12;
			const int base = ink ? 40 : static_cast<int>(235 * light);
			const int v = base + static_cast<int>((state >> 16) % 17) - 8;
			page.Pixels[static_cast<size_t>(y) * width + x] =
				static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
		}
	}
	return page;
}

TPage& pageOf(int which)
{
	static TPage a4 = makePage(2480, 3508, 300);
	static TPage frame = makePage(1920, 1080, 200);
	return which == 0 ? a4 : frame;
}

void setLabel(benchmark::State& state, const TPage& page)
{
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.Width * page.Height);
	state.SetLabel(page.Width == 2480 ? "A4 300 dpi" : "1080p");
}

void BM_Memcpy(benchmark::State& state)
{
	TPage& page = pageOf(static_cast<int>(state.range(0)));
	std::vector<unsigned char> copy(page.Pixels.size());
	for (auto _ : state) {
		std::memcpy(copy.data(), page.Pixels.data(), page.Pixels.size());
		benchmark::DoNotOptimize(copy.data());
		benchmark::ClobberMemory();
	}
	setLabel(state, page);
}

void binarize(benchmark::State& state, bool fast)
{
	TPage& page = pageOf(static_cast<int>(state.range(0)));
	const CZeltImage record = page.Record();
	PAVO4::CBinarizationParams params;
	params.SetFastMode(fast);
	int words = 0;
	for (auto _ : state) {
		PAVO4::CRleImage output;
		PAVO4::BinarizeWithProgress(params, output, record, page.Resolution,
									ZObj::CRect(0, 0, page.Width, page.Height));
		benchmark::DoNotOptimize(output.Body());
		words = output.GetDataLength();
	}
	state.counters["run_words"] = words;
	setLabel(state, page);
}

void BM_BinarizeTileThreshold(benchmark::State& state)
{
	binarize(state, true);
}

void BM_BinarizeGreyCluster(benchmark::State& state)
{
	binarize(state, false);
}

// Measurement and correction of the binarized page (the grey copy straightened with it).
void BM_Deskew(benchmark::State& state)
{
	TPage& page = pageOf(static_cast<int>(state.range(0)));
	const CZeltImage record = page.Record();
	PAVO4::CBinarizationParams params;
	params.SetFastMode(true);
	PAVO4::CRleImage binary;
	PAVO4::BinarizeWithProgress(params, binary, record, page.Resolution, ZObj::CRect(0, 0, page.Width, page.Height));
	std::vector<unsigned char> grey(page.Pixels.size());
	for (auto _ : state) {
		state.PauseTiming();
		std::memcpy(grey.data(), page.Pixels.data(), grey.size());
		CZeltImage greyRecord = page.Record();
		greyRecord.Image = grey.data();
		PAVO4::CRleImage working = binary;
		state.ResumeTiming();
		ZObj::rational slope;
		PAVO4::DeskewImage(working, &greyRecord, page.Resolution, slope);
		benchmark::DoNotOptimize(slope.Numerator());
	}
	setLabel(state, page);
}

// The angle search alone (the road taken when the stripe estimate gives no answer); the angle it finds is
// reported so that a change of result shows.
void BM_SkewAngleSearch(benchmark::State& state)
{
	TPage& page = pageOf(static_cast<int>(state.range(0)));
	const CZeltImage record = page.Record();
	PAVO4::CBinarizationParams params;
	params.SetFastMode(true);
	PAVO4::CRleImage binary;
	PAVO4::BinarizeWithProgress(params, binary, record, page.Resolution, ZObj::CRect(0, 0, page.Width, page.Height));
	double angle = 0;
	for (auto _ : state) {
		PAVO4::CSkewAngleFinder finder(binary, page.Resolution, 1);
		finder.FindSkew();
		angle = finder.GetAngle();
		benchmark::DoNotOptimize(angle);
	}
	state.counters["angle_deg"] = angle;
	setLabel(state, page);
}

} // namespace

BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarizeTileThreshold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarizeGreyCluster)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deskew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkewAngleSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

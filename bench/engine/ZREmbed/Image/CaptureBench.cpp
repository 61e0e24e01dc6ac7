// The capture loop on a 1080p frame: document edges of a grey and a colour frame, the frame quality and the
// camera motion between two frames, next to a memcpy of the same bytes, so that a slowdown shows as a ratio.

#include <Manager/MotionEstimationManager.h>
#include <ZREmbed/Image/AutoCrop/DocumentEdges.h>
#include <ZREmbed/Image/MotionEstimation/FrameQualityDetector.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const int FrameWidth = 1920;
const int FrameHeight = 1080;

// A light sheet with word-like strokes, turned slightly, on a darker textured ground, with noise.
std::vector<unsigned char> makeFrame(int channels)
{
	std::vector<unsigned char> pixels(static_cast<size_t>(FrameWidth) * FrameHeight * channels);
	unsigned state = 17;
	for (int y = 0; y < FrameHeight; y++) {
		for (int x = 0; x < FrameWidth; x++) {
			state = state * 1103515245u + 12345u;
			const int sx = x - (y - 540) / 12;
			const bool sheet = sx > 500 && sx < 1400 && y > 120 + x / 30 && y < 980 - x / 40;
			const bool ink = sheet && y % 40 < 12 && sx % 9 < 3 && (sx / 60) % 5 != 4;
			const int ground = 90 + ((x / 37 + y / 23) % 3) * 20;
			const int v = (ink ? 50 : sheet ? 225 : ground) + static_cast<int>((state >> 16) % 13) - 6;
			for (int c = 0; c < channels; c++) {
				pixels[(static_cast<size_t>(y) * FrameWidth + x) * channels + c] =
					static_cast<unsigned char>(v - 10 * c);
			}
		}
	}
	return pixels;
}

std::vector<unsigned char>& frameOf(int channels)
{
	static std::vector<unsigned char> grey = makeFrame(1);
	static std::vector<unsigned char> colour = makeFrame(3);
	return channels == 1 ? grey : colour;
}

void BM_MemcpyFrame(benchmark::State& state)
{
	const std::vector<unsigned char>& source = frameOf(static_cast<int>(state.range(0)));
	std::vector<unsigned char> target(source.size());
	for (auto _ : state) {
		std::memcpy(target.data(), source.data(), source.size());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyFrame)->Arg(1)->Arg(3);

void BM_DocumentEdges(benchmark::State& state)
{
	const int channels = static_cast<int>(state.range(0));
	std::vector<unsigned char>& pixels = frameOf(channels);
	const CZeltImage record{FrameWidth, FrameHeight, FrameWidth * channels, 8 * channels, 200, pixels.data()};
	Image_PAVO4::TDocumentQuadrangle quadrangle{};
	for (auto _ : state) {
		benchmark::DoNotOptimize(Image_PAVO4::DetectDocumentEdgesWithDefaults(record, quadrangle));
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_DocumentEdges)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_FrameQuality(benchmark::State& state)
{
	std::vector<unsigned char>& pixels = frameOf(1);
	const CZeltImage record{FrameWidth, FrameHeight, FrameWidth, 8, 200, pixels.data()};
	const int sparse = static_cast<int>(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(Image_PAVO4::PavoFrameQualityImpl(record, 10, sparse, 5));
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_FrameQuality)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The grey frame against itself moved by (13, -7): the whole-frame estimate, and the correction of a few
// text lines (whole-frame shift, four quarters, perspective).
struct CMovedFrame {
	std::vector<unsigned char> Pixels;
	CZeltImage Record;
	CZeltImage Reference;

	CMovedFrame() : Pixels(frameOf(1).size())
	{
		const std::vector<unsigned char>& source = frameOf(1);
		for (int y = 0; y < FrameHeight; y++) {
			for (int x = 0; x < FrameWidth; x++) {
				const int sx = std::min(std::max(x - 13, 0), FrameWidth - 1);
				const int sy = std::min(std::max(y + 7, 0), FrameHeight - 1);
				Pixels[static_cast<size_t>(y) * FrameWidth + x] = source[static_cast<size_t>(sy) * FrameWidth + sx];
			}
		}
		Record = CZeltImage{FrameWidth, FrameHeight, FrameWidth, 8, 200, Pixels.data()};
		Reference = CZeltImage{FrameWidth, FrameHeight, FrameWidth, 8, 200, frameOf(1).data()};
	}
};

void BM_FastMotionEstimation(benchmark::State& state)
{
	static CMovedFrame frame;
	for (auto _ : state) {
		int dx = 0;
		int dy = 0;
		PAVO4::CMotionEstimationManager::FastMotionEstimation(&frame.Record, &frame.Reference, dx, dy);
		benchmark::DoNotOptimize(dx + dy);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.Pixels.size()));
}
BENCHMARK(BM_FastMotionEstimation)->Unit(benchmark::kMillisecond);

void BM_MotionCorrection(benchmark::State& state)
{
	static CMovedFrame frame;
	TPavoQuadrangle lines[6];
	for (int i = 0; i < 6; i++) {
		const int top = 200 + 110 * i;
		lines[i] = TPavoQuadrangle{{{560, top}, {1360, top}, {1360, top + 40}, {560, top + 40}}};
	}
	for (auto _ : state) {
		TPavoQuadrangle moved[6];
		std::copy(lines, lines + 6, moved);
		TPavoQuadrangleList list = {6, moved};
		benchmark::DoNotOptimize(
			PAVO4::CMotionEstimationManager::MotionCorrection(&frame.Record, &frame.Reference, &list));
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.Pixels.size()));
}
BENCHMARK(BM_MotionCorrection)->Unit(benchmark::kMillisecond);

} // namespace

// A 1080p NV21 camera frame converted into an engine image through the C interface, next to a memcpy of
// the same frame bytes, so a slowdown of the conversion shows as a ratio.

#include <Lectra/PavoApi.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int FrameWidth = 1920;
const int FrameHeight = 1080;

void* benchAlloc(int size)
{
	return std::malloc(static_cast<size_t>(size));
}

void benchFree(void* block)
{
	std::free(block);
}

std::vector<unsigned char> makeFrame()
{
	std::vector<unsigned char> bytes(FrameWidth * FrameHeight * 3 / 2);
	unsigned state = 12345;
	for (unsigned char& b : bytes) {
		state = state * 1103515245u + 12345u;
		b = static_cast<unsigned char>(state >> 16);
	}
	return bytes;
}

void convert(benchmark::State& state, unsigned char colour, int rotation)
{
	CEngineSession* session = nullptr;
	PavoCreateSession(benchAlloc, benchFree, nullptr, &session);
	const std::vector<unsigned char> bytes = makeFrame();
	const CNV21Image frame{FrameWidth, FrameHeight, 0, bytes.data(), rotation};
	for (auto _ : state) {
		CZeltImage* image = nullptr;
		if (PavoConvertNV21ToZeltImage(session, &frame, colour, &image) != PAVO_RESULT_OK) {
			state.SkipWithError("conversion failed");
			break;
		}
		benchmark::DoNotOptimize(image);
		PavoFreeMemory(session, image);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
	PavoDestroySession(&session);
}

void BM_NV21ToColour(benchmark::State& state)
{
	convert(state, 1, 0);
}

void BM_NV21ToColourTurned(benchmark::State& state)
{
	convert(state, 1, 1);
}

void BM_NV21ToGreyTurned(benchmark::State& state)
{
	convert(state, 0, 1);
}

// The baseline: the frame's bytes copied once.
void BM_NV21FrameMemcpy(benchmark::State& state)
{
	const std::vector<unsigned char> bytes = makeFrame();
	std::vector<unsigned char> copy(bytes.size());
	for (auto _ : state) {
		std::memcpy(copy.data(), bytes.data(), bytes.size());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_NV21FrameMemcpy);
BENCHMARK(BM_NV21ToColour);
BENCHMARK(BM_NV21ToColourTurned);
BENCHMARK(BM_NV21ToGreyTurned);

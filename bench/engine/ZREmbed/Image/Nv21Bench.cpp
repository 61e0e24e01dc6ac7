// NV21 camera frames (1080p and 12 MP) converted to 24-bit colour and turned grey, beside the libraries a
// user would pick instead (libyuv, OpenCV) when they are installed, and a memcpy of the same bytes: the
// ratios show in one run.

#include <ZREmbed/Image/Toolset/Nv21Converters.h>

#include <benchmark/benchmark.h>

#if LECTRA_BENCH_LIBYUV
#include <libyuv.h>
#endif
#if LECTRA_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <cstring>
#include <vector>

using namespace Image_PAVO4;

namespace {

struct TFrame {
	int Width;
	int Height;
	std::vector<unsigned char> Bytes;
	CNV21Image Record(int rotation) const { return CNV21Image{Width, Height, 0, Bytes.data(), rotation}; }
	const unsigned char* Chroma() const { return Bytes.data() + static_cast<size_t>(Width) * Height; }
};

// Camera-like bytes: smooth luma with noise and slowly changing chroma, so clamps are neither always nor
// never taken.
const TFrame& frameOf(benchmark::State& state)
{
	static TFrame frames[2];
	TFrame& frame = frames[state.range(0) > 2000 ? 1 : 0];
	if (frame.Bytes.empty()) {
		frame.Width = static_cast<int>(state.range(0));
		frame.Height = static_cast<int>(state.range(1));
		frame.Bytes.resize(static_cast<size_t>(frame.Width) * frame.Height * 3 / 2);
		unsigned seed = 7;
		for (size_t i = 0; i < frame.Bytes.size(); i++) {
			seed = seed * 1103515245u + 12345u;
			frame.Bytes[i] = static_cast<unsigned char>((i / 7 + (seed >> 16) % 29) & 0xFF);
		}
	}
	return frame;
}

CZeltImage recordOf(int width, int height, int bits, std::vector<unsigned char>& pixels)
{
	CZeltImage image{};
	image.ImageWidth = width;
	image.ImageHeight = height;
	image.ImageByteWidth = width * bits / 8;
	image.BitsPerPixel = bits;
	pixels.resize(static_cast<size_t>(image.ImageByteWidth) * height);
	image.Image = pixels.data();
	return image;
}

void setBytes(benchmark::State& state, const TFrame& frame)
{
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.Bytes.size()));
}

void BM_Nv21Memcpy(benchmark::State& state)
{
	const TFrame& frame = frameOf(state);
	std::vector<unsigned char> copy(frame.Bytes.size());
	for (auto _ : state) {
		std::memcpy(copy.data(), frame.Bytes.data(), frame.Bytes.size());
		benchmark::ClobberMemory();
	}
	setBytes(state, frame);
}

// One conversion of the frame turned by the rotation code in range(2) into a `bits`-deep destination.
template <class TConvert> void convertTurned(benchmark::State& state, int bits, TConvert convert)
{
	const TFrame& frame = frameOf(state);
	const int rotation = static_cast<int>(state.range(2));
	const CNV21Image record = frame.Record(rotation);
	int width = 0;
	int height = 0;
	RotatedFrameSize(frame.Width, frame.Height, rotation, width, height);
	std::vector<unsigned char> pixels;
	const CZeltImage out = recordOf(width, height, bits, pixels);
	for (auto _ : state) {
		convert(record, out);
		benchmark::ClobberMemory();
	}
	setBytes(state, frame);
}

void BM_Nv21ToColour(benchmark::State& state)
{
	convertTurned(state, 24, ConvertNv21ToRGBInto);
}

void BM_Nv21ToGreyTurned(benchmark::State& state)
{
	convertTurned(state, 8, RotateLumaInto);
}

#if LECTRA_BENCH_LIBYUV
// libyuv's 24-bit output has our byte order (blue, green, red).
void BM_Nv21ToColour_libyuv(benchmark::State& state)
{
	const TFrame& frame = frameOf(state);
	std::vector<unsigned char> pixels(static_cast<size_t>(frame.Width) * frame.Height * 3);
	for (auto _ : state) {
		libyuv::NV21ToRGB24(frame.Bytes.data(), frame.Width, frame.Chroma(), frame.Width, pixels.data(),
							frame.Width * 3, frame.Width, frame.Height);
		benchmark::ClobberMemory();
	}
	setBytes(state, frame);
}

// libyuv converts no NV21 frame into turned colour in one step: a user turns the planes, then converts.
// The VU plane read as UV gives V where libyuv writes U; the conversion takes them back the right way.
void BM_Nv21ToColour_libyuv_turned(benchmark::State& state)
{
	const TFrame& frame = frameOf(state);
	const int rotation = static_cast<int>(state.range(2));
	const libyuv::RotationMode modes[] = {libyuv::kRotate0, libyuv::kRotate90, libyuv::kRotate180, libyuv::kRotate270};
	const bool swapped = rotation % 2 == 1;
	const int width = swapped ? frame.Height : frame.Width;
	const int height = swapped ? frame.Width : frame.Height;
	std::vector<unsigned char> planes(static_cast<size_t>(width) * height * 3 / 2);
	unsigned char* y = planes.data();
	unsigned char* v = y + static_cast<size_t>(width) * height;
	unsigned char* u = v + static_cast<size_t>(width / 2) * (height / 2);
	std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
	for (auto _ : state) {
		libyuv::NV12ToI420Rotate(frame.Bytes.data(), frame.Width, frame.Chroma(), frame.Width, y, width, v, width / 2,
								 u, width / 2, frame.Width, frame.Height, modes[rotation]);
		libyuv::I420ToRGB24(y, width, u, width / 2, v, width / 2, pixels.data(), width * 3, width, height);
		benchmark::ClobberMemory();
	}
	setBytes(state, frame);
}

void BM_Nv21ToGreyTurned_libyuv(benchmark::State& state)
{
	const TFrame& frame = frameOf(state);
	const int rotation = static_cast<int>(state.range(2));
	const libyuv::RotationMode modes[] = {libyuv::kRotate0, libyuv::kRotate90, libyuv::kRotate180, libyuv::kRotate270};
	const bool swapped = rotation % 2 == 1;
	const int outStride = swapped ? frame.Height : frame.Width;
	std::vector<unsigned char> pixels(static_cast<size_t>(frame.Width) * frame.Height);
	for (auto _ : state) {
		libyuv::RotatePlane(frame.Bytes.data(), frame.Width, pixels.data(), outStride, frame.Width, frame.Height,
							modes[rotation]);
		benchmark::ClobberMemory();
	}
	setBytes(state, frame);
}
#endif

#if LECTRA_BENCH_OPENCV
void BM_Nv21ToColour_opencv(benchmark::State& state)
{
	const TFrame& frame = frameOf(state);
	const cv::Mat source(frame.Height * 3 / 2, frame.Width, CV_8UC1, const_cast<unsigned char*>(frame.Bytes.data()));
	cv::Mat out(frame.Height, frame.Width, CV_8UC3);
	for (auto _ : state) {
		cv::cvtColor(source, out, cv::COLOR_YUV2BGR_NV21);
		benchmark::ClobberMemory();
	}
	setBytes(state, frame);
}
#endif

void frameSizes(benchmark::internal::Benchmark* benchmark)
{
	benchmark->Args({1920, 1080})->Args({4000, 3000});
}

void turnedFrameSizes(benchmark::internal::Benchmark* benchmark)
{
	for (int rotation : {0, 1, 2, 3}) {
		benchmark->Args({1920, 1080, rotation})->Args({4000, 3000, rotation});
	}
}

} // namespace

BENCHMARK(BM_Nv21Memcpy)->Apply(frameSizes);
BENCHMARK(BM_Nv21ToColour)->Apply(turnedFrameSizes);
BENCHMARK(BM_Nv21ToGreyTurned)->Apply(turnedFrameSizes);
#if LECTRA_BENCH_LIBYUV
BENCHMARK(BM_Nv21ToColour_libyuv)->Apply(frameSizes);
BENCHMARK(BM_Nv21ToColour_libyuv_turned)->Apply(turnedFrameSizes);
BENCHMARK(BM_Nv21ToGreyTurned_libyuv)->Apply(turnedFrameSizes);
#endif
#if LECTRA_BENCH_OPENCV
BENCHMARK(BM_Nv21ToColour_opencv)->Apply(frameSizes);
#endif

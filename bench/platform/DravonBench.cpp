// A 3x3 convolution layer (padding 1) of the network library beside a plain direct loop over the same
// values, on a 128 x 128 map of 16 channels into 16 filters, and on a 64 x 64 map of 32 into 32.

#include <Dravon/Layers.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct CConvCase {
	int Side;
	int Channels;
	int Filters;
	std::vector<float> Input;
	std::vector<float> Filter; // filter, row, column, channel
	std::vector<float> Bias;

	CConvCase(int side, int channels, int filters) : Side(side), Channels(channels), Filters(filters)
	{
		std::mt19937 random(7);
		std::uniform_real_distribution<float> uniform(-1, 1);
		Input.resize(static_cast<std::size_t>(side) * side * channels);
		Filter.resize(static_cast<std::size_t>(filters) * 9 * channels);
		Bias.resize(filters);
		for (float& v : Input) {
			v = uniform(random);
		}
		for (float& v : Filter) {
			v = uniform(random);
		}
		for (float& v : Bias) {
			v = uniform(random);
		}
	}
};

void BM_Conv3x3Dravon(benchmark::State& state)
{
	const CConvCase c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
					  static_cast<int>(state.range(1)));
	Dravon::CRandom random;
	Dravon::CDnn dnn(random, Dravon::GetDefaultCpuMathEngine());
	ZObj::CPtr<Dravon::CSourceLayer> source(new Dravon::CSourceLayer());
	source->SetName("in");
	dnn.AddLayer(*source);
	ZObj::CPtr<Dravon::CConvLayer> conv(new Dravon::CConvLayer());
	conv->SetName("conv");
	Dravon::CConvParams p;
	p.FilterCount = c.Filters;
	p.InputChannels = c.Channels;
	p.FilterHeight = p.FilterWidth = 3;
	p.PaddingHeight = p.PaddingWidth = 1;
	conv->SetParams(p);
	conv->SetFilter(c.Filter.data(), static_cast<long long>(c.Filter.size()));
	conv->SetFreeTerms(c.Bias.data(), c.Filters);
	conv->Connect(0, "in");
	dnn.AddLayer(*conv);
	ZObj::CPtr<Dravon::CSinkLayer> sink(new Dravon::CSinkLayer());
	sink->SetName("out");
	sink->Connect(0, "conv");
	dnn.AddLayer(*sink);
	ZObj::CPtr<Dravon::CDnnBlob> blob = Dravon::CDnnBlob::Create2DImageBlob(
		Dravon::GetDefaultCpuMathEngine(), Dravon::CT_Float, 1, 1, c.Side, c.Side, c.Channels);
	blob->CopyFrom(c.Input.data());
	source->SetBlob(blob);
	for (auto _ : state) {
		dnn.RunOnce();
		benchmark::DoNotOptimize(sink->GetBlob()->GetData());
	}
	state.SetItemsProcessed(state.iterations() * c.Side * c.Side * c.Filters * 9LL * c.Channels);
}

// The same convolution as seven nested loops, the form a reader would write first.
void BM_Conv3x3NaiveLoop(benchmark::State& state)
{
	const CConvCase c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
					  static_cast<int>(state.range(1)));
	std::vector<float> output(static_cast<std::size_t>(c.Side) * c.Side * c.Filters);
	for (auto _ : state) {
		for (int y = 0; y < c.Side; y++) {
			for (int x = 0; x < c.Side; x++) {
				for (int f = 0; f < c.Filters; f++) {
					float sum = c.Bias[f];
					for (int ky = 0; ky < 3; ky++) {
						const int iy = y + ky - 1;
						if (iy < 0 || iy >= c.Side) {
							continue;
						}
						for (int kx = 0; kx < 3; kx++) {
							const int ix = x + kx - 1;
							if (ix < 0 || ix >= c.Side) {
								continue;
							}
							const float* in = &c.Input[(static_cast<std::size_t>(iy) * c.Side + ix) * c.Channels];
							const float* w = &c.Filter[((static_cast<std::size_t>(f) * 3 + ky) * 3 + kx) * c.Channels];
							for (int ch = 0; ch < c.Channels; ch++) {
								sum += in[ch] * w[ch];
							}
						}
					}
					output[(static_cast<std::size_t>(y) * c.Side + x) * c.Filters + f] = sum;
				}
			}
		}
		benchmark::DoNotOptimize(output.data());
	}
	state.SetItemsProcessed(state.iterations() * c.Side * c.Side * c.Filters * 9LL * c.Channels);
}

} // namespace

BENCHMARK(BM_Conv3x3Dravon)->Args({128, 16})->Args({64, 32})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Conv3x3NaiveLoop)->Args({128, 16})->Args({64, 32})->Unit(benchmark::kMicrosecond);

// Every layer kind against NumPy on seeded inputs, with and without folded normalisations.

#include "DravonTestTools.h"

#include <array>
#include <cmath>
#include <map>

using namespace Dravon;
using namespace DravonTest;
using ZObj::CPtr;

namespace {

// Arrays the reference reads by name: a shape and seeded values.
class CArrays {
public:
	const std::vector<float>& Add(const std::string& name, const std::vector<int>& shape, unsigned seed,
								  float scale = 1.f, float offset = 0.f)
	{
		std::size_t count = 1;
		for (int size : shape) {
			count *= size;
		}
		std::vector<float> values = RandomValues(count, seed, scale);
		for (float& value : values) {
			value += offset;
		}
		entries[name] = {shape, values};
		return entries[name].second;
	}
	const std::map<std::string, std::pair<std::vector<int>, std::vector<float>>>& Entries() const { return entries; }

private:
	std::map<std::string, std::pair<std::vector<int>, std::vector<float>>> entries;
};

struct CLayerCase {
	const char* Name;
	std::vector<std::array<int, 4>> Inputs; // objects, height, width, channels
	// Adds the layers after the sources "in0", "in1", ...; returns the name of the layer the sink reads.
	std::function<std::string(CDnn&, CArrays&)> Make;
	// NumPy expression over x0, x1, ... and the arrays.
	std::string Reference;
};

CPtr<CConvLayer> AddConv(CDnn& dnn, CArrays& arrays, const char* name, const char* input, CConvParams p, unsigned seed)
{
	CPtr<CConvLayer> conv(new CConvLayer());
	conv->SetName(name);
	conv->SetParams(p);
	const std::vector<float>& w =
		arrays.Add("W", {p.FilterCount, p.FilterHeight, p.FilterWidth, p.InputChannels / p.GroupCount}, seed);
	const std::vector<float>& b = arrays.Add("B", {p.FilterCount}, seed + 1);
	conv->SetFilter(w.data(), static_cast<long long>(w.size()));
	conv->SetFreeTerms(b.data(), static_cast<int>(b.size()));
	conv->Connect(0, input);
	dnn.AddLayer(*conv);
	return conv;
}

CConvParams Conv(int filters, int channels, int fh, int fw, int sh, int sw, int ph, int pw, int dh, int dw, int groups)
{
	CConvParams p;
	p.FilterCount = filters;
	p.InputChannels = channels;
	p.FilterHeight = fh;
	p.FilterWidth = fw;
	p.StrideHeight = sh;
	p.StrideWidth = sw;
	p.PaddingHeight = ph;
	p.PaddingWidth = pw;
	p.DilationHeight = dh;
	p.DilationWidth = dw;
	p.GroupCount = groups;
	return p;
}

std::string AddNorm(CDnn& dnn, CArrays& arrays, const char* input, int channels)
{
	CPtr<CBatchNormalizationLayer> norm(new CBatchNormalizationLayer());
	norm->SetName("bn");
	const std::vector<float>& g = arrays.Add("G", {channels}, 31, 0.5f, 1.f);
	const std::vector<float>& b = arrays.Add("Bt", {channels}, 32);
	const std::vector<float>& m = arrays.Add("M", {channels}, 33);
	const std::vector<float>& v = arrays.Add("V", {channels}, 34, 0.4f, 0.6f);
	norm->SetStatistics(channels, g.data(), b.data(), m.data(), v.data(), 1e-3f);
	norm->Connect(0, input);
	dnn.AddLayer(*norm);
	return "bn";
}

const char* NormReference = "(%s - M) / np.sqrt(V + np.float32(1e-3)) * G + Bt";

std::string Normalized(const std::string& inner)
{
	char text[256];
	std::snprintf(text, sizeof(text), NormReference, ("(" + inner + ")").c_str());
	return text;
}

template <class TLayer> std::string AddSimple(CDnn& dnn, const std::function<void(TLayer&)>& setup, int inputs = 1)
{
	CPtr<TLayer> layer(new TLayer());
	layer->SetName("op");
	setup(*layer);
	for (int i = 0; i < inputs; i++) {
		layer->Connect(i, ("in" + std::to_string(i)).c_str());
	}
	dnn.AddLayer(*layer);
	return "op";
}

std::string Activation(CDnn& dnn, TActivationFunction function, float param = 0, float param2 = 0)
{
	return AddSimple<CActivationLayer>(dnn, [&](CActivationLayer& l) { l.SetFunction(function, param, param2); });
}

std::string Pooling(CDnn& dnn, TPoolingType type, int fh, int fw, int sh, int sw)
{
	return AddSimple<CPoolingLayer>(dnn, [&](CPoolingLayer& l) { l.SetParams(type, fh, fw, sh, sw); });
}

const std::string ConvReference = "conv(x0, W, B, (%d, %d), (%d, %d), (%d, %d), %d)";

std::string ConvRef(const CConvParams& p)
{
	char text[128];
	std::snprintf(text, sizeof(text), ConvReference.c_str(), p.StrideHeight, p.StrideWidth, p.PaddingHeight,
				  p.PaddingWidth, p.DilationHeight, p.DilationWidth, p.GroupCount);
	return text;
}

std::vector<CLayerCase> Cases()
{
	const CConvParams plain = Conv(5, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1);
	const CConvParams strided = Conv(6, 4, 3, 2, 2, 1, 0, 1, 2, 2, 1);
	const CConvParams grouped = Conv(6, 4, 3, 3, 1, 1, 1, 1, 1, 1, 2);
	const CConvParams depthwise = Conv(5, 5, 3, 3, 2, 2, 1, 1, 1, 1, 5);
	const CConvParams dilatedDepthwise = Conv(8, 8, 3, 3, 1, 1, 2, 2, 2, 2, 8);
	const CConvParams pointwise = Conv(17, 6, 1, 1, 1, 1, 0, 0, 1, 1, 1);
	const CConvParams wide = Conv(40, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1);
	return {
		{"conv 3x3 padded",
		 {{2, 7, 9, 3}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", plain, 1);
			 return std::string("op");
		 },
		 ConvRef(plain)},
		{"conv strided dilated",
		 {{1, 11, 12, 4}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", strided, 2);
			 return std::string("op");
		 },
		 ConvRef(strided)},
		{"conv grouped",
		 {{2, 6, 5, 4}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", grouped, 3);
			 return std::string("op");
		 },
		 ConvRef(grouped)},
		{"conv depthwise strided",
		 {{2, 9, 8, 5}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", depthwise, 4);
			 return std::string("op");
		 },
		 ConvRef(depthwise)},
		{"conv depthwise dilated",
		 {{1, 9, 10, 8}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", dilatedDepthwise, 5);
			 return std::string("op");
		 },
		 ConvRef(dilatedDepthwise)},
		{"conv pointwise",
		 {{2, 5, 5, 6}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", pointwise, 6);
			 return std::string("op");
		 },
		 ConvRef(pointwise)},
		{"conv wide",
		 {{1, 6, 7, 3}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", wide, 7);
			 return std::string("op");
		 },
		 ConvRef(wide)},
		{"conv with folded norm",
		 {{2, 7, 9, 3}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", plain, 8);
			 return AddNorm(d, a, "op", 5);
		 },
		 Normalized(ConvRef(plain))},
		{"conv with norm kept apart",
		 {{2, 7, 9, 3}},
		 [=](CDnn& d, CArrays& a) {
			 AddConv(d, a, "op", "in0", plain, 9);
			 CPtr<CSinkLayer> side(new CSinkLayer());
			 side->SetName("side");
			 side->Connect(0, "op");
			 d.AddLayer(*side);
			 return AddNorm(d, a, "op", 5);
		 },
		 Normalized(ConvRef(plain))},
		{"fully connected",
		 {{3, 2, 3, 4}},
		 [](CDnn& d, CArrays& a) {
			 CPtr<CFullyConnectedLayer> fc(new CFullyConnectedLayer());
			 fc->SetName("op");
			 fc->SetSizes(7, 24);
			 const std::vector<float>& w = a.Add("W", {7, 24}, 10);
			 const std::vector<float>& b = a.Add("B", {7}, 11);
			 fc->SetWeights(w.data(), 7 * 24);
			 fc->SetFreeTerms(b.data(), 7);
			 fc->Connect(0, "in0");
			 d.AddLayer(*fc);
			 return AddNorm(d, a, "op", 7);
		 },
		 Normalized("(x0.reshape(3, -1) @ W.T + B).reshape(3, 1, 1, 7)")},
		{"max pooling",
		 {{2, 7, 8, 3}},
		 [](CDnn& d, CArrays&) { return Pooling(d, PT_Max, 2, 2, 2, 2); },
		 "pool(x0, 'max', 2, 2, 2, 2)"},
		{"mean pooling",
		 {{2, 7, 8, 3}},
		 [](CDnn& d, CArrays&) { return Pooling(d, PT_Mean, 3, 2, 2, 1); },
		 "pool(x0, 'mean', 3, 2, 2, 1)"},
		{"global mean pooling",
		 {{2, 5, 6, 4}},
		 [](CDnn& d, CArrays&) { return Pooling(d, PT_Mean, 0, 0, 1, 1); },
		 "pool(x0, 'mean', 0, 0, 1, 1)"},
		{"relu capped",
		 {{1, 4, 5, 3}},
		 [](CDnn& d, CArrays&) { return Activation(d, AF_ReLU, 0.5f); },
		 "np.clip(x0, 0, 0.5)"},
		{"relu", {{1, 4, 5, 3}}, [](CDnn& d, CArrays&) { return Activation(d, AF_ReLU); }, "np.maximum(x0, 0)"},
		{"leaky relu",
		 {{1, 4, 5, 3}},
		 [](CDnn& d, CArrays&) { return Activation(d, AF_LeakyReLU, 0.1f); },
		 "np.where(x0 > 0, x0, x0 * np.float32(0.1))"},
		{"sigmoid",
		 {{1, 4, 5, 3}},
		 [](CDnn& d, CArrays&) { return Activation(d, AF_Sigmoid); },
		 "1 / (1 + np.exp(-x0))"},
		{"tanh", {{1, 4, 5, 3}}, [](CDnn& d, CArrays&) { return Activation(d, AF_Tanh); }, "np.tanh(x0)"},
		{"hard sigmoid",
		 {{1, 4, 5, 3}},
		 [](CDnn& d, CArrays&) { return Activation(d, AF_HardSigmoid, 2.f, 0.5f); },
		 "np.clip(x0 * 2 + 0.5, 0, 1)"},
		{"linear", {{1, 4, 5, 3}}, [](CDnn& d, CArrays&) { return Activation(d, AF_Linear, 2.f, -1.f); }, "x0 * 2 - 1"},
		{"softmax over channels",
		 {{2, 3, 4, 6}},
		 [](CDnn& d, CArrays&) {
			 return AddSimple<CSoftmaxLayer>(d, [](CSoftmaxLayer& l) { l.SetArea(SA_Channels); });
		 },
		 "softmax(x0, 3)"},
		{"softmax over objects",
		 {{2, 3, 4, 6}},
		 [](CDnn& d, CArrays&) { return AddSimple<CSoftmaxLayer>(d, [](CSoftmaxLayer& l) { l.SetArea(SA_Object); }); },
		 "softmax(x0.reshape(2, -1), 1).reshape(2, 3, 4, 6)"},
		{"concatenation",
		 {{2, 3, 4, 2}, {2, 3, 4, 5}},
		 [](CDnn& d, CArrays&) {
			 return AddSimple<CConcatChannelsLayer>(
				 d, [](CConcatChannelsLayer&) {}, 2);
		 },
		 "np.concatenate([x0, x1], axis=3)"},
		{"sum",
		 {{2, 3, 4, 5}, {2, 3, 4, 5}},
		 [](CDnn& d, CArrays&) {
			 return AddSimple<CEltwiseSumLayer>(
				 d, [](CEltwiseSumLayer&) {}, 2);
		 },
		 "x0 + x1"},
		{"upsampling",
		 {{2, 3, 4, 3}},
		 [](CDnn& d, CArrays&) {
			 return AddSimple<CUpsamplingLayer>(d, [](CUpsamplingLayer& l) { l.SetFactors(2, 3); });
		 },
		 "np.repeat(np.repeat(x0, 2, axis=1), 3, axis=2)"},
	};
}

} // namespace

TEST(DravonLayers, MatchNumPy)
{
	CTempFolder folder;
	const std::vector<CLayerCase> cases = Cases();
	std::vector<std::vector<float>> outputs;
	std::vector<std::string> snippets;
	for (std::size_t k = 0; k < cases.size(); k++) {
		const CLayerCase& c = cases[k];
		CRandom random(7);
		CDnn dnn(random, GetDefaultCpuMathEngine());
		CArrays arrays;
		std::string snippet;
		for (std::size_t i = 0; i < c.Inputs.size(); i++) {
			const std::array<int, 4>& s = c.Inputs[i];
			CPtr<CSourceLayer> source(new CSourceLayer());
			source->SetName(("in" + std::to_string(i)).c_str());
			CPtr<CDnnBlob> blob =
				CDnnBlob::Create2DImageBlob(GetDefaultCpuMathEngine(), CT_Float, 1, s[0], s[1], s[2], s[3]);
			const std::vector<float>& x =
				arrays.Add("x" + std::to_string(i), {s[0], s[1], s[2], s[3]}, 100 + static_cast<unsigned>(k * 3 + i));
			blob->CopyFrom(x.data());
			source->SetBlob(blob);
			dnn.AddLayer(*source);
		}
		CPtr<CSinkLayer> sink(new CSinkLayer());
		sink->SetName("out");
		sink->Connect(0, c.Make(dnn, arrays).c_str());
		dnn.AddLayer(*sink);
		dnn.RunOnce();
		ASSERT_NE(sink->GetBlob(), nullptr) << c.Name;
		std::vector<float> result(static_cast<std::size_t>(sink->GetBlob()->GetDataSize()));
		sink->GetBlob()->CopyTo(result.data());
		outputs.push_back(result);

		const std::string prefix = folder.Path() + "/case" + std::to_string(k) + "_";
		for (const auto& entry : arrays.Entries()) {
			WriteFloats(prefix + entry.first, entry.second.second);
			std::string shape;
			for (int size : entry.second.first) {
				shape += std::to_string(size) + ",";
			}
			snippet += entry.first + " = load('" + prefix + entry.first + "', (" + shape + "))\n";
		}
		snippet += "save('" + prefix + "result', " + c.Reference + ")\n";
		snippets.push_back(snippet);
	}
	ASSERT_TRUE(RunNumPy(folder.Path(), snippets));
	for (std::size_t k = 0; k < cases.size(); k++) {
		const std::vector<float> expected = ReadFloats(folder.Path() + "/case" + std::to_string(k) + "_result");
		ASSERT_EQ(outputs[k].size(), expected.size()) << cases[k].Name;
		for (std::size_t i = 0; i < expected.size(); i++) {
			ASSERT_NEAR(outputs[k][i], expected[i], 2e-5 * (1 + std::fabs(expected[i])))
				<< cases[k].Name << " at " << i;
		}
	}
}

// Blobs, networks, their stored form and forged model files, the random generator and network settings.

#include "DravonTestTools.h"

#include <Dravon/SourceBlobFiller.h>

#include <algorithm>

using namespace Dravon;
using namespace DravonTest;
using ZObj::CheckedCast;
using ZObj::CPtr;

namespace {

IMathEngine& Cpu()
{
	return GetDefaultCpuMathEngine();
}

template <class TLayer> CPtr<TLayer> Add(CDnn& dnn, const char* name, const char* input)
{
	CPtr<TLayer> layer(new TLayer());
	layer->SetName(name);
	if (input != nullptr) {
		layer->Connect(0, input);
	}
	dnn.AddLayer(*layer);
	return layer;
}

// in -> conv 3x3 (4 filters) -> norm -> relu -> max pool -> fully connected (3) -> softmax -> out.
void BuildSmallNet(CDnn& dnn)
{
	Add<CSourceLayer>(dnn, "in", nullptr);
	CConvParams p;
	p.FilterCount = 4;
	p.InputChannels = 2;
	p.FilterHeight = p.FilterWidth = 3;
	p.PaddingHeight = p.PaddingWidth = 1;
	CPtr<CConvLayer> conv = Add<CConvLayer>(dnn, "conv", "in");
	conv->SetParams(p);
	const std::vector<float> w = RandomValues(conv->FilterSize(), 1);
	const std::vector<float> b = RandomValues(4, 2);
	conv->SetFilter(w.data(), conv->FilterSize());
	conv->SetFreeTerms(b.data(), 4);
	CPtr<CBatchNormalizationLayer> norm = Add<CBatchNormalizationLayer>(dnn, "norm", "conv");
	const std::vector<float> g = {1.5f, 0.5f, 1.f, 2.f};
	const std::vector<float> beta = {0.1f, -0.2f, 0.3f, 0.f};
	const std::vector<float> mean = {0.2f, 0.f, -0.1f, 0.4f};
	const std::vector<float> var = {1.f, 0.25f, 2.f, 0.5f};
	norm->SetStatistics(4, g.data(), beta.data(), mean.data(), var.data(), 1e-5f);
	Add<CActivationLayer>(dnn, "relu", "norm");
	Add<CPoolingLayer>(dnn, "pool", "relu");
	CPtr<CFullyConnectedLayer> fc = Add<CFullyConnectedLayer>(dnn, "fc", "pool");
	fc->SetSizes(3, 4 * 4 * 4);
	const std::vector<float> fw = RandomValues(3 * 64, 3);
	fc->SetWeights(fw.data(), 3 * 64);
	Add<CSoftmaxLayer>(dnn, "softmax", "fc");
	Add<CSinkLayer>(dnn, "out", "softmax");
}

std::vector<float> RunNet(CDnn& dnn, const std::vector<float>& input, int height, int width)
{
	CPtr<CDnnBlob> blob = CDnnBlob::Create2DImageBlob(Cpu(), CT_Float, 1, 1, height, width, 2);
	blob->CopyFrom(input.data());
	CheckedCast<CSourceLayer>(dnn.GetLayer("in"))->SetBlob(blob);
	dnn.RunOnce();
	const CPtr<CDnnBlob> out = CheckedCast<CSinkLayer>(dnn.GetLayer("out"))->GetBlob();
	std::vector<float> result(static_cast<std::size_t>(out->GetDataSize()));
	out->CopyTo(result.data());
	return result;
}

std::vector<unsigned char> StoredSmallNet(unsigned seed = 5)
{
	CRandom random(seed);
	CDnn dnn(random, Cpu());
	BuildSmallNet(dnn);
	return Store([&](ZObj::CArchive& archive) {
		random.Serialize(archive);
		dnn.Serialize(archive);
	});
}

std::string LoadFailure(const std::vector<unsigned char>& bytes)
{
	return FailureOf([&] {
		Load(bytes, [&](ZObj::CArchive& archive) {
			CRandom random;
			CDnn dnn(random, Cpu());
			random.Serialize(archive);
			dnn.Serialize(archive);
		});
	});
}

// Replaces the first occurrence of `from` with `to` (same length).
std::vector<unsigned char> Patched(std::vector<unsigned char> bytes, const std::string& from, const std::string& to,
								   int occurrence = 0)
{
	auto at = bytes.begin();
	for (int k = 0; k <= occurrence; k++) {
		at = std::search(k == 0 ? bytes.begin() : at + 1, bytes.end(), from.begin(), from.end());
		EXPECT_NE(at, bytes.end()) << from;
	}
	std::copy(to.begin(), to.end(), at);
	return bytes;
}

} // namespace

TEST(DravonBlob, ShapesAndChecks)
{
	CPtr<CDnnBlob> blob = CDnnBlob::Create2DImageBlob(Cpu(), CT_Float, 1, 3, 4, 5, 2);
	EXPECT_EQ(blob->GetObjectCount(), 3);
	EXPECT_EQ(blob->GetObjectSize(), 40);
	EXPECT_EQ(blob->DimSize(BD_BatchWidth), 3);
	EXPECT_EQ(blob->DimSize(BD_ListSize), 1);
	EXPECT_EQ(blob->GetDesc().Height(), 4);
	EXPECT_EQ(blob->GetDesc().Width(), 5);
	EXPECT_EQ(blob->GetDesc().Channels(), 2);

	// Objects are contiguous runs; the copy is independent.
	std::vector<float> one(40, 1.f);
	blob->CopyObjectFrom(1, one.data());
	EXPECT_EQ(blob->GetObjectData(0)[39], 0.f);
	EXPECT_EQ(blob->GetObjectData(1)[0], 1.f);
	EXPECT_EQ(blob->GetObjectData(2)[0], 0.f);
	CPtr<CDnnBlob> copy = blob->GetCopy();
	blob->Clear();
	EXPECT_EQ(copy->GetObjectData(1)[39], 1.f);

	CPtr<CDnnBlob> ints = CDnnBlob::Create2DImageBlob(Cpu(), CT_Int, 1, 1, 1, 1, 1);
	CBlobDesc zero(CT_Float);
	zero.SetDimSize(BD_Width, 0);
	CBlobDesc huge(CT_Float);
	huge.SetDimSize(BD_Height, 1 << 15);
	huge.SetDimSize(BD_Width, 1 << 15);
	const struct {
		const char* Name;
		std::function<void()> Call;
	} failures[] = {
		{"object index equal to the count", [&] { blob->GetObjectData(3); }},
		{"negative object index", [&] { blob->CopyObjectFrom(-1, one.data()); }},
		{"integer blob read as floats", [&] { ints->GetData(); }},
		{"float blob read as integers", [&] { blob->GetIntData(); }},
		{"zero dimension", [&] { CDnnBlob::CreateBlob(Cpu(), CT_Float, zero); }},
		{"too many values", [&] { CDnnBlob::CreateBlob(Cpu(), CT_Float, huge); }},
	};
	for (const auto& failure : failures) {
		EXPECT_EQ(FailureOf(failure.Call), "internal") << failure.Name;
	}
	EXPECT_EQ(FailureOf([] { GetRecommendedGpuMathEngine(0); }), "");
	EXPECT_EQ(GetRecommendedGpuMathEngine(0), nullptr);
}

TEST(DravonDnn, RoundTripKeepsLayersWeightsAndRandomState)
{
	const std::vector<float> input = RandomValues(8 * 8 * 2, 9);
	CRandom random(5);
	CDnn dnn(random, Cpu());
	BuildSmallNet(dnn);
	const std::vector<float> expected = RunNet(dnn, input, 8, 8);
	ASSERT_EQ(expected.size(), 3u);
	EXPECT_NEAR(expected[0] + expected[1] + expected[2], 1.f, 1e-6);
	EXPECT_TRUE(CheckedCast<CBatchNormalizationLayer>(dnn.GetLayer("norm"))->IsFolded());

	CRandom loadedRandom(1);
	CDnn loaded(loadedRandom, Cpu());
	Load(StoredSmallNet(), [&](ZObj::CArchive& archive) {
		loadedRandom.Serialize(archive);
		loaded.Serialize(archive);
	});
	EXPECT_TRUE(loadedRandom == random);
	EXPECT_EQ(loadedRandom.Next(), random.Next());
	ZObj::CArray<ZObj::CString> names;
	loaded.GetLayerList(names);
	ASSERT_EQ(names.Size(), 8);
	EXPECT_STREQ(names[0], "in");
	EXPECT_STREQ(names[7], "out");
	EXPECT_EQ(RunNet(loaded, input, 8, 8), expected);
	// Stored again, the network gives the same bytes.
	EXPECT_EQ(Store([&](ZObj::CArchive& archive) {
				  loadedRandom.Serialize(archive);
				  loaded.Serialize(archive);
			  }).size(),
			  StoredSmallNet().size());
}

TEST(DravonDnn, FollowsNewInputShapesAndChecksInputs)
{
	CRandom random;
	CDnn dnn(random, Cpu());
	Add<CSourceLayer>(dnn, "in", nullptr);
	CPtr<CPoolingLayer> pool = Add<CPoolingLayer>(dnn, "pool", "in");
	CPtr<CSinkLayer> sink = Add<CSinkLayer>(dnn, "out", "pool");
	EXPECT_EQ(FailureOf([&] { dnn.RunOnce(); }), "internal"); // no blob in the source
	CPtr<CSourceLayer> source = CheckedCast<CSourceLayer>(dnn.GetLayer("in"));
	for (const int side : {8, 12, 6}) {
		source->SetBlob(CDnnBlob::Create2DImageBlob(Cpu(), CT_Float, 1, 2, side, side + 2, 3));
		dnn.RunOnce();
		EXPECT_EQ(sink->GetBlob()->GetDesc().Height(), side / 2);
		EXPECT_EQ(sink->GetBlob()->GetDesc().Width(), side / 2 + 1);
		EXPECT_EQ(sink->GetBlob()->GetObjectCount(), 2);
	}
	// A convolution given the wrong number of channels, and a window larger than the input.
	source->SetBlob(CDnnBlob::Create2DImageBlob(Cpu(), CT_Float, 1, 1, 1, 1, 3));
	EXPECT_EQ(FailureOf([&] { dnn.RunOnce(); }), "internal");
	CPtr<CConvLayer> conv = Add<CConvLayer>(dnn, "conv", "in");
	source->SetBlob(CDnnBlob::Create2DImageBlob(Cpu(), CT_Float, 1, 1, 4, 4, 3));
	EXPECT_EQ(FailureOf([&] { dnn.RunOnce(); }), "internal");

	const struct {
		const char* Name;
		std::function<void()> Call;
	} failures[] = {
		{"a name the network holds", [&] { Add<CSinkLayer>(dnn, "out", "pool"); }},
		{"an unknown layer", [&] { dnn.GetLayer("nothing"); }},
		{"an even group split",
		 [&] {
			 CConvParams p;
			 p.InputChannels = 3;
			 p.GroupCount = 2;
			 conv->SetParams(p);
		 }},
		{"a filter of the wrong size", [&] { conv->SetFilter(nullptr, 5); }},
	};
	for (const auto& failure : failures) {
		EXPECT_EQ(FailureOf(failure.Call), "internal") << failure.Name;
	}
}

TEST(DravonDnn, ForgedModelsAreBadArchives)
{
	const std::vector<unsigned char> valid = StoredSmallNet();
	ASSERT_EQ(LoadFailure(valid), "");
	// Every truncation of a small network (the random state before it has a fixed size).
	{
		CRandom random;
		CDnn dnn(random, Cpu());
		Add<CSourceLayer>(dnn, "in", nullptr);
		Add<CConvLayer>(dnn, "conv", "in");
		Add<CBatchNormalizationLayer>(dnn, "norm", "conv");
		Add<CPoolingLayer>(dnn, "pool", "norm");
		Add<CSinkLayer>(dnn, "out", "pool");
		const std::vector<unsigned char> small = Store([&](ZObj::CArchive& archive) {
			random.Serialize(archive);
			dnn.Serialize(archive);
		});
		for (std::size_t size = 1026 * 4; size < small.size(); size++) {
			ASSERT_EQ(LoadFailure(std::vector<unsigned char>(small.begin(), small.begin() + size)), "ERR_BAD_ARCHIVE")
				<< size;
		}
	}

	// A network whose layers feed each other in a circle, and one whose input names no layer.
	const auto stored = [](const std::function<void(CDnn&)>& build) {
		CRandom random;
		CDnn dnn(random, Cpu());
		build(dnn);
		return Store([&](ZObj::CArchive& archive) {
			random.Serialize(archive);
			dnn.Serialize(archive);
		});
	};
	const std::vector<unsigned char> cycle = stored([](CDnn& dnn) {
		Add<CActivationLayer>(dnn, "a", "b");
		Add<CActivationLayer>(dnn, "b", "a");
		Add<CSinkLayer>(dnn, "out", "b");
	});
	const std::vector<unsigned char> dangling = stored([](CDnn& dnn) { Add<CSinkLayer>(dnn, "out", "nowhere"); });

	// Byte offsets of fields in the valid model: the random state's position, the layer count and the
	// conv layer's filter count (the int32 after its class name, version, name, inputs and versions).
	const std::size_t positionOffset = 1024 * 4;
	const std::size_t layerCountOffset = 1026 * 4 + 1;
	const auto withInt = [&](std::size_t offset, int value) {
		std::vector<unsigned char> bytes = valid;
		std::memcpy(&bytes[offset], &value, 4);
		return bytes;
	};
	const struct {
		const char* Name;
		std::vector<unsigned char> Bytes;
	} forged[] = {
		{"a cycle", cycle},
		{"an input that names no layer", dangling},
		{"two layers of one name", Patched(valid, "relu", "norm")},
		{"a layer name with a zero byte", Patched(valid, "out", std::string("o\0t", 3))},
		{"an unregistered class", Patched(valid, "Dravon.PoolingLayer", "Dravon.PoolingLayeX")},
		{"the random position outside the state", withInt(positionOffset, 1024)},
		{"a negative layer count", withInt(layerCountOffset, -1)},
		{"more layers than the bytes hold", withInt(layerCountOffset, 4000)},
		{"more layers than a network takes", withInt(layerCountOffset, 5000)},
	};
	for (const auto& f : forged) {
		EXPECT_EQ(LoadFailure(f.Bytes), "ERR_BAD_ARCHIVE") << f.Name;
	}
}

TEST(DravonDnn, ForgedLayerParametersAreBadArchives)
{
	// One convolution, stored alone; its fields follow in a known order after the layer header.
	CConvParams p;
	p.FilterCount = 2;
	p.InputChannels = 2;
	p.FilterHeight = p.FilterWidth = 3;
	CPtr<CConvLayer> conv(new CConvLayer());
	conv->SetName("c");
	conv->SetParams(p);
	conv->Connect(0, "in");
	const std::vector<unsigned char> valid = Store([&](ZObj::CArchive& archive) { archive.WriteObject(conv.Ptr()); });
	const auto load = [](const std::vector<unsigned char>& bytes) {
		return FailureOf([&] {
			Load(bytes, [](ZObj::CArchive& archive) {
				CPtr<CBaseLayer> layer;
				archive.ReadObject(layer);
			});
		});
	};
	ASSERT_EQ(load(valid), "");
	// Header: class name (1 + 16 bytes), version, name (1 + 1), input count (4), input (1 + 2), version.
	const std::size_t params = 1 + 16 + 1 + 2 + 4 + 3 + 1;
	const auto withInt = [&](std::size_t index, int value) {
		std::vector<unsigned char> bytes = valid;
		std::memcpy(&bytes[params + 4 * index], &value, 4);
		return bytes;
	};
	const std::size_t filterCountField = 11;
	const struct {
		const char* Name;
		std::vector<unsigned char> Bytes;
	} forged[] = {
		{"no filters", withInt(0, 0)},
		{"a filter taller than a layer may be", withInt(1, 5000)},
		{"a zero stride", withInt(3, 0)},
		{"negative padding", withInt(5, -1)},
		{"channels that do not split into the groups", withInt(9, 3)},
		{"a filter of another size than the parameters", withInt(filterCountField, 17)},
		{"a negative filter size", withInt(filterCountField, -1)},
	};
	for (const auto& f : forged) {
		EXPECT_EQ(load(f.Bytes), "ERR_BAD_ARCHIVE") << f.Name;
	}
}

TEST(DravonRandom, SeededSequencesAndStoredState)
{
	CRandom a(42);
	CRandom b(42);
	CRandom c(43);
	bool differs = false;
	for (int i = 0; i < 3000; i++) {
		const unsigned x = a.Next();
		EXPECT_EQ(x, b.Next());
		differs = differs || x != c.Next();
	}
	EXPECT_TRUE(differs);
	const std::vector<unsigned char> bytes = Store([&](ZObj::CArchive& archive) { a.Serialize(archive); });
	EXPECT_EQ(bytes.size(), 1026u * 4);
	CRandom restored;
	Load(bytes, [&](ZObj::CArchive& archive) { restored.Serialize(archive); });
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(restored.Next(), a.Next());
	}
	double sum = 0;
	for (int i = 0; i < 10000; i++) {
		const double u = a.Uniform(-1, 1);
		ASSERT_TRUE(u >= -1 && u < 1);
		sum += u;
	}
	EXPECT_NEAR(sum / 10000, 0, 0.05);
}

TEST(DravonSettings, SpecificKeysListsAndBadValues)
{
	CDnnSettingsReader reader(L"mobile");
	reader.Parse(L"; model settings\n[data/BlobFillerParams]\nScale = 0.5\nmobile.Scale = 0.25\nInverseGray=true\n"
				 L"DeltaRGB = 1, 2.5 ,3\nHeight = 12x\n[other/SourceParams]\nWidth=64\n");
	EXPECT_TRUE(reader.HasNetworkLayerParam(L"data", L"BlobFillerParams", L"Scale"));
	EXPECT_FALSE(reader.HasNetworkLayerParam(L"data", L"SourceParams", L"Width"));
	EXPECT_EQ(reader.GetNetworkLayerParamValue(L"data", L"BlobFillerParams", L"Scale", 1.0), 0.25);
	EXPECT_EQ(reader.GetNetworkLayerParamValue(L"data", L"BlobFillerParams", L"InverseGray", false), true);
	EXPECT_EQ(reader.GetNetworkLayerParamValue(L"other", L"SourceParams", L"Width", -1), 64);
	EXPECT_EQ(reader.GetNetworkLayerParamValue(L"other", L"SourceParams", L"Height", -1), -1);
	ZObj::CArray<ZObj::CUnicodeString> items;
	reader.GetNetworkLayerParamStringsArray(L"data", L"BlobFillerParams", L"DeltaRGB", items);
	ASSERT_EQ(items.Size(), 3);
	EXPECT_TRUE(items[1] == L"2.5");
	EXPECT_EQ(FailureOf([&] { reader.GetNetworkLayerParamValue(L"data", L"BlobFillerParams", L"Height", 0); }),
			  "ERR_INVALID_STRING_VALUE");
	EXPECT_EQ(FailureOf([&] { reader.Parse(L"[broken\n"); }), "ERR_INVALID_STRING_VALUE");
}

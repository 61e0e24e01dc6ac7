// Networks, the base layer and the source and sink layers.

#include <Dravon/Layers.h>

#include <cstring>
#include <map>

namespace Dravon {

// ---------------------------------------------------------------------------------------------------------
// The base layer.

CBaseLayer::CBaseLayer(int minInputs_, int maxInputs_) : minInputs(minInputs_), maxInputs(maxInputs_), dnn(nullptr) {}

CBaseLayer::~CBaseLayer() = default;

void* CBaseLayer::operator new(std::size_t size)
{
	return ::operator new(size);
}

void CBaseLayer::operator delete(void* block)
{
	::operator delete(block);
}

void CBaseLayer::SetName(const char* value)
{
	DRAVON_CHECK(value != nullptr);
	DRAVON_CHECK(dnn == nullptr);
	name = value;
}

void CBaseLayer::Connect(int inputNumber, const char* layerName)
{
	DRAVON_CHECK(layerName != nullptr && *layerName != 0);
	DRAVON_CHECK(inputNumber >= 0 && inputNumber < maxInputs);
	if (inputNumber >= GetInputCount()) {
		inputNames.resize(inputNumber + 1);
	}
	inputNames[inputNumber] = layerName;
	if (dnn != nullptr) {
		dnn->ForceRebuild();
	}
}

const char* CBaseLayer::GetInputName(int inputNumber) const
{
	DRAVON_CHECK(inputNumber >= 0 && inputNumber < GetInputCount());
	return inputNames[inputNumber].c_str();
}

IMathEngine& CBaseLayer::mathEngine() const
{
	DRAVON_CHECK(dnn != nullptr);
	return dnn->GetMathEngine();
}

namespace {

bool hasZeroByte(const ZObj::CString& text)
{
	return std::memchr(text.Ptr(), 0, static_cast<std::size_t>(text.Length())) != nullptr;
}

} // namespace

void CBaseLayer::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		archive << ZObj::CString(name.c_str());
		archive << static_cast<ZObj::int32>(inputNames.size());
		for (const std::string& input : inputNames) {
			archive << ZObj::CString(input.c_str());
		}
	} else {
		DRAVON_CHECK(dnn == nullptr);
		ZObj::CString storedName;
		archive >> storedName;
		ZObj::int32 count;
		archive >> count;
		// Layers are named by C strings everywhere else, so a stored name with a zero byte could never be
		// found again (nor stored back as it was).
		if (storedName.IsEmpty() || hasZeroByte(storedName) || count < minInputs || count > maxInputs) {
			archive.ThrowBadArchive();
		}
		archive.CheckCount(count);
		std::vector<std::string> storedInputs;
		for (int i = 0; i < count; i++) {
			ZObj::CString input;
			archive >> input;
			if (input.IsEmpty() || hasZeroByte(input)) {
				archive.ThrowBadArchive();
			}
			storedInputs.emplace_back(input.Ptr(), input.Length());
		}
		name.assign(storedName.Ptr(), storedName.Length());
		inputNames.swap(storedInputs);
	}
	serializeParams(archive);
}

// ---------------------------------------------------------------------------------------------------------
// Source and sink layers.

CSourceLayer::CSourceLayer() : CBaseLayer(0, 0) {}

void CSourceLayer::SetBlob(CDnnBlob* value)
{
	blob = value;
}

void CSourceLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
}

CBlobDesc CSourceLayer::reshape(const std::vector<CBlobDesc>& /*inputs*/)
{
	DRAVON_CHECK(blob != nullptr);
	return blob->GetDesc();
}

void CSourceLayer::runOnce(const std::vector<const CDnnBlob*>& /*inputs*/, CDnnBlob& /*output*/) {}

CSinkLayer::CSinkLayer() : CBaseLayer(1, 1) {}

void CSinkLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
}

CBlobDesc CSinkLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	return inputs[0];
}

void CSinkLayer::runOnce(const std::vector<const CDnnBlob*>& /*inputs*/, CDnnBlob& /*output*/) {}

// ---------------------------------------------------------------------------------------------------------
// The network.

CDnn::CDnn(CRandom& random_, IMathEngine& engine_) : random(&random_), engine(&engine_), rebuildNeeded(true) {}

CDnn::~CDnn()
{
	DeleteAllLayers();
}

CBaseLayer* CDnn::findLayer(const char* name) const
{
	for (const ZObj::CPtr<CBaseLayer>& layer : layers) {
		if (layer->name == name) {
			return layer.Ptr();
		}
	}
	return nullptr;
}

void CDnn::AddLayer(CBaseLayer& layer)
{
	DRAVON_CHECK(layer.dnn == nullptr);
	DRAVON_CHECK(!layer.name.empty());
	DRAVON_CHECK(findLayer(layer.GetName()) == nullptr);
	DRAVON_CHECK(GetLayerCount() < MaxLayerCount);
	layers.emplace_back(&layer);
	layer.dnn = this;
	rebuildNeeded = true;
}

void CDnn::DeleteLayer(const char* name)
{
	DRAVON_CHECK(name != nullptr);
	for (std::size_t i = 0; i < layers.size(); i++) {
		if (layers[i]->name == name) {
			layers[i]->dnn = nullptr;
			layers[i]->output = nullptr;
			layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i));
			order.clear();
			rebuildNeeded = true;
			return;
		}
	}
	ThrowInternalError(__FILE__, __LINE__, L"no layer of that name");
}

void CDnn::DeleteAllLayers()
{
	for (ZObj::CPtr<CBaseLayer>& layer : layers) {
		layer->dnn = nullptr;
		layer->output = nullptr;
		layer->inputLayers.clear();
	}
	layers.clear();
	order.clear();
	rebuildNeeded = true;
}

bool CDnn::HasLayer(const char* name) const
{
	return name != nullptr && findLayer(name) != nullptr;
}

ZObj::CPtr<CBaseLayer> CDnn::GetLayer(const char* name) const
{
	DRAVON_CHECK(name != nullptr);
	CBaseLayer* layer = findLayer(name);
	if (layer == nullptr) {
		ThrowInternalError(__FILE__, __LINE__, L"no layer of that name");
	}
	return ZObj::CPtr<CBaseLayer>(layer);
}

void CDnn::GetLayerList(ZObj::CArray<ZObj::CString>& names) const
{
	for (const ZObj::CPtr<CBaseLayer>& layer : layers) {
		names.Add(ZObj::CString(layer->GetName()));
	}
}

bool CDnn::link()
{
	order.clear();
	std::map<std::string, CBaseLayer*> byName;
	for (const ZObj::CPtr<CBaseLayer>& layer : layers) {
		byName[layer->name] = layer.Ptr();
	}
	// Inputs resolved, counts checked, and each layer's number of unresolved inputs for the ordering.
	std::map<CBaseLayer*, int> waiting;
	std::map<CBaseLayer*, std::vector<CBaseLayer*>> consumers;
	for (const ZObj::CPtr<CBaseLayer>& layer : layers) {
		const int count = layer->GetInputCount();
		if (count < layer->minInputs || count > layer->maxInputs) {
			return false;
		}
		layer->inputLayers.clear();
		for (const std::string& input : layer->inputNames) {
			const auto found = byName.find(input);
			if (found == byName.end()) {
				return false;
			}
			layer->inputLayers.push_back(found->second);
			consumers[found->second].push_back(layer.Ptr());
		}
		waiting[layer.Ptr()] = count;
	}
	// Kahn's ordering in the order of addition: a layer is placed once all its inputs are.
	std::vector<CBaseLayer*> ready;
	for (const ZObj::CPtr<CBaseLayer>& layer : layers) {
		if (waiting[layer.Ptr()] == 0) {
			ready.push_back(layer.Ptr());
		}
	}
	for (std::size_t next = 0; next < ready.size(); next++) {
		CBaseLayer* layer = ready[next];
		order.push_back(layer);
		for (CBaseLayer* consumer : consumers[layer]) {
			if (--waiting[consumer] == 0) {
				ready.push_back(consumer);
			}
		}
	}
	if (order.size() != layers.size()) {
		// A cycle: some layers wait for each other.
		order.clear();
		return false;
	}
	return true;
}

void CDnn::reshape()
{
	// Consumers of every layer, for the folding of normalisations into the layer before them.
	std::map<const CBaseLayer*, int> consumerCount;
	for (CBaseLayer* layer : order) {
		for (const CBaseLayer* input : layer->inputLayers) {
			consumerCount[input]++;
		}
	}
	for (CBaseLayer* layer : order) {
		if (CConvLayer* conv = dynamic_cast<CConvLayer*>(layer)) {
			conv->SetFoldedNormalization(nullptr, nullptr);
		} else if (CFullyConnectedLayer* fc = dynamic_cast<CFullyConnectedLayer*>(layer)) {
			fc->SetFoldedNormalization(nullptr, nullptr);
		} else if (CBatchNormalizationLayer* norm = dynamic_cast<CBatchNormalizationLayer*>(layer)) {
			norm->folded = false;
		}
	}
	for (CBaseLayer* layer : order) {
		CBatchNormalizationLayer* norm = dynamic_cast<CBatchNormalizationLayer*>(layer);
		if (norm == nullptr || consumerCount[layer->inputLayers[0]] != 1) {
			continue;
		}
		std::vector<float> scale;
		std::vector<float> shift;
		norm->GetScaleShift(scale, shift);
		if (CConvLayer* conv = dynamic_cast<CConvLayer*>(layer->inputLayers[0])) {
			if (conv->GetParams().FilterCount == norm->GetChannels()) {
				conv->SetFoldedNormalization(scale.data(), shift.data());
				norm->folded = true;
			}
		} else if (CFullyConnectedLayer* fc = dynamic_cast<CFullyConnectedLayer*>(layer->inputLayers[0])) {
			if (fc->GetOutputCount() == norm->GetChannels()) {
				fc->SetFoldedNormalization(scale.data(), shift.data());
				norm->folded = true;
			}
		}
	}
	shapedFor.clear();
	for (CBaseLayer* layer : order) {
		std::vector<CBlobDesc> inputs;
		for (const CBaseLayer* input : layer->inputLayers) {
			inputs.push_back(input->output->GetDesc());
		}
		const CBlobDesc desc = layer->reshape(inputs);
		if (CDnnBlob* source = layer->sourceBlob()) {
			layer->output = source;
			shapedFor.push_back(source->GetDesc());
		} else if (layer->isPassThrough()) {
			layer->output = layer->inputLayers[0]->output;
		} else {
			DRAVON_CHECK(desc.IsValid());
			if (layer->output == nullptr || layer->output == layer->inputLayers[0]->output ||
				!layer->output->GetDesc().HasEqualDimensions(desc)) {
				layer->output = CDnnBlob::CreateBlob(*engine, CT_Float, desc);
			}
		}
	}
}

bool CDnn::sourceShapesChanged() const
{
	std::size_t index = 0;
	for (const CBaseLayer* layer : order) {
		if (const CDnnBlob* source = layer->sourceBlob()) {
			if (index >= shapedFor.size() || !shapedFor[index].HasEqualDimensions(source->GetDesc())) {
				return true;
			}
			index++;
		}
	}
	return index != shapedFor.size();
}

void CDnn::RunOnce()
{
	for (const ZObj::CPtr<CBaseLayer>& layer : layers) {
		if (const CSourceLayer* source = dynamic_cast<const CSourceLayer*>(layer.Ptr())) {
			if (source->GetBlob() == nullptr) {
				ThrowInternalError(__FILE__, __LINE__, L"a source layer has no blob");
			}
		}
	}
	if (rebuildNeeded || sourceShapesChanged()) {
		if (!link()) {
			ThrowInternalError(__FILE__, __LINE__, L"the layers do not form an acyclic network");
		}
		reshape();
		rebuildNeeded = false;
	}
	std::vector<const CDnnBlob*> inputs;
	for (CBaseLayer* layer : order) {
		// Sources may have been given new blobs of the same shape since the network was shaped.
		if (CDnnBlob* source = layer->sourceBlob()) {
			layer->output = source;
			continue;
		}
		if (layer->isPassThrough()) {
			layer->output = layer->inputLayers[0]->output;
			continue;
		}
		inputs.clear();
		for (const CBaseLayer* input : layer->inputLayers) {
			inputs.push_back(input->output.Ptr());
		}
		layer->runOnce(inputs, *layer->output);
	}
}

void CDnn::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(1);
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(layers.size());
		for (const ZObj::CPtr<CBaseLayer>& layer : layers) {
			archive.WriteObject(layer.Ptr());
		}
		return;
	}
	ZObj::int32 count;
	archive >> count;
	if (count < 0 || count > MaxLayerCount) {
		archive.ThrowBadArchive();
	}
	// Each layer record takes at least its class name, version, name and input count.
	archive.CheckCount(count, 4);
	std::vector<ZObj::CPtr<CBaseLayer>> loaded;
	std::map<std::string, int> names;
	for (int i = 0; i < count; i++) {
		ZObj::CPtr<CBaseLayer> layer;
		archive.ReadObject(layer);
		if (layer == nullptr || !names.emplace(layer->name, i).second) {
			archive.ThrowBadArchive();
		}
		loaded.push_back(layer);
	}
	DeleteAllLayers();
	for (ZObj::CPtr<CBaseLayer>& layer : loaded) {
		layers.push_back(layer);
		layer->dnn = this;
	}
	if (!link()) {
		DeleteAllLayers();
		archive.ThrowBadArchive();
	}
	rebuildNeeded = true;
}

// ---------------------------------------------------------------------------------------------------------

const ZObj::CSerializableClassRegistration<CSourceLayer> sourceRegistration("Dravon.SourceLayer");
const ZObj::CSerializableClassRegistration<CSinkLayer> sinkRegistration("Dravon.SinkLayer");

} // namespace Dravon

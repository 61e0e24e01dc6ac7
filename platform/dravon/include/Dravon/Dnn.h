#pragma once
// Networks: named layers joined into an acyclic graph, run on the blobs their source layers hold.
//
// A layer takes the outputs of the layers named as its inputs and makes one output blob. Source layers
// hold the caller's input blobs; sink layers expose the results. `RunOnce` shapes the network for the
// current input shapes when they changed (or after `ForceRebuild`), then runs every layer once in an order
// where each layer follows its inputs.
//
// Stored form (through the foundation archive): a version word, the layer count, then each layer as an
// object record (its registered class name, then its own data: a version word, its name, its inputs and
// its parameters and weights). Loading checks every count and size against the bytes the archive holds,
// every weight count against the layer's parameters, that names are unique, that every input names a layer
// of the network, that each layer has as many inputs as its kind takes and that the graph has no cycle;
// any failure is "ERR_BAD_ARCHIVE".

#include "Blob.h"
#include "MathEngine.h"
#include "Random.h"

#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

#include <string>
#include <vector>

namespace Dravon {

class CDnn;

class DRAVON_API CBaseLayer : public ZObj::IObject {
public:
	~CBaseLayer() override;
	// Layers are made by callers and deleted by the library (through their reference count): both go
	// through the library's own allocator.
	static void* operator new(std::size_t size);
	static void operator delete(void* block);

	const char* GetName() const { return name.c_str(); }
	// Only before the layer is added to a network.
	void SetName(const char* value);
	CDnn* GetDnn() const { return dnn; }

	// Inputs: the layer named `layerName` feeds input `inputNumber`.
	void Connect(int inputNumber, const char* layerName);
	void Connect(const CBaseLayer& layer) { Connect(0, layer.GetName()); }
	int GetInputCount() const { return static_cast<int>(inputNames.size()); }
	const char* GetInputName(int inputNumber) const;

	// The output of the last run (null before the first run).
	const ZObj::CPtr<CDnnBlob>& GetOutputBlob() const { return output; }

	// Version, name, inputs, then the parameters of the kind.
	void Serialize(ZObj::CArchive& archive) final;

protected:
	CBaseLayer(int minInputs, int maxInputs);

	// The parameters and weights of the kind; loading checks them (ThrowBadArchive on the archive).
	virtual void serializeParams(ZObj::CArchive& archive) = 0;
	// The output shape for the input shapes; shapes the layer cannot take are internal errors. Called
	// whenever the network is shaped; the layer prepares what its runs need.
	virtual CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) = 0;
	// Computes the output from the inputs.
	virtual void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) = 0;
	// Layers whose output is their first input (sinks, folded normalisations) say so here.
	virtual bool isPassThrough() const { return false; }
	// The source layer's blob; null for other kinds.
	virtual CDnnBlob* sourceBlob() const { return nullptr; }

	IMathEngine& mathEngine() const;

private:
	friend class CDnn;

	std::string name;
	std::vector<std::string> inputNames;
	int minInputs;
	int maxInputs;
	CDnn* dnn;
	ZObj::CPtr<CDnnBlob> output;
	// Set by the network when it shapes itself.
	std::vector<CBaseLayer*> inputLayers;
};

class DRAVON_API CSourceLayer : public CBaseLayer {
public:
	CSourceLayer();
	// Keeps a reference to the blob as the network's input.
	void SetBlob(CDnnBlob* blob);
	const ZObj::CPtr<CDnnBlob>& GetBlob() const { return blob; }

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;
	CDnnBlob* sourceBlob() const override { return blob.Ptr(); }

private:
	ZObj::CPtr<CDnnBlob> blob;
};

class DRAVON_API CSinkLayer : public CBaseLayer {
public:
	CSinkLayer();
	// The result of the last run: the blob of the layer it is connected to (null before a run).
	const ZObj::CPtr<CDnnBlob>& GetBlob() const { return GetOutputBlob(); }

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;
	bool isPassThrough() const override { return true; }
};

class DRAVON_API CDnn {
public:
	// The largest number of layers a network may hold.
	static const int MaxLayerCount = 4096;

	CDnn(CRandom& random, IMathEngine& engine);
	~CDnn();
	CDnn(const CDnn&) = delete;
	CDnn& operator=(const CDnn&) = delete;

	IMathEngine& GetMathEngine() const { return *engine; }
	CRandom& Random() const { return *random; }

	// Adds a layer; an empty name or one the network already holds is an internal error, as is a layer that
	// belongs to a network.
	void AddLayer(CBaseLayer& layer);
	void DeleteLayer(const char* name);
	void DeleteAllLayers();
	bool HasLayer(const char* name) const;
	// The named layer; a name that is not in the network is an internal error.
	ZObj::CPtr<CBaseLayer> GetLayer(const char* name) const;
	int GetLayerCount() const { return static_cast<int>(layers.size()); }
	// Appends the layer names in the order the layers were added.
	void GetLayerList(ZObj::CArray<ZObj::CString>& names) const;

	// Runs the network once on the blobs of its source layers. A source layer without a blob, an input that
	// names no layer, a cycle or shapes a layer cannot take are internal errors.
	void RunOnce();
	// Shapes the network again on the next run.
	void ForceRebuild() { rebuildNeeded = true; }

	void Serialize(ZObj::CArchive& archive);

private:
	CRandom* random;
	IMathEngine* engine;
	std::vector<ZObj::CPtr<CBaseLayer>> layers;
	// Run order and the source shapes it was built for.
	std::vector<CBaseLayer*> order;
	std::vector<CBlobDesc> shapedFor;
	bool rebuildNeeded;

	CBaseLayer* findLayer(const char* name) const;
	// Resolves inputs and orders the layers; returns false on a missing input, a wrong input count or a
	// cycle.
	bool link();
	void reshape();
	bool sourceShapesChanged() const;
};

} // namespace Dravon

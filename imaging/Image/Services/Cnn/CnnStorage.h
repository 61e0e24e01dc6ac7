#pragma once
// One loaded convolutional-network model: the network, the fillers of its inputs by source-layer name, an
// optional meta-parameter object and a configuration flag, with search maps of the source layers, sink
// layers and fillers that the runners use ("Image.Services.Cnn.CnnStorage").
//
// A storage has no lock: it serves one run at a time, and runners bound to one storage share its inputs.

#include "MathEngineOwner.h"

#include <Dravon/Layers.h>
#include <Dravon/SourceBlobFiller.h>
#include <ZObj/Archive.h>
#include <ZObj/Memory.h>

#include <map>
#include <string>
#include <vector>

namespace Image {
namespace Cnn {

// The configuration record: one flag the storage keeps and stores (true unless a model says otherwise).
class IMAGE_API CZmlConfig {
public:
	CZmlConfig() : flag(true) {}
	bool GetFlag() const { return flag; }
	void SetFlag(bool value) { flag = value; }
	// Version 2: the flag as one byte. Version 1 (read only): two bytes dropped, then the flag. Version 0:
	// nothing, the flag true.
	void Serialize(ZObj::CArchive& archive);

private:
	bool flag;
};

class IMAGE_API IStorage : public virtual ZObj::IObject {
public:
	virtual Dravon::CDnn& GetDnn() = 0;
	virtual const Dravon::CDnn& GetDnn() const = 0;
	virtual ZObj::IMemoryManager* GetMemoryManager() = 0;
	virtual const ZObj::IMemoryManager* GetMemoryManager() const = 0;
	virtual ZObj::IObject* GetMetaparams() const = 0;
	virtual void SetMetaparams(ZObj::IObject* metaparams) = 0;
	virtual Dravon::CSourceLayer* GetSourceLayer(const ZObj::CString& name) = 0;
	virtual const Dravon::CSourceLayer* GetSourceLayer(const ZObj::CString& name) const = 0;
	virtual Dravon::CSourceLayer* GetSourceLayer() = 0;
	virtual const Dravon::CSourceLayer* GetSourceLayer() const = 0;
	virtual Dravon::CSinkLayer* GetSinkLayer(const ZObj::CString& name) = 0;
	virtual const Dravon::CSinkLayer* GetSinkLayer(const ZObj::CString& name) const = 0;
	virtual Dravon::CSinkLayer* GetSinkLayer() = 0;
	virtual const Dravon::CSinkLayer* GetSinkLayer() const = 0;
	virtual Dravon::IDnnSourceBlobFiller* GetBlobFiller(const ZObj::CString& name) = 0;
	virtual const Dravon::IDnnSourceBlobFiller* GetBlobFiller(const ZObj::CString& name) const = 0;
	virtual Dravon::IDnnSourceBlobFiller* GetBlobFiller() = 0;
	virtual const Dravon::IDnnSourceBlobFiller* GetBlobFiller() const = 0;
	virtual CZmlConfig& GetConfig() = 0;
	virtual const CZmlConfig& GetConfig() const = 0;
	virtual void Rebuild() = 0;
	virtual void AddBlobFiller(const ZObj::CString& name, const Dravon::IDnnSourceBlobFiller* filler) = 0;
	virtual void RemoveBlobFiller(const ZObj::CString& name) = 0;
	virtual void GetInputNames(ZObj::CArray<ZObj::CString>& names) const = 0;
	virtual void GetOutputNames(ZObj::CArray<ZObj::CString>& names) const = 0;
	~IStorage() override {}
};

class IMAGE_API CStorage : public IStorage {
public:
	// Records the current memory manager and math-engine owner; the network is built on the owner's engine
	// and the random generator seeded with 0xBADF00D.
	CStorage();
	~CStorage() override;

	Dravon::CDnn& GetDnn() override { return dnn; }
	const Dravon::CDnn& GetDnn() const override { return dnn; }
	ZObj::IMemoryManager* GetMemoryManager() override { return memoryManager; }
	const ZObj::IMemoryManager* GetMemoryManager() const override { return memoryManager; }
	ZObj::IObject* GetMetaparams() const override { return metaparams.Ptr(); }
	void SetMetaparams(ZObj::IObject* value) override { metaparams = value; }
	Dravon::CSourceLayer* GetSourceLayer(const ZObj::CString& name) override;
	const Dravon::CSourceLayer* GetSourceLayer(const ZObj::CString& name) const override;
	Dravon::CSourceLayer* GetSourceLayer() override;
	const Dravon::CSourceLayer* GetSourceLayer() const override;
	Dravon::CSinkLayer* GetSinkLayer(const ZObj::CString& name) override;
	const Dravon::CSinkLayer* GetSinkLayer(const ZObj::CString& name) const override;
	Dravon::CSinkLayer* GetSinkLayer() override;
	const Dravon::CSinkLayer* GetSinkLayer() const override;
	Dravon::IDnnSourceBlobFiller* GetBlobFiller(const ZObj::CString& name) override;
	const Dravon::IDnnSourceBlobFiller* GetBlobFiller(const ZObj::CString& name) const override;
	Dravon::IDnnSourceBlobFiller* GetBlobFiller() override;
	const Dravon::IDnnSourceBlobFiller* GetBlobFiller() const override;
	CZmlConfig& GetConfig() override { return config; }
	const CZmlConfig& GetConfig() const override { return config; }
	void Rebuild() override;
	void AddBlobFiller(const ZObj::CString& name, const Dravon::IDnnSourceBlobFiller* filler) override;
	void RemoveBlobFiller(const ZObj::CString& name) override;
	void GetInputNames(ZObj::CArray<ZObj::CString>& names) const override;
	void GetOutputNames(ZObj::CArray<ZObj::CString>& names) const override;

	void Serialize(ZObj::CArchive& archive) override;

	// The random generator (its state is stored with the model).
	Dravon::CRandom& GetRandom() { return random; }

private:
	struct CFillerEntry {
		ZObj::CString Name;
		ZObj::CPtr<Dravon::IDnnSourceBlobFiller> Filler;
	};

	ZObj::IMemoryManager* memoryManager;
	ZObj::CPtr<ZObj::IObject> metaparams;
	ZObj::CPtr<IMathEngineOwner> engineOwner;
	Dravon::CRandom random;
	Dravon::CDnn dnn;
	std::vector<CFillerEntry> fillers;
	CZmlConfig config;
	std::map<std::string, Dravon::CSourceLayer*> sources;
	std::map<std::string, Dravon::CSinkLayer*> sinks;
	std::map<std::string, Dravon::IDnnSourceBlobFiller*> fillerMap;

	void serializeFillers(ZObj::CArchive& archive, int version);
};

} // namespace Cnn
} // namespace Image

// The CNN model storage.

#include "CnnStorage.h"

namespace Image {
namespace Cnn {

namespace {

// The seed of every new storage's generator; a loaded model replaces the state.
const unsigned int StorageSeed = 0xBADF00D;

[[noreturn]] void Fail(const wchar_t* text, int line)
{
	ZObj::GenerateInternalError(0, text, L"", "Image/Services/Cnn/Src/CnnStorage", line, 0);
}

template <class TMap> typename TMap::mapped_type Find(const TMap& map, const ZObj::CString& name, int line)
{
	const auto found = map.find(std::string(name.Ptr(), name.Length()));
	if (found == map.end()) {
		Fail(L"no entry of that name", line);
	}
	return found->second;
}

template <class TMap> typename TMap::mapped_type Only(const TMap& map, int line)
{
	if (map.size() != 1) {
		Fail(L"not exactly one entry", line);
	}
	return map.begin()->second;
}

template <class TMap> void Names(const TMap& map, ZObj::CArray<ZObj::CString>& names, int line)
{
	if (!names.IsEmpty()) {
		Fail(L"the names array is not empty", line);
	}
	for (const auto& entry : map) {
		names.Add(ZObj::CString(entry.first.c_str(), static_cast<int>(entry.first.size())));
	}
}

} // namespace

void CZmlConfig::Serialize(ZObj::CArchive& archive)
{
	const int version = archive.SerializeVersion(2);
	if (archive.IsStoring()) {
		archive.WriteBool(flag);
		return;
	}
	switch (version) {
	case 0:
		flag = true;
		break;
	case 1:
		archive.Skip(2);
		flag = archive.ReadBool();
		break;
	default:
		flag = archive.ReadBool();
		break;
	}
}

CStorage::CStorage()
	: memoryManager(ZObj::CurrentManager()), engineOwner(GetMathEngineOwner()), random(StorageSeed),
	  dnn(random, engineOwner->GetMathEngine())
{}

CStorage::~CStorage()
{
	// Maps, then the list, then the network while the engine's owner is still held.
	fillerMap.clear();
	sinks.clear();
	sources.clear();
	fillers.clear();
	dnn.DeleteAllLayers();
}

Dravon::CSourceLayer* CStorage::GetSourceLayer(const ZObj::CString& name)
{
	return Find(sources, name, __LINE__);
}
const Dravon::CSourceLayer* CStorage::GetSourceLayer(const ZObj::CString& name) const
{
	return Find(sources, name, __LINE__);
}
Dravon::CSourceLayer* CStorage::GetSourceLayer()
{
	return Only(sources, __LINE__);
}
const Dravon::CSourceLayer* CStorage::GetSourceLayer() const
{
	return Only(sources, __LINE__);
}
Dravon::CSinkLayer* CStorage::GetSinkLayer(const ZObj::CString& name)
{
	return Find(sinks, name, __LINE__);
}
const Dravon::CSinkLayer* CStorage::GetSinkLayer(const ZObj::CString& name) const
{
	return Find(sinks, name, __LINE__);
}
Dravon::CSinkLayer* CStorage::GetSinkLayer()
{
	return Only(sinks, __LINE__);
}
const Dravon::CSinkLayer* CStorage::GetSinkLayer() const
{
	return Only(sinks, __LINE__);
}
Dravon::IDnnSourceBlobFiller* CStorage::GetBlobFiller(const ZObj::CString& name)
{
	return Find(fillerMap, name, __LINE__);
}
const Dravon::IDnnSourceBlobFiller* CStorage::GetBlobFiller(const ZObj::CString& name) const
{
	return Find(fillerMap, name, __LINE__);
}
Dravon::IDnnSourceBlobFiller* CStorage::GetBlobFiller()
{
	return Only(fillerMap, __LINE__);
}
const Dravon::IDnnSourceBlobFiller* CStorage::GetBlobFiller() const
{
	return Only(fillerMap, __LINE__);
}

void CStorage::GetInputNames(ZObj::CArray<ZObj::CString>& names) const
{
	Names(sources, names, __LINE__);
}

void CStorage::GetOutputNames(ZObj::CArray<ZObj::CString>& names) const
{
	Names(sinks, names, __LINE__);
}

void CStorage::Rebuild()
{
	{
		ZObj::CMemoryManagerSwitcher switcher(memoryManager);
		sources.clear();
		sinks.clear();
		ZObj::CArray<ZObj::CString> layerNames;
		dnn.GetLayerList(layerNames);
		for (const ZObj::CString& name : layerNames) {
			ZObj::CPtr<Dravon::CBaseLayer> layer = dnn.GetLayer(name);
			const std::string key(name.Ptr(), name.Length());
			if (Dravon::CSourceLayer* source = dynamic_cast<Dravon::CSourceLayer*>(layer.Ptr())) {
				sources[key] = source;
			} else if (Dravon::CSinkLayer* sink = dynamic_cast<Dravon::CSinkLayer*>(layer.Ptr())) {
				sinks[key] = sink;
			}
		}
	}
	{
		ZObj::CMemoryManagerSwitcher switcher(memoryManager);
		if (fillers.size() != sources.size()) {
			Fail(L"the fillers do not match the source layers", __LINE__);
		}
		fillerMap.clear();
		for (const CFillerEntry& entry : fillers) {
			fillerMap[std::string(entry.Name.Ptr(), entry.Name.Length())] = entry.Filler.Ptr();
		}
	}
	for (const CFillerEntry& entry : fillers) {
		if (entry.Filler != nullptr) {
			entry.Filler->SetMathEngine(dnn.GetMathEngine());
		}
	}
}

void CStorage::AddBlobFiller(const ZObj::CString& name, const Dravon::IDnnSourceBlobFiller* filler)
{
	ZObj::CMemoryManagerSwitcher switcher(memoryManager);
	CFillerEntry entry;
	entry.Name = name;
	if (filler != nullptr) {
		ZObj::CPtr<ZObj::IObject> copy = ZObj::DoDuplicateObject(filler);
		entry.Filler = dynamic_cast<Dravon::IDnnSourceBlobFiller*>(copy.Ptr());
		if (entry.Filler == nullptr) {
			Fail(L"the copy is not a filler", __LINE__);
		}
	}
	fillers.push_back(entry);
}

void CStorage::RemoveBlobFiller(const ZObj::CString& name)
{
	for (std::size_t i = 0; i < fillers.size(); i++) {
		if (fillers[i].Name.Length() == name.Length() &&
			std::char_traits<char>::compare(fillers[i].Name.Ptr(), name.Ptr(), name.Length()) == 0) {
			fillers.erase(fillers.begin() + static_cast<std::ptrdiff_t>(i));
			// Dropped from the map at once, so that nothing finds the removed filler before the next Rebuild.
			fillerMap.erase(std::string(name.Ptr(), name.Length()));
			return;
		}
	}
	Fail(L"no filler of that name", __LINE__);
}

void CStorage::serializeFillers(ZObj::CArchive& archive, int version)
{
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(fillers.size());
		for (const CFillerEntry& entry : fillers) {
			archive << entry.Name;
			archive.WriteObject(entry.Filler.Ptr());
		}
		return;
	}
	ZObj::int32 count;
	archive >> count;
	// A count beyond the bytes left is a forged one too: each entry takes at least a name and a class name.
	if (count < 0) {
		archive.ThrowBadArchive();
	}
	archive.CheckCount(count, 2);
	std::vector<CFillerEntry> loaded;
	for (int i = 0; i < count; i++) {
		CFillerEntry entry;
		if (version >= 1) {
			archive >> entry.Name;
		} else {
			ZObj::CUnicodeString wide;
			archive >> wide;
			// The default code page of this platform is UTF-8 (the foundation has no separate system code
			// page), so the narrow name is the wide one's UTF-8 form.
			entry.Name = wide.ToUtf8();
		}
		ZObj::CPtr<ZObj::IObject> object = archive.ReadObject();
		if (object != nullptr) {
			entry.Filler = dynamic_cast<Dravon::IDnnSourceBlobFiller*>(object.Ptr());
			if (entry.Filler == nullptr) {
				archive.ThrowBadArchive();
			}
		}
		loaded.push_back(entry);
	}
	if (version >= 1) {
		fillers.swap(loaded);
	} else {
		fillers.insert(fillers.end(), loaded.begin(), loaded.end());
	}
}

void CStorage::Serialize(ZObj::CArchive& archive)
{
	const int version = archive.SerializeVersion(1);
	if (archive.IsLoading()) {
		metaparams = archive.ReadObject();
	} else {
		archive.WriteObject(metaparams.Ptr());
	}
	random.Serialize(archive);
	dnn.Serialize(archive);
	serializeFillers(archive, version);
	config.Serialize(archive);
	if (archive.IsLoading()) {
		Rebuild();
		if (sources.empty()) {
			Fail(L"the model has no source layer", __LINE__);
		}
		if (sinks.empty()) {
			Fail(L"the model has no sink layer", __LINE__);
		}
	}
}

const ZObj::CSerializableClassRegistration<CStorage> storageRegistration("Image.Services.Cnn.CnnStorage");

} // namespace Cnn
} // namespace Image

#include "PatternsManager.h"

#include <ZObj/Archive.h>
#include <ZObj/Memory.h>

#include <mutex>

namespace Image {

using ZObj::CPtr;

namespace {

const wchar_t* const PatternsGroup = L"Image.Patterns";
const wchar_t* const PreprocessingModel = L"KarvelPreprocessing.imodel";
// Model files are read through an archive with a buffer of this many bytes.
const int ModelArchiveBuffer = 4096;

// Plain process-wide state, constant-initialised, so that it outlives the registration that releases it at
// unload. The pointer holds one reference.
std::mutex instanceLock;
CServicesTransformsPatternsManager* instance = nullptr;

} // namespace

CPtr<ZObj::IObject> CServicesTransformsPatternsManager::GetInstance()
{
	std::lock_guard<std::mutex> guard(instanceLock);
	if (instance == nullptr) {
		// The instance outlives every caller: it must not live on a caller's temporary heap.
		ZObj::CMemoryManagerSwitcher defaultHeap(ZObj::DefaultManager());
		instance = new CServicesTransformsPatternsManager();
		instance->AddRef();
	}
	return CPtr<ZObj::IObject>(instance);
}

void CServicesTransformsPatternsManager::ReleaseInstance()
{
	CServicesTransformsPatternsManager* released = nullptr;
	{
		std::lock_guard<std::mutex> guard(instanceLock);
		std::swap(released, instance);
	}
	// Released outside the lock: the destructor may take other locks.
	if (released != nullptr) {
		released->Release();
	}
}

CServicesTransformsPatternsManager::~CServicesTransformsPatternsManager() {}

void CServicesTransformsPatternsManager::RegisterLocations(Morvane::CModelDataLocator& locator)
{
	locator.AddSharedFilesFolders(ZObj::CUnicodeString(PatternsGroup), ZObj::CUnicodeString());
}

CPtr<IKarvelImagePatchClassifier> CServicesTransformsPatternsManager::GetPreprocessingModel()
{
	auto read = [](ZObj::CBaseFile& file, CPtr<ZObj::IObject>& result) {
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Load, ModelArchiveBuffer);
		result = archive.ReadObject();
	};
	CPtr<ZObj::IObject> model;
	GetModelData(ZObj::CUnicodeString(PreprocessingModel), Morvane::MDF_ThrowIfMissing,
				 Morvane::CModelDataReader::Of(read), model, 0);
	if (model.IsNull()) {
		return nullptr;
	}
	IKarvelImagePatchClassifier* classifier = dynamic_cast<IKarvelImagePatchClassifier*>(model.Ptr());
	if (classifier == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"the preprocessing model is not a patch classifier", 0);
	}
	return CPtr<IKarvelImagePatchClassifier>(classifier);
}

namespace {

// Registered while the library is loaded; unloading drops the process's instance.
class CPatternsManagerRegistration {
public:
	CPatternsManagerRegistration()
	{
		ZObj::RegisterCreateObjectFunction(&CServicesTransformsPatternsManager::GetInstance, &token,
										   "Image.ServicesTransformsPatternsManager");
	}
	~CPatternsManagerRegistration()
	{
		ZObj::UnregisterCreateObjectFunction(&token);
		CServicesTransformsPatternsManager::ReleaseInstance();
	}

private:
	static const char token;
};

const char CPatternsManagerRegistration::token = 0;
const CPatternsManagerRegistration registration;

} // namespace

} // namespace Image

#pragma once
// The model-file loader of the image transformers ("Image.ServicesTransformsPatternsManager"): one per
// process, looking for model files in the shared-files group "Image.Patterns".

#include <Morvane/src/ModelDataCache.h>

namespace Image {

// The interface the preprocessing model file's object has; its operations belong to its users.
class IKarvelImagePatchClassifier : public virtual ZObj::IObject {
public:
	~IKarvelImagePatchClassifier() override {}
};

class CServicesTransformsPatternsManager : public Morvane::CModelDataCache, public virtual ZObj::IObject {
public:
	// The single instance, made on first use.
	static ZObj::CPtr<ZObj::IObject> GetInstance();
	// Drops the process's reference; the next creation makes a new instance.
	static void ReleaseInstance();

	~CServicesTransformsPatternsManager() override;
	void RegisterLocations(Morvane::CModelDataLocator& locator) override;
	// The classifier of "KarvelPreprocessing.imodel"; a missing file raises the file exception, an object
	// of another kind is an internal error.
	ZObj::CPtr<IKarvelImagePatchClassifier> GetPreprocessingModel();
};

} // namespace Image

#pragma once
// A trained classification model with the feature indices it takes, its class count and a description,
// stored as one object in pattern files.

#include <Image/ImageApi.h>

#include <ZML/Model.h>
#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

namespace Image {

class IMAGE_API CClassifierWrapper : public virtual ZObj::IObject {
public:
	// Empty and not loaded: to be filled by Serialize. Allocates nothing.
	CClassifierWrapper();
	// The model must be present, the class count at least 1 and at most the model's.
	CClassifierWrapper(ZML::IModel* model, const ZObj::CArray<int>& featureIndices, int classCount,
					   const ZObj::CUnicodeString& description);

	// Every accessor, Classify and storing need a loaded wrapper (internal error otherwise).
	int GetFeatureCount() const;
	void GetFeatureIndices(ZObj::CArray<int>& indices) const;
	int GetClassCount() const;
	const ZObj::CUnicodeString& GetDescription() const;
	ZObj::CPtr<ZML::IModel> GetModel() const;
	// The preferred class for one value per feature index.
	int Classify(const ZObj::CArray<double>& values) const;

	bool IsLoaded() const { return loaded; }
	int GetVersion() const { return version; }

	// Version 1: description, class count, feature indices, the model object.
	void Serialize(ZObj::CArchive& archive) override;

private:
	int version;
	bool loaded;
	ZObj::CArray<int> features;
	int classCount;
	ZObj::CUnicodeString description;
	ZObj::CPtr<ZML::IModel> model;

	void checkLoaded() const;
};

} // namespace Image

// The classifier wrapper.

#include "ClassifierWrapper.h"

namespace Image {

namespace {

const int CurrentVersion = 1;

void Check(bool condition, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, L"classifier wrapper check", L"", "Image/Analysis/src/ClassifierWrapper", line,
									0);
	}
}

} // namespace

CClassifierWrapper::CClassifierWrapper() : version(CurrentVersion), loaded(false), classCount(0) {}

CClassifierWrapper::CClassifierWrapper(ZML::IModel* model_, const ZObj::CArray<int>& indices, int classes,
									   const ZObj::CUnicodeString& text)
	: version(CurrentVersion), loaded(false), classCount(classes), description(text), model(model_)
{
	Check(model_ != nullptr, __LINE__);
	Check(classes >= 1, __LINE__);
	Check(model_->GetClassCount() >= classes, __LINE__);
	features.AddArray(indices);
	loaded = true;
}

void CClassifierWrapper::checkLoaded() const
{
	Check(loaded, __LINE__);
}

int CClassifierWrapper::GetFeatureCount() const
{
	checkLoaded();
	return features.Size();
}

void CClassifierWrapper::GetFeatureIndices(ZObj::CArray<int>& indices) const
{
	checkLoaded();
	indices.DeleteAll();
	indices.AddArray(features);
}

int CClassifierWrapper::GetClassCount() const
{
	checkLoaded();
	return classCount;
}

const ZObj::CUnicodeString& CClassifierWrapper::GetDescription() const
{
	checkLoaded();
	return description;
}

ZObj::CPtr<ZML::IModel> CClassifierWrapper::GetModel() const
{
	checkLoaded();
	return model;
}

int CClassifierWrapper::Classify(const ZObj::CArray<double>& values) const
{
	checkLoaded();
	Check(values.Size() == features.Size(), __LINE__);
	ZML::CSparseFloatVector vector;
	for (int i = 0; i < values.Size(); i++) {
		vector.SetAt(i, static_cast<float>(values[i]));
	}
	ZML::CClassificationResult result(0, ZML::CClassificationProbability(0));
	model->Classify(vector, result);
	return result.PreferredClass;
}

void CClassifierWrapper::Serialize(ZObj::CArchive& archive)
{
	if (archive.IsStoring()) {
		checkLoaded();
	}
	archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		archive << description;
		archive << static_cast<ZObj::int32>(classCount);
		archive << features;
		archive.WriteObject(model.Ptr());
		return;
	}
	archive >> description;
	ZObj::int32 classes;
	archive >> classes;
	archive >> features;
	ZObj::CPtr<ZML::IModel> loadedModel;
	archive.ReadObject(loadedModel);
	// A wrapper without a model, or with a class count the model cannot give, is no classifier.
	if (loadedModel == nullptr || classes < 1 || classes > loadedModel->GetClassCount()) {
		archive.ThrowBadArchive();
	}
	classCount = classes;
	model = loadedModel;
	loaded = true;
}

} // namespace Image

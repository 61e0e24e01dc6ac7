// Fuzz target of stored models of the machine-learning library: one object read through the model archive,
// created by its stored class name. A model that loads classifies (or predicts) a dense and a sparse
// vector, and stores to bytes that load again.

#include "FuzzSupport.h"

#include <ZML/CudaArchive.h>
#include <ZML/Model.h>

#include <ZObj/File.h>

#include <vector>

namespace {

using LectraFuzz::Require;
using LectraFuzz::RunRefusingCleanly;

const int DenseFeatures = 64;

std::vector<std::uint8_t> Store(const ZObj::IObject* object)
{
	ZObj::CMemoryFile file;
	ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Store);
	archive.WriteObject(object);
	archive.Close();
	return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

bool Load(const std::uint8_t* data, std::size_t size, ZObj::CPtr<ZObj::IObject>& object)
{
	return RunRefusingCleanly([&] {
		ZObj::CMemoryFile file(data, static_cast<int>(size));
		ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Load, 4096);
		object = archive.ReadObject();
	});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size > (1 << 20)) {
		return 0;
	}
	ZObj::CPtr<ZObj::IObject> object;
	if (!Load(data, size, object) || object.IsNull()) {
		return 0;
	}
	ZML::CFloatVector dense(DenseFeatures);
	ZML::CSparseFloatVector sparse;
	for (int i = 0; i < DenseFeatures; i++) {
		dense.SetAt(i, static_cast<float>(i % 7) - 3);
		sparse.SetAt(i * 3, static_cast<float>(i % 5) - 2);
	}
	if (const ZML::IModel* model = dynamic_cast<const ZML::IModel*>(object.Ptr())) {
		ZML::CClassificationResult result;
		model->Classify(dense, result);
		Require(model->Classify(sparse, result), "a loaded model refuses a sparse vector");
		Require(result.Probability.Size() == model->GetClassCount(), "one probability per class");
	} else if (const ZML::IRegressionModel* regression = dynamic_cast<const ZML::IRegressionModel*>(object.Ptr())) {
		regression->Predict(sparse);
	} else {
		return 0;
	}
	const std::vector<std::uint8_t> stored = Store(object);
	ZObj::CPtr<ZObj::IObject> again;
	Require(Load(stored.data(), stored.size(), again), "a stored model does not load");
	Require(Store(again) == stored, "a reloaded model stores other bytes");
	return 0;
}

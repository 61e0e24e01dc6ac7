// The CNN runner and image runner.

#include "CnnRunner.h"

#include "BlobFillers.h"

namespace Image {
namespace Cnn {

namespace {

[[noreturn]] void Fail(const wchar_t* text, int line)
{
	ZObj::GenerateInternalError(0, text, L"", "Image/Services/Cnn/Src/CnnRunner", line, 0);
}

#define RUNNER_CHECK(condition)                                                                                        \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			Fail(L"" #condition, __LINE__);                                                                            \
	} while (0)

std::string Key(const ZObj::CString& name)
{
	return std::string(name.Ptr(), name.Length());
}

ZObj::CString OnlySourceName(IStorage& storage)
{
	Dravon::CSourceLayer* layer = storage.GetSourceLayer();
	return ZObj::CString(layer->GetName());
}

} // namespace

CRunner::CRunner() : outputReady(false), batchSize(-1) {}

CRunner::CRunner(IStorage* storage_) : storage(storage_), outputReady(false), batchSize(-1)
{
	RUNNER_CHECK(storage_ != nullptr);
	ResetInputStateMap();
}

CRunner::~CRunner()
{
	inputState.clear();
	storage = nullptr;
}

void CRunner::SetCnn(IStorage* value)
{
	storage = value;
	ResetInputStateMap();
}

void CRunner::ResetInputStateMap()
{
	inputState.clear();
	ZObj::CArray<ZObj::CString> names;
	storage->GetInputNames(names);
	for (const ZObj::CString& name : names) {
		inputState[Key(name)] = false;
	}
}

bool CRunner::isInputsSetted() const
{
	for (const auto& entry : inputState) {
		if (!entry.second) {
			return false;
		}
	}
	return true;
}

void CRunner::markInput(const ZObj::CString& name)
{
	outputReady = false;
	const auto found = inputState.find(Key(name));
	RUNNER_CHECK(found != inputState.end());
	found->second = true;
}

void CRunner::updateBatchSize(int count)
{
	RUNNER_CHECK(batchSize == -1 || batchSize == count);
	batchSize = count;
}

Dravon::CBlobDesc CRunner::getBlobDescFromDims(const CVector<int, 4>& dims)
{
	Dravon::CBlobDesc desc;
	desc.SetDimSize(Dravon::BD_BatchLength, 1);
	desc.SetDimSize(Dravon::BD_BatchWidth, dims[0]);
	desc.SetDimSize(Dravon::BD_ListSize, 1);
	desc.SetDimSize(Dravon::BD_Height, dims[1]);
	desc.SetDimSize(Dravon::BD_Width, dims[2]);
	desc.SetDimSize(Dravon::BD_Depth, 1);
	desc.SetDimSize(Dravon::BD_Channels, dims[3]);
	return desc;
}

void CRunner::reallocateInputBlob(Dravon::CSourceLayer* layer, const Dravon::CBlobDesc& desc)
{
	reallocateInputBlob(layer, desc, Dravon::CT_Float);
}

void CRunner::reallocateInputBlob(Dravon::CSourceLayer* layer, const Dravon::CBlobDesc& desc, Dravon::TBlobType type)
{
	RUNNER_CHECK(layer != nullptr);
	if (layer->GetBlob() != nullptr && layer->GetBlob()->GetDesc().HasEqualDimensions(desc)) {
		return;
	}
	Dravon::IMathEngine& engine = storage->GetDnn().GetMathEngine();
	layer->SetBlob(Dravon::CDnnBlob::CreateBlob(engine, type, desc));
	storage->GetDnn().ForceRebuild();
	engine.CleanUp();
}

void CRunner::SetInput(const ZObj::CArray<ZObj::CArray<float>>& data, const CVector<int, 4>& dims,
					   const ZObj::CString& name)
{
	RUNNER_CHECK(storage != nullptr);
	RUNNER_CHECK(!name.IsEmpty());
	const long long objectSize = static_cast<long long>(dims[1]) * dims[2] * dims[3];
	for (const ZObj::CArray<float>& object : data) {
		RUNNER_CHECK(object.Size() == objectSize);
	}
	RUNNER_CHECK(data.Size() == dims[0]);
	ZObj::CMemoryManagerSwitcher switcher(storage->GetMemoryManager());
	updateBatchSize(data.Size());
	reallocateInputBlob(storage->GetSourceLayer(name), getBlobDescFromDims(dims));
	Dravon::CDnnBlob* blob = storage->GetSourceLayer(name)->GetBlob();
	for (int i = 0; i < batchSize; i++) {
		blob->CopyObjectFrom(i, data[i].GetPtr());
	}
	markInput(name);
}

void CRunner::SetInput(const ZObj::CArray<float>& data, const CVector<int, 4>& dims, const ZObj::CString& name)
{
	ZObj::CArray<ZObj::CArray<float>> objects;
	ZObj::CArray<float>& only = objects.Append();
	only.AddArray(data);
	SetInput(objects, dims, name);
}

void CRunner::SetInput(const ZObj::CArray<ZObj::CArray<float>>& data, const CVector<int, 4>& dims)
{
	RUNNER_CHECK(storage != nullptr);
	SetInput(data, dims, OnlySourceName(*storage));
}

void CRunner::SetInput(const ZObj::CArray<float>& data, const CVector<int, 4>& dims)
{
	RUNNER_CHECK(storage != nullptr);
	SetInput(data, dims, OnlySourceName(*storage));
}

void CRunner::SetInput(Dravon::CDnnBlob* blob, const ZObj::CString& name)
{
	RUNNER_CHECK(storage != nullptr);
	RUNNER_CHECK(blob != nullptr);
	storage->GetSourceLayer(name)->SetBlob(blob);
	markInput(name);
}

void CRunner::SetInput(Dravon::CDnnBlob* blob)
{
	RUNNER_CHECK(storage != nullptr);
	SetInput(blob, OnlySourceName(*storage));
}

void CRunner::RunOnce()
{
	RUNNER_CHECK(storage != nullptr);
	ZObj::CMemoryManagerSwitcher switcher(storage->GetMemoryManager());
	RUNNER_CHECK(isInputsSetted());
	storage->GetDnn().RunOnce();
	outputReady = true;
	ResetInputStateMap();
	batchSize = -1;
}

ZObj::CPtr<Dravon::CDnnBlob> CRunner::GetOutputResult(const ZObj::CString& name) const
{
	RUNNER_CHECK(outputReady);
	const Dravon::CSinkLayer* sink = storage->GetSinkLayer(name);
	RUNNER_CHECK(sink->GetBlob() != nullptr);
	return sink->GetBlob()->GetCopy();
}

ZObj::CPtr<Dravon::CDnnBlob> CRunner::GetOutputResult() const
{
	RUNNER_CHECK(outputReady);
	const Dravon::CSinkLayer* sink = storage->GetSinkLayer();
	RUNNER_CHECK(sink->GetBlob() != nullptr);
	return sink->GetBlob()->GetCopy();
}

// ---------------------------------------------------------------------------------------------------------

void CImageRunner::SetInput(const ZObj::CObjectArray<const IImage>& images, const ZObj::CString& name)
{
	RUNNER_CHECK(storage != nullptr);
	RUNNER_CHECK(!name.IsEmpty());
	RUNNER_CHECK(!images.IsEmpty());
	for (const ZObj::CPtr<const IImage>& image : images) {
		RUNNER_CHECK(image != nullptr);
	}
	ZObj::CMemoryManagerSwitcher switcher(storage->GetMemoryManager());
	updateBatchSize(images.Size());
	const IImageSourceBlobFiller* filler = dynamic_cast<const IImageSourceBlobFiller*>(storage->GetBlobFiller(name));
	RUNNER_CHECK(filler != nullptr);
	const auto sizeOf = [](const IImage* image) {
		const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
		return ZObj::CSize(info->GetWidth(), info->GetHeight());
	};
	const ZObj::CSize firstSize = sizeOf(images[0]);
	const Dravon::CBlobDesc one = filler->GetBlobDescByImageSize(firstSize, 1);
	for (const ZObj::CPtr<const IImage>& image : images) {
		RUNNER_CHECK(filler->GetBlobDescByImageSize(sizeOf(image), 1).HasEqualDimensions(one));
	}
	const Dravon::CBlobDesc all = filler->GetBlobDescByImageSize(firstSize, batchSize);
	Dravon::CSourceLayer* layer = storage->GetSourceLayer(name);
	reallocateInputBlob(layer, all, all.GetDataType());
	for (int i = 0; i < batchSize; i++) {
		filler->FillImageData(images[i], i, layer->GetBlob());
	}
	markInput(name);
}

void CImageRunner::SetInput(const IImage* image, const ZObj::CString& name)
{
	ZObj::CObjectArray<const IImage> images;
	images.Add(image);
	SetInput(images, name);
}

void CImageRunner::SetInput(const IImage* image)
{
	RUNNER_CHECK(storage != nullptr);
	SetInput(image, OnlySourceName(*storage));
}

void CImageRunner::SetInput(const ZObj::CObjectArray<const IImage>& images)
{
	RUNNER_CHECK(storage != nullptr);
	SetInput(images, OnlySourceName(*storage));
}

} // namespace Cnn
} // namespace Image

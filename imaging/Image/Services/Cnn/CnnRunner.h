#pragma once
// Runners of a stored network: inputs by source-layer name (float arrays, blobs, or images written by the
// storage's fillers), one run, copies of the sink layers' blobs. A runner is used by one thread at a time;
// runners bound to one storage share its inputs and must not be fed or run at the same time.

#include "CnnStorage.h"

#include <Image/Image.h>
#include <ZObj/Rect.h>

#include <array>
#include <map>

namespace Image {
namespace Cnn {

// A fixed-size vector of numbers (the blob dimensions, three colour components).
template <class T, std::size_t N> using CVector = std::array<T, N>;

class IMAGE_API CRunner {
public:
	CRunner();
	// A null storage is an internal error.
	explicit CRunner(IStorage* storage);
	virtual ~CRunner();
	CRunner(const CRunner&) = delete;
	CRunner& operator=(const CRunner&) = delete;

	// Binds another storage (null is accepted, and then fails on the input names).
	void SetCnn(IStorage* storage);
	IStorage* GetCnn() { return storage; }
	const IStorage* GetCnn() const { return storage; }

	void ResetInputStateMap();
	// True when every input has been set since the last run.
	bool isInputsSetted() const;

	// Needs every input set since the last run.
	virtual void RunOnce();

	// dims: objects, height, width, channels; one array of height x width x channels values per object.
	void SetInput(const ZObj::CArray<ZObj::CArray<float>>& data, const CVector<int, 4>& dims,
				  const ZObj::CString& name);
	void SetInput(const ZObj::CArray<float>& data, const CVector<int, 4>& dims, const ZObj::CString& name);
	void SetInput(const ZObj::CArray<ZObj::CArray<float>>& data, const CVector<int, 4>& dims);
	void SetInput(const ZObj::CArray<float>& data, const CVector<int, 4>& dims);
	// The caller's blob itself; no shape or batch check.
	void SetInput(Dravon::CDnnBlob* blob, const ZObj::CString& name);
	void SetInput(Dravon::CDnnBlob* blob);

	// A copy of the named (or only) sink layer's blob; only between a run and the next input.
	ZObj::CPtr<Dravon::CDnnBlob> GetOutputResult(const ZObj::CString& name) const;
	ZObj::CPtr<Dravon::CDnnBlob> GetOutputResult() const;

	static Dravon::CBlobDesc getBlobDescFromDims(const CVector<int, 4>& dims);

protected:
	// Replaces the layer's blob by a new one of the shape (float) unless it already has that shape.
	void reallocateInputBlob(Dravon::CSourceLayer* layer, const Dravon::CBlobDesc& desc);
	void reallocateInputBlob(Dravon::CSourceLayer* layer, const Dravon::CBlobDesc& desc, Dravon::TBlobType type);
	void markInput(const ZObj::CString& name);
	void updateBatchSize(int count);

	ZObj::CPtr<IStorage> storage;
	bool outputReady;
	std::map<std::string, bool> inputState;
	int batchSize;
};

class IMAGE_API CImageRunner : public CRunner {
public:
	CImageRunner() {}
	explicit CImageRunner(IStorage* storage) : CRunner(storage) {}

	// One image per object, written by the storage's filler of the input.
	void SetInput(const ZObj::CObjectArray<const IImage>& images, const ZObj::CString& name);
	void SetInput(const IImage* image, const ZObj::CString& name);
	void SetInput(const IImage* image);
	void SetInput(const ZObj::CObjectArray<const IImage>& images);
	using CRunner::SetInput;
};

} // namespace Cnn
} // namespace Image

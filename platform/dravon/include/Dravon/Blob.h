#pragma once
// Blobs: seven-dimension tensors of 32-bit values held by a math engine.
//
// The dimensions, outermost first, are batch length, batch width, list size, height, width, depth and
// channels. The first three count objects, the last four make one object: an object is one contiguous run
// of height x width x depth x channels values, the channel index varying fastest.

#include "DravonApi.h"

#include <ZObj/Archive.h>
#include <ZObj/Object.h>

#include <vector>

namespace Dravon {

class IMathEngine;

enum TBlobType { CT_Invalid = 0, CT_Float = 1, CT_Int = 2 };

enum TBlobDim { BD_BatchLength = 0, BD_BatchWidth, BD_ListSize, BD_Height, BD_Width, BD_Depth, BD_Channels, BD_Count };

// Largest number of values one blob may hold: 1 GiB of floats, far beyond any network here, and a byte
// size that still fits the int sizes of archive transfers.
const long long MaxBlobSize = 1LL << 28;

class DRAVON_API CBlobDesc {
public:
	// Every dimension 1, type invalid.
	CBlobDesc();
	explicit CBlobDesc(TBlobType type);

	TBlobType GetDataType() const { return type; }
	void SetDataType(TBlobType value) { type = value; }
	int DimSize(int dim) const;
	void SetDimSize(int dim, int size);

	int BatchLength() const { return dims[BD_BatchLength]; }
	int BatchWidth() const { return dims[BD_BatchWidth]; }
	int ListSize() const { return dims[BD_ListSize]; }
	int Height() const { return dims[BD_Height]; }
	int Width() const { return dims[BD_Width]; }
	int Depth() const { return dims[BD_Depth]; }
	int Channels() const { return dims[BD_Channels]; }

	// Objects: batch length x batch width x list size. Object size: height x width x depth x channels.
	long long ObjectCount() const;
	long long ObjectSize() const;
	long long BlobSize() const { return ObjectCount() * ObjectSize(); }
	// Height x width x depth: the positions of one object.
	long long GeometricalSize() const;

	// True when all seven dimensions are equal (the data type is not compared).
	bool HasEqualDimensions(const CBlobDesc& other) const;
	// True when every dimension is at least 1 and the blob size is at most MaxBlobSize.
	bool IsValid() const;

	// Seven 32-bit sizes and the type; loading refuses sizes below 1, unknown types and blobs above
	// MaxBlobSize ("ERR_BAD_ARCHIVE").
	void Serialize(ZObj::CArchive& archive);

private:
	int dims[BD_Count];
	TBlobType type;
};

class DRAVON_API CDnnBlob : public ZObj::IObject {
public:
	// A new blob of the shape, its values zero. A shape with a dimension below 1 or above MaxBlobSize
	// values, or an invalid type, is an internal error.
	static ZObj::CPtr<CDnnBlob> CreateBlob(IMathEngine& engine, TBlobType type, const CBlobDesc& desc);
	// The image shape: batch length, batch width, 1, height, width, 1, channels.
	static ZObj::CPtr<CDnnBlob> Create2DImageBlob(IMathEngine& engine, TBlobType type, int batchLength, int batchWidth,
												  int height, int width, int channels);
	// Blobs may be made and released on either side of the library: both go through its own allocator.
	static void* operator new(std::size_t size);
	static void operator delete(void* block);
	// A blob for loading through Serialize.
	explicit CDnnBlob(IMathEngine& engine);

	IMathEngine& GetMathEngine() const { return *engine; }
	const CBlobDesc& GetDesc() const { return desc; }
	TBlobType GetDataType() const { return desc.GetDataType(); }
	int DimSize(int dim) const { return desc.DimSize(dim); }
	long long GetDataSize() const { return desc.BlobSize(); }
	long long GetObjectCount() const { return desc.ObjectCount(); }
	long long GetObjectSize() const { return desc.ObjectSize(); }

	// An independent blob with the same shape and values.
	ZObj::CPtr<CDnnBlob> GetCopy() const;
	// Every value 0.
	void Clear();

	// The values as floats; a blob of another type is an internal error.
	float* GetData();
	const float* GetData() const;
	// The values of object `index`; an index outside 0 .. objects - 1 is an internal error.
	float* GetObjectData(long long index);
	const float* GetObjectData(long long index) const;
	// Integer blobs' values; a blob of another type is an internal error.
	int* GetIntData();

	// Copies host floats into the blob (exactly its size) and back, through its math engine.
	void CopyFrom(const float* host);
	void CopyTo(float* host) const;
	// Copies one object from host memory (ObjectSize floats); checks as GetObjectData.
	void CopyObjectFrom(long long index, const float* host);

	// The shape, then the values.
	void Serialize(ZObj::CArchive& archive) override;

private:
	IMathEngine* engine;
	CBlobDesc desc;
	std::vector<float> data;

	CDnnBlob(IMathEngine& engine, const CBlobDesc& desc);
};

} // namespace Dravon

// Blob shapes and blobs.

#include <Dravon/Blob.h>
#include <Dravon/MathEngine.h>

#include <algorithm>
#include <cstring>

namespace Dravon {

CBlobDesc::CBlobDesc() : type(CT_Invalid)
{
	std::fill(dims, dims + BD_Count, 1);
}

CBlobDesc::CBlobDesc(TBlobType type_) : type(type_)
{
	std::fill(dims, dims + BD_Count, 1);
}

int CBlobDesc::DimSize(int dim) const
{
	DRAVON_CHECK(dim >= 0 && dim < BD_Count);
	return dims[dim];
}

void CBlobDesc::SetDimSize(int dim, int size)
{
	DRAVON_CHECK(dim >= 0 && dim < BD_Count);
	dims[dim] = size;
}

long long CBlobDesc::ObjectCount() const
{
	return static_cast<long long>(dims[BD_BatchLength]) * dims[BD_BatchWidth] * dims[BD_ListSize];
}

long long CBlobDesc::ObjectSize() const
{
	return GeometricalSize() * dims[BD_Channels];
}

long long CBlobDesc::GeometricalSize() const
{
	return static_cast<long long>(dims[BD_Height]) * dims[BD_Width] * dims[BD_Depth];
}

bool CBlobDesc::HasEqualDimensions(const CBlobDesc& other) const
{
	return std::equal(dims, dims + BD_Count, other.dims);
}

bool CBlobDesc::IsValid() const
{
	// Multiplied one by one so that the bound is tested before any product can overflow.
	long long size = 1;
	for (int d = 0; d < BD_Count; d++) {
		if (dims[d] < 1) {
			return false;
		}
		size *= dims[d];
		if (size > MaxBlobSize) {
			return false;
		}
	}
	return true;
}

void CBlobDesc::Serialize(ZObj::CArchive& archive)
{
	if (archive.IsStoring()) {
		for (int d = 0; d < BD_Count; d++) {
			archive << static_cast<ZObj::int32>(dims[d]);
		}
		archive << static_cast<ZObj::int32>(type);
		return;
	}
	for (int d = 0; d < BD_Count; d++) {
		ZObj::int32 size;
		archive >> size;
		dims[d] = size;
	}
	ZObj::int32 storedType;
	archive >> storedType;
	if (storedType != CT_Float && storedType != CT_Int) {
		archive.ThrowBadArchive();
	}
	type = static_cast<TBlobType>(storedType);
	if (!IsValid()) {
		archive.ThrowBadArchive();
	}
}

// ---------------------------------------------------------------------------------------------------------

void* CDnnBlob::operator new(std::size_t size)
{
	return ::operator new(size);
}

void CDnnBlob::operator delete(void* block)
{
	::operator delete(block);
}

CDnnBlob::CDnnBlob(IMathEngine& engine_) : engine(&engine_), desc(CT_Float), data(1, 0.f) {}

CDnnBlob::CDnnBlob(IMathEngine& engine_, const CBlobDesc& desc_) : engine(&engine_), desc(desc_)
{
	DRAVON_CHECK(desc.IsValid());
	DRAVON_CHECK(desc.GetDataType() == CT_Float || desc.GetDataType() == CT_Int);
	data.assign(static_cast<std::size_t>(desc.BlobSize()), 0.f);
}

ZObj::CPtr<CDnnBlob> CDnnBlob::CreateBlob(IMathEngine& engine, TBlobType type, const CBlobDesc& desc)
{
	CBlobDesc typed = desc;
	typed.SetDataType(type);
	return ZObj::CPtr<CDnnBlob>(new CDnnBlob(engine, typed));
}

ZObj::CPtr<CDnnBlob> CDnnBlob::Create2DImageBlob(IMathEngine& engine, TBlobType type, int batchLength, int batchWidth,
												 int height, int width, int channels)
{
	CBlobDesc desc(type);
	desc.SetDimSize(BD_BatchLength, batchLength);
	desc.SetDimSize(BD_BatchWidth, batchWidth);
	desc.SetDimSize(BD_Height, height);
	desc.SetDimSize(BD_Width, width);
	desc.SetDimSize(BD_Channels, channels);
	return CreateBlob(engine, type, desc);
}

ZObj::CPtr<CDnnBlob> CDnnBlob::GetCopy() const
{
	ZObj::CPtr<CDnnBlob> copy(new CDnnBlob(*engine, desc));
	copy->data = data;
	return copy;
}

void CDnnBlob::Clear()
{
	std::fill(data.begin(), data.end(), 0.f);
}

float* CDnnBlob::GetData()
{
	DRAVON_CHECK(desc.GetDataType() == CT_Float);
	return data.data();
}

const float* CDnnBlob::GetData() const
{
	DRAVON_CHECK(desc.GetDataType() == CT_Float);
	return data.data();
}

float* CDnnBlob::GetObjectData(long long index)
{
	DRAVON_CHECK(index >= 0 && index < desc.ObjectCount());
	return GetData() + index * desc.ObjectSize();
}

const float* CDnnBlob::GetObjectData(long long index) const
{
	DRAVON_CHECK(index >= 0 && index < desc.ObjectCount());
	return GetData() + index * desc.ObjectSize();
}

int* CDnnBlob::GetIntData()
{
	DRAVON_CHECK(desc.GetDataType() == CT_Int);
	static_assert(sizeof(int) == sizeof(float), "integer values share the float storage");
	return reinterpret_cast<int*>(data.data());
}

void CDnnBlob::CopyFrom(const float* host)
{
	DRAVON_CHECK(host != nullptr);
	engine->DataExchangeToDevice(GetData(), host, data.size());
}

void CDnnBlob::CopyTo(float* host) const
{
	DRAVON_CHECK(host != nullptr);
	engine->DataExchangeToHost(host, GetData(), data.size());
}

void CDnnBlob::CopyObjectFrom(long long index, const float* host)
{
	DRAVON_CHECK(host != nullptr);
	float* target = GetObjectData(index);
	engine->DataExchangeToDevice(target, host, static_cast<std::size_t>(desc.ObjectSize()));
}

void CDnnBlob::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		desc.Serialize(archive);
		archive.Write(data.data(), static_cast<int>(data.size() * sizeof(float)));
		return;
	}
	CBlobDesc stored;
	stored.Serialize(archive);
	// The values must be in the archive before anything is allocated for them.
	archive.CheckCount(stored.BlobSize(), sizeof(float));
	std::vector<float> values(static_cast<std::size_t>(stored.BlobSize()));
	archive.Read(values.data(), static_cast<int>(values.size() * sizeof(float)));
	desc = stored;
	data.swap(values);
}

} // namespace Dravon

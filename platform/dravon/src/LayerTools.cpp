// Checked transfers of layer parameters.

#include "LayerTools.h"

namespace Dravon {

void SerializeFloats(ZObj::CArchive& archive, std::vector<float>& values, long long expectedCount)
{
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(values.size());
		archive.Write(values.data(), static_cast<int>(values.size() * sizeof(float)));
		return;
	}
	ZObj::int32 count;
	archive >> count;
	if (count != expectedCount) {
		archive.ThrowBadArchive();
	}
	archive.CheckCount(count, sizeof(float));
	std::vector<float> stored(static_cast<std::size_t>(count));
	archive.Read(stored.data(), static_cast<int>(stored.size() * sizeof(float)));
	values.swap(stored);
}

void SerializeInt(ZObj::CArchive& archive, int& value, int min, int max)
{
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(value);
		return;
	}
	ZObj::int32 stored;
	archive >> stored;
	if (stored < min || stored > max) {
		archive.ThrowBadArchive();
	}
	value = stored;
}

void SerializeFloat(ZObj::CArchive& archive, float& value)
{
	archive.Serialize(value);
}

void AssignFloats(std::vector<float>& target, const float* values, long long count, long long expectedCount)
{
	DRAVON_CHECK(count == expectedCount);
	DRAVON_CHECK(values != nullptr || count == 0);
	target.assign(values, values + count);
}

void CheckPlanar(const CBlobDesc& desc)
{
	DRAVON_CHECK(desc.Depth() == 1);
}

} // namespace Dravon

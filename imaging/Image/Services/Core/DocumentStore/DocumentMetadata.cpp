#include "DocumentMetadata.h"

namespace Image {

namespace {

// The entry's integer when there is one that fits a signed 32-bit integer.
bool readInt32(const IMetadata* metadata, const wchar_t* path, int& value)
{
	if (metadata == nullptr) {
		return false;
	}
	ZObj::CPtr<IMetadataEntry> entry = metadata->GetEntry(path);
	ZObj::int64 wide = 0;
	if (entry.IsNull() || !entry->GetInteger(wide) || wide != static_cast<ZObj::int32>(wide)) {
		return false;
	}
	value = static_cast<int>(wide);
	return true;
}

} // namespace

bool IsMetadataFlagSet(const IMetadataEntry* entry)
{
	ZObj::int64 value = 0;
	return entry != nullptr && entry->GetInteger(value) && value != 0 && value == static_cast<ZObj::int32>(value);
}

bool IsPdfWithTextLayer(const IMetadata* metadata)
{
	int value = 0;
	return readInt32(metadata, L"isPDFWithTextLayer", value) && value != 0;
}

int GetSourceFileFormat(const IMetadata* metadata)
{
	int value = 0;
	return readInt32(metadata, L"img/sourceFileFormat", value) ? value : 0;
}

bool IsTextLayerSource(const IMetadata* metadata)
{
	return GetSourceFileFormat(metadata) == XpsSourceFileFormat || IsPdfWithTextLayer(metadata);
}

} // namespace Image

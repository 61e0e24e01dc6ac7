#include "../MetadataTagId.h"

namespace Image {

namespace {

const wchar_t* const TagPrefix = L"{id=";
const int TagPrefixLength = 4;
// "{id=" + at least one digit + "}".
const int ShortestTagName = 6;
const unsigned LargestTag = 0xFFFF;

} // namespace

int ParseMetadataTagId(const ZObj::CUnicodeString& name)
{
	const int length = name.Length();
	if (length < ShortestTagName || name.Left(TagPrefixLength) != TagPrefix || name[length - 1] != L'}') {
		return -1;
	}
	unsigned tag = 0;
	if (!name.Mid(TagPrefixLength, length - TagPrefixLength - 1).Value(tag, 10) || tag > LargestTag) {
		return -1;
	}
	return static_cast<int>(tag);
}

} // namespace Image

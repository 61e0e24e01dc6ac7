#pragma once
// Entry names of tags: "{id=" + the tag number in decimal + "}" (FormatMetadataTagId comes with the
// metadata tree). ParseMetadataTagId is its inverse: the tag number 0 to 65535, or -1 for a name of
// another form.

#include <Image/Metadata.h>

namespace Image {

int ParseMetadataTagId(const ZObj::CUnicodeString& name);

} // namespace Image

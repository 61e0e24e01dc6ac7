#pragma once
// Small services of image files: checked stream positioning and temporary names.

#include "ImageApi.h"

#include <ZObj/File.h>

namespace Image {

// Origins: 0 from the beginning, 1 from the current position, 2 from the end; another is an internal
// error.
IMAGE_API bool IsSeekTargetInside(const ZObj::CBaseFile& file, ZObj::int64 offset, int origin);
// Seeks, refusing a target outside [0, length) with "ERR_IMAGE_INVALID_IMAGE_FILE" naming the file.
IMAGE_API void CheckedSeek(ZObj::CBaseFile& file, ZObj::int64 offset, int origin);
// A new unique name: a GUID's text, with the extension when given, inside the folder when given.
IMAGE_API void MakeTempFileName(ZObj::CUnicodeString& result, const ZObj::CUnicodeString& folder,
								const ZObj::CUnicodeString& extension);

} // namespace Image

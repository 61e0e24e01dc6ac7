#pragma once
// Passport photo preprocessing: a grey copy of the photo, its local contrast enhanced (optionally after
// texture suppression) and sharpened, handed out as an 8-bit result buffer.

#include <Lectra/PavoRecords.h>

namespace PAVO4 {

// `*result` receives a result buffer holding the processed 8-bit image (record, then rows padded to 4
// bytes); it stays as it was on failure.
void PreprocessPassportImage(const CZeltImage* image, CZeltImage** result, bool textureStep);

} // namespace PAVO4

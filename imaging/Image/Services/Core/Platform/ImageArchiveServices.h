#pragma once
// Image records in foundation archives: the envelope (version, information, colour type, payload flag,
// 64-bit payload length) around the pixel payload of a bitonal or gray image.

#include <Image/ImageServices.h>

#include <ZObj/Archive.h>

namespace Image {

// Payload flag 0 stores the rows plainly; 1 compresses them (gray: difference predictor and zlib; bitonal:
// the CCITT codec of "Image.CcittParams"). RGB images are refused with an internal error.
void SaveImageRecord(ZObj::CArchive& archive, const IImage* image, int payloadFlag);
// A damaged record is "ERR_BAD_ARCHIVE" naming the archive; the services create the image, so a stored size
// beyond 32512 raises "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG".
ZObj::CPtr<IImage> LoadImageRecord(IImageServices& services, ZObj::CArchive& archive);

} // namespace Image

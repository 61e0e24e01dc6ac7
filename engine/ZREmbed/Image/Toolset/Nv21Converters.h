#pragma once
// Camera frames in NV21 layout as engine images: a grey view of the luma plane that copies nothing, a grey
// copy turned by the frame's rotation code, or a 24-bit colour copy (BT.601 video range, Q15 integers)
// turned by the rotation code. The grey view reads the caller's frame in place, so the frame must stay valid
// while the view or anything obtained from it is used. Converters are read-only images.

#include "MemoryImage.h"

namespace Image_PAVO4 {

// Width and height of a W x H frame after turning by a rotation code.
void RotatedFrameSize(int width, int height, int rotationCode, int& newWidth, int& newHeight);

// The record of the luma plane: W x H grey bytes at the frame's data.
CZeltImage GetLumaPlaneRecord(const CNV21Image& frame);

// The plain luma view, or (with `applyRotation` and a non-zero rotation code) the turned grey copy.
ZObj::CPtr<IImage> CreateImageFromNv21(const CNV21Image* frame, bool applyRotation);
// The colour copy; it always follows the rotation code (`applyRotation` is accepted and ignored).
ZObj::CPtr<IImage> CreateRGBImageFromNv21(const CNV21Image* frame, bool applyRotation);

ZObj::CPtr<CMemoryImage> CreateRotatedLumaImage(const CNV21Image& frame);
// The same conversions into a record the caller sized (the turned size, 8 or 24 bits, any row padding):
// callers that hand the pixels on write them once, where they go.
void RotateLumaInto(const CNV21Image& frame, const CZeltImage& destination);
void ConvertNv21ToRGBInto(const CNV21Image& frame, const CZeltImage& destination);
ZObj::CPtr<CMemoryImage> ConvertNv21ToRGB(const CNV21Image& frame);
// The same results by the plain formulas alone, which the vector kernels must match byte for byte.
void RotateLumaIntoReference(const CNV21Image& frame, const CZeltImage& destination);
void ConvertNv21ToRGBIntoReference(const CNV21Image& frame, const CZeltImage& destination);

} // namespace Image_PAVO4

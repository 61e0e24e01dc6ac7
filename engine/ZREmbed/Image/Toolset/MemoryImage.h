#pragma once
// Engine images that own their pixels, and the grey tools that make, cut, turn and shift compact 8-bit
// images (rows exactly ImageWidth bytes apart) whose pixels live in a caller's byte array.

#include "Image.h"

#include <ZObj/Rect.h>

namespace Image_PAVO4 {

// An image owning its pixels; rows padded to 4 bytes; the pixels are not initialised. Only 8 and 24 bits.
class CMemoryImage : public IImage {
public:
	CMemoryImage(int width, int height, int bitsPerPixel, int resolution);
	~CMemoryImage() override;

	ZObj::CPtr<IImageInfo> GetImageInfo() override { return view->GetImageInfo(); }
	int GetColorType() const override { return view->GetColorType(); }
	ZObj::CPtr<IGrayImageReader> GetGrayReader() override { return view->GetGrayReader(); }
	ZObj::CPtr<IRGBImageReader> GetRGBReader() override { return view->GetRGBReader(); }
	ZObj::CPtr<IGrayImageWriter> GetGrayWriter() override { return view->GetGrayWriter(); }
	ZObj::CPtr<IRGBImageWriter> GetRGBWriter() override { return view->GetRGBWriter(); }
	CZeltImage* GetZeltImage() override { return &record; }
	const CZeltImage* GetConstZeltImage() const override { return &record; }

private:
	CByteArray pixels;
	CZeltImage record;
	ZObj::CPtr<IImage> view;
};

// The destination becomes a compact grey copy of the source (8, 24 or 32 bits; BT.601 luma in Q15).
void ConvertToGray(const CZeltImage& source, CZeltImage& destination, CByteArray& pixels);
// Cuts the rectangle out of a compact grey image; with `invert` every byte becomes 255 - value.
void CropGrayImage(const CZeltImage& source, CZeltImage& destination, CByteArray& pixels, const ZObj::CRect& rect,
				   bool invert);
// Turns a compact grey image in place by a rotation code (0 to 3).
void RotateGrayImage(CZeltImage& record, CByteArray& pixels, int rotationCode);
// Transposes the pixels in place; ImageByteWidth is left as it was.
void TransposeGrayImage(CZeltImage& record);
// Moves a row of n bytes by `shift` (right for positive), filling the uncovered end.
void ShiftRowWithFill(unsigned char* row, int n, int shift, unsigned char fill);

} // namespace Image_PAVO4

#pragma once
// The working image of text finding on photos: 8-bit grey, shrunk by a whole factor so that its long side
// comes near 640 (or 1000) pixels, optionally with local contrast enhancement. The caller scales what it
// finds on it back by the factor (only when the factor is 2 or more).

#include <ZREmbed/Image/Toolset/MemoryImage.h>

namespace PAVO4 {

// Bits of the find-text flag word read here.
const int FindTextKeepFullSize = 0x10;
const int FindTextEnhanceContrast = 0x20;

// The image to work on and the copies that hold it; valid while the record lives.
struct CDownscaledImage {
	ZObj::CPtr<Image_PAVO4::IImage> GrayCopy;
	ZObj::CPtr<Image_PAVO4::IImage> DownscaledCopy;
	ZObj::CPtr<Image_PAVO4::IImage> ContrastCopy;
	// The caller's record or that of the last copy made.
	const CZeltImage* Image = nullptr;
	// 1 with FindTextKeepFullSize; otherwise the rounded ratio of the long side to the target, which may be
	// 0 or 1 for small images (no shrinking below 2).
	int Factor = 1;
};

class CGrayImageDownscaler {
public:
	// `image` has 8 or 24 bits per pixel; `largeTarget` selects a long side of 1000 instead of 640 pixels;
	// `flags` is the find-text flag word.
	static void Downscale(CDownscaledImage& result, const CZeltImage* image, bool largeTarget, int flags);
};

// A grey copy of a 24-bit image (weights 29, 150, 77 in 1/256 for blue, green, red).
ZObj::CPtr<Image_PAVO4::CMemoryImage> ConvertColorToGray(const CZeltImage& image);
// The k x k block means (rounded half up) of an 8-bit image, k >= 2; the partial blocks at the right and
// bottom are left out, except that an image narrower or lower than k gives one pixel from what it has.
ZObj::CPtr<Image_PAVO4::CMemoryImage> DownscaleGrayImage(const CZeltImage& image, int k);

} // namespace PAVO4

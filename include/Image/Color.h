#pragma once
// One colour in the form of every colour type: the three channels for colour images, the gray level for
// gray images and the bitonal value for bitonal images, with the packed value 0x00BBGGRR.

#include "ImageApi.h"

#include <ZObj/Types.h>

namespace ZObj {
class CArchive;
}

namespace Image {

struct IMAGE_API CColor {
	unsigned char Blue;
	unsigned char Green;
	unsigned char Red;
	// 255 minus the luminance: the library's gray pixels count from white.
	unsigned char Gray;
	// 1 white (luminance above 128), 0 black.
	ZObj::int32 BW;
	// 0x00BBGGRR, red in the low byte.
	ZObj::uint32 Packed;

	// Black.
	CColor() : Blue(0), Green(0), Red(0), Gray(255), BW(0), Packed(0) {}
	// Channels from the packed value, gray and bitonal from their luminance.
	static CColor FromPacked(ZObj::uint32 packed);
	static CColor White() { return FromPacked(0x00FFFFFF); }
	// BT.601 in units of 1/32768; the weights add up to exactly 32768.
	static int Luminance(int red, int green, int blue)
	{
		return (red * 9798 + green * 19235 + blue * 3735 + 16384) >> 15;
	}
};

// Reads the packed value (4 bytes) and rebuilds the whole record from it; the archive must be loading.
IMAGE_API ZObj::CArchive& ReadColorFromArchive(ZObj::CArchive& archive, CColor& color);
// Writes the packed value; the archive must be storing.
IMAGE_API ZObj::CArchive& WriteColorToArchive(ZObj::CArchive& archive, const CColor& color);
// Either direction.
IMAGE_API void SerializeColor(ZObj::CArchive& archive, CColor& color);

} // namespace Image

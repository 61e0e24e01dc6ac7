#pragma once
// One colour in every pixel representation of the image model at once, so that a consumer of any colour
// type takes its value without converting: the background of rotations, projective transformations and
// perspective removal. The first three bytes are laid out as a colour pixel (blue, green, red).

#include "Color.h"
#include "Image.h"

namespace Image {

struct IMAGE_API CImageColor {
	unsigned char Blue;
	unsigned char Green;
	unsigned char Red;
	// 255 minus the luminance: gray images store darkness.
	unsigned char Gray;
	// 1 when the luminance is above 128 (white in a bitonal image), else 0.
	ZObj::int32 IsLight;
	// 0x00BBGGRR, red in the low byte.
	ZObj::uint32 Packed;

	// White.
	CImageColor() : Blue(255), Green(255), Red(255), Gray(0), IsLight(1), Packed(0x00FFFFFF) {}
	static CImageColor FromPacked(ZObj::uint32 packed);
	static CImageColor FromRGB(int red, int green, int blue)
	{
		return FromPacked(static_cast<ZObj::uint32>(red & 0xFF) | static_cast<ZObj::uint32>(green & 0xFF) << 8 |
						  static_cast<ZObj::uint32>(blue & 0xFF) << 16);
	}
	static CImageColor White() { return FromPacked(0x00FFFFFF); }
	static CImageColor Black() { return FromPacked(0); }
	CRGBColor Pixel() const
	{
		CRGBColor pixel;
		pixel.Blue = Blue;
		pixel.Green = Green;
		pixel.Red = Red;
		return pixel;
	}
};
static_assert(sizeof(CImageColor) == 12, "three channel bytes, gray, the bitonal value and the packed value");

// Only the packed value is stored (32 bits); reading rebuilds the whole record from it.
IMAGE_API void SerializeImageColor(ZObj::CArchive& archive, CImageColor& color);

} // namespace Image

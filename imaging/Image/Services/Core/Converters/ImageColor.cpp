#include <Image/ImageColor.h>

#include <ZObj/Archive.h>

namespace Image {

CImageColor CImageColor::FromPacked(ZObj::uint32 packed)
{
	const CColor color = CColor::FromPacked(packed);
	CImageColor result;
	result.Blue = color.Blue;
	result.Green = color.Green;
	result.Red = color.Red;
	result.Gray = color.Gray;
	result.IsLight = color.BW;
	result.Packed = color.Packed;
	return result;
}

void SerializeImageColor(ZObj::CArchive& archive, CImageColor& color)
{
	CColor stored = CColor::FromPacked(color.Packed);
	SerializeColor(archive, stored);
	if (archive.IsLoading()) {
		color = CImageColor::FromPacked(stored.Packed);
	}
}

} // namespace Image

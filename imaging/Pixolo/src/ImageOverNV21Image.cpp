#include "ImageConverter.h"

#include <Image/ImageServices.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Mobile {

using Velmora::Kitora::CImage;

namespace {

// Luma rows served in place: the plane has no padding.
class CGrayReaderOverNV21Image : public Image::IGrayImageReader {
public:
	CGrayReaderOverNV21Image(const CImage& record, const ZObj::IObject* image) : record(record), image(image) {}
	const Image::CGrayColor* GetLine(int y) override
	{
		if (y < 0 || y >= record.Height) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"The row lies outside the image.", 0);
		}
		return record.Data + static_cast<size_t>(y) * static_cast<size_t>(record.Width);
	}
	void ReleaseLine(int) override {}

private:
	const CImage& record;
	const ZObj::CPtr<const ZObj::IObject> image;
};

// BT.601 full-range coefficients in 15-bit fixed point.
const int Scale = 32768;
const int RedFromV = 45940;
const int GreenFromU = 11275;
const int GreenFromV = 23401;
const int BlueFromU = 58066;

unsigned char clampShifted(int sum)
{
	if (sum < 0) {
		return 0;
	}
	return static_cast<unsigned char>(std::min(255, sum >> 15));
}

} // namespace

CGrayImageOverNV21Image::CGrayImageOverNV21Image(const CImage& record) : record(record)
{
	CheckRecord(record);
}

ZObj::CPtr<Image::IImageReader> CGrayImageOverNV21Image::GetReader() const
{
	return ZObj::CPtr<Image::IImageReader>(new CGrayReaderOverNV21Image(record, this));
}

ZObj::CPtr<Image::IImageWriter> CGrayImageOverNV21Image::GetWriter()
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"A view of a camera frame cannot be written.", 0);
}

ZObj::CPtr<Image::IImage> ConvertNv21ToGrayCopy(const CImage& image)
{
	CheckRecord(image);
	ZObj::CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
	ZObj::CPtr<Image::IImage> gray = services->CreateMemoryGrayImage(image.Width, image.Height, image.Resolution, 4);
	ZObj::CPtr<Image::IGrayImageWriter> writer = gray->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < image.Height; y++) {
		const unsigned char* luma = image.Data + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
		Image::CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < image.Width; x++) {
			row[x] = static_cast<Image::CGrayColor>(255 - luma[x]);
		}
		writer->ReleaseLine(y);
	}
	return gray;
}

ZObj::CPtr<Image::IImage> ConvertNv21ToRgb(const CImage& image)
{
	CheckRecord(image);
	ZObj::CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
	ZObj::CPtr<Image::IImage> rgb = services->CreateMemoryRGBImage(image.Width, image.Height, image.Resolution, 4);
	ZObj::CPtr<Image::IRGBImageWriter> writer = rgb->GetImageWriter<Image::IRGBImageWriter>();
	const size_t width = static_cast<size_t>(image.Width);
	const unsigned char* chromaPlane = image.Data + width * static_cast<size_t>(image.Height);
	for (int y = 0; y < image.Height; y++) {
		const unsigned char* luma = image.Data + static_cast<size_t>(y) * width;
		const unsigned char* chroma = chromaPlane + static_cast<size_t>(y / 2) * width;
		Image::CRGBColor* row = writer->GetLine(y);
		for (int x = 0; x < image.Width; x++) {
			const int luminance = luma[x];
			const int v = chroma[x & ~1] - 128;
			// An odd width's last column has no U byte of its own: the one of the pair before it serves, and a
			// frame one pixel wide has none at all.
			const int uIndex = (x | 1) == image.Width ? (x | 1) - 2 : (x | 1);
			const int u = uIndex >= 0 ? chroma[uIndex] - 128 : 0;
			row[x].Red = clampShifted(Scale * luminance + RedFromV * v + 16384);
			row[x].Green = clampShifted(Scale * luminance - GreenFromU * u - GreenFromV * v + 16384);
			row[x].Blue = clampShifted(Scale * luminance + BlueFromU * u + 16384);
		}
		writer->ReleaseLine(y);
	}
	return rgb;
}

} // namespace Mobile

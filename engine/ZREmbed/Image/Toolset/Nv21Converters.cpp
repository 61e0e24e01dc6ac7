#include "Nv21Converters.h"

#include <algorithm>

namespace Image_PAVO4 {

namespace {

// BT.601 video-range coefficients times 32768: 1.164 for luma, 1.596 (V to red), 0.813 (V to green),
// 0.391 (U to green) and 2.018 (U to blue).
const int LumaScale = 38142;
const int VToRed = 52298;
const int VToGreen = 26640;
const int UToGreen = 12812;
const int UToBlue = 66126;
const int LumaOffset = 16;
const int ChromaOffset = 128;
// Rounds to nearest (ties up) when dropping the 15 fraction bits.
const int RoundingHalf = 16384;

inline unsigned char clampQ15(int value)
{
	if (value < -RoundingHalf) {
		return 0;
	}
	const int rounded = (value + RoundingHalf) >> 15;
	return static_cast<unsigned char>(rounded < 255 ? rounded : 255);
}

// Where source pixel (0, y) lands in a destination of `stride` bytes per row and `pixelBytes` per pixel,
// and the step from one source column to the next.
void destinationOfRow(int code, int width, int height, int y, long long stride, int pixelBytes, long long& at,
	long long& step)
{
	switch (code) {
		case 0:
			at = y * stride;
			step = pixelBytes;
			break;
		case 1:
			at = static_cast<long long>(height - 1 - y) * pixelBytes;
			step = stride;
			break;
		case 2:
			at = (height - 1 - y) * stride + static_cast<long long>(width - 1) * pixelBytes;
			step = -pixelBytes;
			break;
		case 3:
			at = (width - 1) * stride + static_cast<long long>(y) * pixelBytes;
			step = -stride;
			break;
		default:
			ZOBJ_INTERNAL_ERROR();
	}
}

// A read-only image made from a frame.
class CNv21ToGrayConverter : public IImage {
public:
	CNv21ToGrayConverter(const CNV21Image& frame, bool applyRotation)
	{
		if (applyRotation && frame.Rotation != 0) {
			converted = CreateRotatedLumaImage(frame);
		} else {
			lumaRecord = GetLumaPlaneRecord(frame);
			view = CreateImageOverZeltImage(&lumaRecord);
		}
	}

	ZObj::CPtr<IImageInfo> GetImageInfo() override { return source()->GetImageInfo(); }
	int GetColorType() const override { return source()->GetColorType(); }
	ZObj::CPtr<IGrayImageReader> GetGrayReader() override { return source()->GetGrayReader(); }
	ZObj::CPtr<IRGBImageReader> GetRGBReader() override { return source()->GetRGBReader(); }
	ZObj::CPtr<IGrayImageWriter> GetGrayWriter() override { ZOBJ_INTERNAL_ERROR(); }
	ZObj::CPtr<IRGBImageWriter> GetRGBWriter() override { ZOBJ_INTERNAL_ERROR(); }
	CZeltImage* GetZeltImage() override { ZOBJ_INTERNAL_ERROR(); }
	const CZeltImage* GetConstZeltImage() const override { return source()->GetConstZeltImage(); }

private:
	ZObj::CPtr<CMemoryImage> converted;
	CZeltImage lumaRecord{};
	ZObj::CPtr<IImage> view;

	IImage* source() const
	{
		if (!converted.IsNull()) {
			return converted.Ptr();
		}
		ZOBJ_ASSERT(!view.IsNull());
		return view.Ptr();
	}
};

class CNv21ToRGBConverter : public IImage {
public:
	explicit CNv21ToRGBConverter(const CNV21Image& frame) : converted(ConvertNv21ToRGB(frame)) {}

	ZObj::CPtr<IImageInfo> GetImageInfo() override { return source()->GetImageInfo(); }
	int GetColorType() const override { return source()->GetColorType(); }
	ZObj::CPtr<IGrayImageReader> GetGrayReader() override { return source()->GetGrayReader(); }
	ZObj::CPtr<IRGBImageReader> GetRGBReader() override { return source()->GetRGBReader(); }
	ZObj::CPtr<IGrayImageWriter> GetGrayWriter() override { ZOBJ_INTERNAL_ERROR(); }
	ZObj::CPtr<IRGBImageWriter> GetRGBWriter() override { ZOBJ_INTERNAL_ERROR(); }
	CZeltImage* GetZeltImage() override { ZOBJ_INTERNAL_ERROR(); }
	const CZeltImage* GetConstZeltImage() const override { return source()->GetConstZeltImage(); }

private:
	ZObj::CPtr<CMemoryImage> converted;

	CMemoryImage* source() const
	{
		ZOBJ_ASSERT(!converted.IsNull());
		return converted.Ptr();
	}
};

} // namespace

void RotatedFrameSize(int width, int height, int rotationCode, int& newWidth, int& newHeight)
{
	const bool swapped = rotationCode == 1 || rotationCode == 3;
	newWidth = swapped ? height : width;
	newHeight = swapped ? width : height;
}

CZeltImage GetLumaPlaneRecord(const CNV21Image& frame)
{
	CZeltImage record{};
	record.ImageWidth = frame.Width;
	record.ImageHeight = frame.Height;
	record.ImageByteWidth = frame.Width;
	record.BitsPerPixel = 8;
	record.Resolution = frame.Resolution;
	record.Image = const_cast<void*>(frame.Data);
	return record;
}

ZObj::CPtr<IImage> CreateImageFromNv21(const CNV21Image* frame, bool applyRotation)
{
	ZOBJ_ASSERT(frame != nullptr);
	return ZObj::CPtr<IImage>(new CNv21ToGrayConverter(*frame, applyRotation));
}

ZObj::CPtr<IImage> CreateRGBImageFromNv21(const CNV21Image* frame, bool)
{
	ZOBJ_ASSERT(frame != nullptr);
	return ZObj::CPtr<IImage>(new CNv21ToRGBConverter(*frame));
}

ZObj::CPtr<CMemoryImage> CreateRotatedLumaImage(const CNV21Image& frame)
{
	ZOBJ_ASSERT(frame.Rotation >= 1 && frame.Rotation <= 3);
	const int width = frame.Width;
	const int height = frame.Height;
	int newWidth = 0;
	int newHeight = 0;
	RotatedFrameSize(width, height, frame.Rotation, newWidth, newHeight);
	ZObj::CPtr<CMemoryImage> image(new CMemoryImage(newWidth, newHeight, 8, frame.Resolution));
	CZeltImage* record = image->GetZeltImage();
	unsigned char* out = static_cast<unsigned char*>(record->Image);
	const unsigned char* luma = static_cast<const unsigned char*>(frame.Data);
	for (int y = 0; y < height; y++) {
		long long at = 0;
		long long step = 0;
		destinationOfRow(frame.Rotation, width, height, y, record->ImageByteWidth, 1, at, step);
		const unsigned char* row = luma + static_cast<long long>(y) * width;
		for (int x = 0; x < width; x++, at += step) {
			out[at] = row[x];
		}
	}
	return image;
}

ZObj::CPtr<CMemoryImage> ConvertNv21ToRGB(const CNV21Image& frame)
{
	ZOBJ_ASSERT(frame.Rotation >= 0 && frame.Rotation <= 3);
	const int width = frame.Width;
	const int height = frame.Height;
	int newWidth = 0;
	int newHeight = 0;
	RotatedFrameSize(width, height, frame.Rotation, newWidth, newHeight);
	ZObj::CPtr<CMemoryImage> image(new CMemoryImage(newWidth, newHeight, 24, frame.Resolution));
	CZeltImage* record = image->GetZeltImage();
	unsigned char* out = static_cast<unsigned char*>(record->Image);
	const unsigned char* luma = static_cast<const unsigned char*>(frame.Data);
	const unsigned char* chroma = luma + static_cast<long long>(width) * height;
	// The last column of an odd width has a V of its own but borrows the U of the pair before; a frame one
	// column wide has no U at all and gets neutral chroma.
	const int lastU = width >= 2 ? width - 2 : -1;
	for (int y = 0; y < height; y++) {
		long long at = 0;
		long long step = 0;
		destinationOfRow(frame.Rotation, width, height, y, record->ImageByteWidth, 3, at, step);
		const unsigned char* lumaRow = luma + static_cast<long long>(y) * width;
		const unsigned char* chromaRow = chroma + static_cast<long long>(y / 2) * width;
		for (int x = 0; x < width; x++, at += step) {
			const int pair = x & ~1;
			const int v = chromaRow[pair] - ChromaOffset;
			const int u = pair + 1 < width ? chromaRow[pair + 1] - ChromaOffset
				: (lastU >= 0 ? chromaRow[lastU] - ChromaOffset : 0);
			const int yValue = lumaRow[x];
			const int c = yValue >= LumaOffset ? (yValue - LumaOffset) * LumaScale : 0;
			unsigned char* pixel = out + at;
			pixel[0] = clampQ15(c + UToBlue * u);
			pixel[1] = clampQ15(c - VToGreen * v - UToGreen * u);
			pixel[2] = clampQ15(c + VToRed * v);
		}
	}
	return image;
}

} // namespace Image_PAVO4

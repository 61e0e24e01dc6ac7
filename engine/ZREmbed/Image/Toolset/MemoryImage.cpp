#include "MemoryImage.h"

#include <cstring>

namespace Image_PAVO4 {

namespace {

// BT.601 luma weights of blue, green and red in Q15; they sum to 32768.
const int LumaBlue = 3735;
const int LumaGreen = 19235;
const int LumaRed = 9798;
const int LumaShift = 15;

int checkedByteCount(long long bytes)
{
	if (bytes < 0 || bytes > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	return static_cast<int>(bytes);
}

} // namespace

CMemoryImage::CMemoryImage(int width, int height, int bitsPerPixel, int resolution)
{
	ZOBJ_ASSERT(bitsPerPixel == 8 || bitsPerPixel == 24);
	ZOBJ_ASSERT(width >= 0 && height >= 0);
	const long long rowBytes = (static_cast<long long>(width) * bitsPerPixel / 8 + 3) / 4 * 4;
	record.ImageWidth = width;
	record.ImageHeight = height;
	record.ImageByteWidth = checkedByteCount(rowBytes);
	record.BitsPerPixel = bitsPerPixel;
	record.Resolution = resolution;
	pixels.SetSize(checkedByteCount(rowBytes * height));
	record.Image = pixels.Size() > 0 ? pixels.GetPtr() : nullptr;
	view = CreateWritableImageOverZeltImage(&record);
}

CMemoryImage::~CMemoryImage()
{
	view.Release();
}

void ConvertToGray(const CZeltImage& source, CZeltImage& destination, CByteArray& pixels)
{
	const int width = source.ImageWidth;
	const int height = source.ImageHeight;
	pixels.SetSize(checkedByteCount(static_cast<long long>(width) * height));
	destination.ImageWidth = width;
	destination.ImageHeight = height;
	destination.ImageByteWidth = width;
	destination.BitsPerPixel = 8;
	destination.Resolution = source.Resolution;
	destination.Image = pixels.Size() > 0 ? pixels.GetPtr() : nullptr;
	unsigned char* out = pixels.GetPtr();
	const unsigned char* in = static_cast<const unsigned char*>(source.Image);
	if (source.BitsPerPixel == 8) {
		for (int y = 0; y < height; y++) {
			std::memcpy(out + static_cast<long long>(y) * width, in + static_cast<long long>(y) * source.ImageByteWidth,
						static_cast<size_t>(width));
		}
		return;
	}
	ZOBJ_ASSERT(source.BitsPerPixel == 24 || source.BitsPerPixel == 32);
	const int step = source.BitsPerPixel / 8;
	for (int y = 0; y < height; y++) {
		const unsigned char* p = in + static_cast<long long>(y) * source.ImageByteWidth;
		unsigned char* q = out + static_cast<long long>(y) * width;
		for (int x = 0; x < width; x++, p += step) {
			q[x] = static_cast<unsigned char>((LumaBlue * p[0] + LumaGreen * p[1] + LumaRed * p[2]) >> LumaShift);
		}
	}
}

void CropGrayImage(const CZeltImage& source, CZeltImage& destination, CByteArray& pixels, const ZObj::CRect& rect,
				   bool invert)
{
	ZOBJ_ASSERT(source.BitsPerPixel == 8);
	if (rect.left < rect.right && rect.top < rect.bottom) {
		ZOBJ_ASSERT(rect.left >= 0 && rect.top >= 0 && rect.right <= source.ImageWidth &&
					rect.bottom <= source.ImageHeight);
	}
	const int w = rect.right - rect.left;
	const int h = rect.bottom - rect.top;
	destination.ImageWidth = w;
	destination.ImageHeight = h;
	destination.ImageByteWidth = w;
	destination.BitsPerPixel = 8;
	destination.Resolution = source.Resolution;
	pixels.SetSize(w >= 1 && h >= 1 ? checkedByteCount(static_cast<long long>(w) * h) : 0);
	destination.Image = pixels.Size() > 0 ? pixels.GetPtr() : nullptr;
	if (w < 1 || h < 1) {
		return;
	}
	const unsigned char* in = static_cast<const unsigned char*>(source.Image) + rect.left +
							  static_cast<long long>(rect.top) * source.ImageWidth;
	unsigned char* out = pixels.GetPtr();
	for (int y = 0; y < h; y++, in += source.ImageWidth, out += w) {
		if (invert) {
			for (int x = 0; x < w; x++) {
				out[x] = static_cast<unsigned char>(~in[x]);
			}
		} else {
			std::memcpy(out, in, static_cast<size_t>(w));
		}
	}
}

void RotateGrayImage(CZeltImage& record, CByteArray& pixels, int code)
{
	if (code == 0) {
		return;
	}
	ZOBJ_ASSERT(record.BitsPerPixel == 8);
	ZOBJ_ASSERT(code >= 1 && code <= 3);
	const int w = record.ImageWidth;
	const int h = record.ImageHeight;
	ZOBJ_ASSERT(w >= 0 && h >= 0 && static_cast<long long>(w) * h <= pixels.Size());
	CByteArray turned;
	turned.SetSize(pixels.Size());
	const unsigned char* in = static_cast<const unsigned char*>(record.Image);
	unsigned char* out = turned.GetPtr();
	const int newWidth = code == 2 ? w : h;
	for (int y = 0; y < h; y++) {
		const unsigned char* row = in + static_cast<long long>(y) * w;
		// Destination of (0, y) and the step between neighbouring source pixels.
		long long at = 0;
		long long step = 0;
		switch (code) {
		case 1:
			at = h - 1 - y;
			step = newWidth;
			break;
		case 2:
			at = static_cast<long long>(h - 1 - y) * newWidth + (w - 1);
			step = -1;
			break;
		default:
			at = static_cast<long long>(w - 1) * newWidth + y;
			step = -newWidth;
			break;
		}
		for (int x = 0; x < w; x++, at += step) {
			out[at] = row[x];
		}
	}
	turned.MoveTo(pixels);
	record.Image = pixels.Size() > 0 ? pixels.GetPtr() : nullptr;
	record.ImageWidth = newWidth;
	record.ImageByteWidth = newWidth;
	record.ImageHeight = code == 2 ? h : w;
}

void TransposeGrayImage(CZeltImage& record)
{
	ZOBJ_ASSERT(record.BitsPerPixel == 8);
	const int w = record.ImageWidth;
	const int h = record.ImageHeight;
	const long long bytes = static_cast<long long>(w) * h;
	CByteArray temporary;
	temporary.SetSize(checkedByteCount(bytes));
	unsigned char* pixels = static_cast<unsigned char*>(record.Image);
	for (int y = 0; y < h; y++) {
		const unsigned char* row = pixels + static_cast<long long>(y) * w;
		for (int x = 0; x < w; x++) {
			temporary.GetPtr()[static_cast<long long>(x) * h + y] = row[x];
		}
	}
	if (bytes > 0) {
		std::memcpy(pixels, temporary.GetPtr(), static_cast<size_t>(bytes));
	}
	record.ImageWidth = h;
	record.ImageHeight = w;
}

void ShiftRowWithFill(unsigned char* row, int n, int shift, unsigned char fill)
{
	// A shift of the whole row or more leaves only fill; holding it there keeps i - shift in range.
	shift = shift < -n ? -n : (shift > n ? n : shift);
	if (shift < 0) {
		for (int i = 0; i < n; i++) {
			row[i] = (i - shift < n) ? row[i - shift] : fill;
		}
	} else if (shift > 0) {
		for (int i = n - 1; i >= 0; i--) {
			row[i] = (i - shift >= 0) ? row[i - shift] : fill;
		}
	}
}

} // namespace Image_PAVO4

#include "ImageWrappers.h"

#include <Image/ImageInfoEditor.h>

namespace Image {

using ZObj::CPtr;

CGrayBufferedImageReader::CGrayBufferedImageReader(const CGrayColor* pixels_, int width_, int height_, int stride_)
	: pixels(pixels_), width(width_), height(height_), stride(stride_)
{
	ZOBJ_ASSERT(pixels != nullptr);
	ZOBJ_ASSERT(stride >= 1);
	ZOBJ_ASSERT(width >= 1);
	ZOBJ_ASSERT(height >= 1);
	ZOBJ_ASSERT(stride >= width);
}

const CGrayColor* CGrayBufferedImageReader::GetLine(int y)
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	return pixels + static_cast<std::ptrdiff_t>(y) * stride;
}

CGrayBufferedImage::CGrayBufferedImage(const CGrayColor* pixels, int width, int height, int stride, int resolution)
{
	ZOBJ_ASSERT(pixels != nullptr);
	ZOBJ_ASSERT(stride >= 1);
	ZOBJ_ASSERT(width >= 1);
	ZOBJ_ASSERT(height >= 1);
	ZOBJ_ASSERT(stride >= width);
	ZOBJ_ASSERT(resolution >= 1);
	CPtr<IImageInfoEditor> editor = ZObj::CreateObject<IImageInfoEditor>("Image.ImageInfoEditor");
	info = editor->CreateImageInfo(width, height, resolution);
	reader = new CGrayBufferedImageReader(pixels, width, height, stride);
}

CGrayBufferedImage::~CGrayBufferedImage()
{
	info.Release();
	reader.Release();
}

CPtr<IImageWriter> CGrayBufferedImage::GetWriter()
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a buffered image is read-only", 0);
}

} // namespace Image

#include "KitoraTestTools.h"

#include <Image/Image.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Velmora::Kitora;
using Velmora::Pixolo::CImageResult;
using Velmora::Pixolo::IImage;
namespace CoreAPI = Velmora::Pixolo::CoreAPI;

std::vector<unsigned char> pattern(size_t size)
{
	std::vector<unsigned char> bytes(size);
	for (size_t i = 0; i < size; i++) {
		bytes[i] = static_cast<unsigned char>(i * 37 + 11);
	}
	return bytes;
}

// Reads back the handle's pixels.
CPtr<CImageResult> result(const CPtr<IImage>& handle)
{
	CPtr<CImageResult> out;
	EXPECT_EQ(RC_Ok, handle->GetResult(out)) << KitoraTest::LastError();
	return out;
}

TEST(ImageHandlesTest, EveryPixelFormatRoundTripsWithPadding)
{
	const int width = 5;
	const int height = 3;
	const struct {
		IImage::PixelFormat Format;
		int BitsPerPixel;
		int BytesPerPixel;
		int ResultBits;
		int ResultBytesPerPixel;
	} cases[] = {{IImage::PF_BGR888, 24, 3, 24, 3},
				 {IImage::PF_BGRA8888, 32, 4, 24, 3},
				 {IImage::PF_RGBA8888, 32, 4, 24, 3},
				 {IImage::PF_Gray8, 8, 1, 8, 1}};
	for (const auto& entry : cases) {
		// Rows padded by 7 bytes beyond their pixels.
		const int stride = width * entry.BytesPerPixel + 7;
		std::vector<unsigned char> pixels = pattern(static_cast<size_t>(stride * height));
		Velmora::Kitora::CImage record = {width, height, stride, entry.BitsPerPixel, 300, pixels.data(), 0, 0};
		CPtr<IImage> handle;
		ASSERT_EQ(RC_Ok, CoreAPI::LoadImageW(&record, 0, entry.Format, handle)) << KitoraTest::LastError();
		// The caller's buffer is not referenced after loading.
		std::fill(pixels.begin(), pixels.end(), 0);
		pixels = pattern(pixels.size());
		const CPtr<CImageResult> out = result(handle);
		ASSERT_FALSE(out.IsNull());
		const Velmora::Kitora::CImage& back = out->Image;
		EXPECT_EQ(width, back.Width);
		EXPECT_EQ(height, back.Height);
		EXPECT_EQ(entry.ResultBits, back.BitsPerPixel);
		EXPECT_EQ(width * entry.ResultBytesPerPixel, back.BytesPerLine);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				const unsigned char* from = pixels.data() + y * stride + x * entry.BytesPerPixel;
				const unsigned char* to = back.Data + y * back.BytesPerLine + x * entry.ResultBytesPerPixel;
				if (entry.Format == IImage::PF_RGBA8888) {
					EXPECT_EQ((std::vector<int>{from[2], from[1], from[0]}), (std::vector<int>{to[0], to[1], to[2]}));
				} else {
					for (int c = 0; c < entry.ResultBytesPerPixel; c++) {
						EXPECT_EQ(from[c], to[c]) << entry.Format << " " << x << "," << y;
					}
				}
			}
		}
		int w = 0;
		int h = 0;
		EXPECT_EQ(RC_Ok, handle->GetSize(w, h));
		EXPECT_EQ(width, w);
		EXPECT_EQ(height, h);
		// The result outlives the handle.
		handle.Reset();
		EXPECT_EQ(width, out->Image.Width);
	}
}

TEST(ImageHandlesTest, CallerSizesAreMeasuredBeforeAnyByteIsRead)
{
	unsigned char pixels[64] = {};
	const struct {
		Velmora::Kitora::CImage Record;
		IImage::PixelFormat Format;
		TResultCode Expected;
	} cases[] = {
		{{4, 4, 12, 24, 0, pixels, 0, 0}, IImage::PF_BGR888, RC_Ok},
		{{4, 4, 11, 24, 0, pixels, 0, 0}, IImage::PF_BGR888, RC_InvalidArgument},	// rows shorter than pixels
		{{4, 4, 12, 8, 0, pixels, 0, 0}, IImage::PF_BGR888, RC_InvalidArgument},	// bits per pixel of another format
		{{0, 4, 12, 24, 0, pixels, 0, 0}, IImage::PF_BGR888, RC_InvalidArgument},	// no pixels
		{{4, 4, 15, 32, 0, pixels, 0, 0}, IImage::PF_RGBA8888, RC_InvalidArgument}, // four-byte rows too short
		{{4, 4, 4, 8, 0, nullptr, 0, 0}, IImage::PF_Gray8, RC_InvalidArgument},		// no data
		{{4, 4, 4, 8, 0, pixels, 0, 0}, static_cast<IImage::PixelFormat>(7), RC_InternalFailure},
		{{4, 4, 4, 8, 0, pixels, 0, 0}, static_cast<IImage::PixelFormat>(-1), RC_InternalFailure},
	};
	for (const auto& entry : cases) {
		CPtr<IImage> handle;
		EXPECT_EQ(entry.Expected, CoreAPI::LoadImageW(&entry.Record, 0, entry.Format, handle))
			<< entry.Record.BytesPerLine << " " << entry.Format;
		EXPECT_EQ(entry.Expected == RC_Ok, !handle.IsNull());
	}
	CPtr<IImage> handle;
	EXPECT_EQ(RC_InvalidPointer, CoreAPI::LoadImageW(nullptr, 0, IImage::PF_Gray8, handle));
	EXPECT_EQ(RC_InvalidArgument, CoreAPI::LoadImageNv21(pixels, 0, 3, 0, handle));
	EXPECT_EQ(RC_InvalidArgument, CoreAPI::LoadImageNv21(pixels, 65536, 65536, 0, handle));
	EXPECT_TRUE(handle.IsNull());
}

// A frame of neutral chroma: its colour pixels are grey at the luma level.
std::vector<unsigned char> neutralFrame(int width, int height)
{
	std::vector<unsigned char> frame = pattern(static_cast<size_t>(width * height));
	frame.resize(frame.size() + 2 * ((width + 1) / 2) * ((height + 1) / 2), 128);
	return frame;
}

TEST(ImageHandlesTest, Nv21HandleIsAColourCopyOfTheFrame)
{
	std::vector<unsigned char> frame = neutralFrame(5, 3);
	const std::vector<unsigned char> luma(frame.begin(), frame.begin() + 15);
	CPtr<IImage> handle;
	ASSERT_EQ(RC_Ok, CoreAPI::LoadImageNv21(frame.data(), 5, 3, 0, handle));
	frame.assign(frame.size(), 0);
	Image::IImage* image = ImageFromHandle(&handle);
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(Image::CT_RGB, image->GetColorType());
	const CPtr<CImageResult> out = result(handle);
	ASSERT_FALSE(out.IsNull());
	EXPECT_EQ(24, out->Image.BitsPerPixel);
	for (int i = 0; i < 15; i++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_EQ(luma[static_cast<size_t>(i)], out->Image.Data[i * 3 + c]) << i;
		}
	}
	EXPECT_EQ(nullptr, ImageFromHandle(nullptr));
}

TEST(ImageHandlesTest, AngleRotatesTheResultButNotTheSize)
{
	std::vector<unsigned char> frame = neutralFrame(5, 3);
	CPtr<IImage> handle;
	ASSERT_EQ(RC_Ok, CoreAPI::LoadImageNv21(frame.data(), 5, 3, 90, handle));
	int w = 0;
	int h = 0;
	EXPECT_EQ(RC_Ok, handle->GetSize(w, h));
	EXPECT_EQ(5, w);
	EXPECT_EQ(3, h);
	const CPtr<CImageResult> out = result(handle);
	ASSERT_FALSE(out.IsNull());
	EXPECT_EQ(3, out->Image.Width);
	EXPECT_EQ(5, out->Image.Height);
	EXPECT_EQ(9, out->Image.BytesPerLine);
}

} // namespace

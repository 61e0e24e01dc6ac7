// Image handles: private copies of caller pixels, read back rotated.

#include "ImageHandles.h"

#include <Image/Algorithm.h>
#include <Image/TransformParams.h>
#include <Pixolo/ImageConverter.h>

#include <climits>
#include <cstring>
#include <new>

namespace Kitora {

using Velmora::Kitora::CImage;
using Velmora::Pixolo::IImage;

namespace {

// The fill of the corners a rotation uncovers: black, from the colour word 0xFF000000 followed by two zero
// words (blue, green, red 0, gray 255, dark, packed 0).
Image::CImageColor rotationFill()
{
	Image::CImageColor fill = Image::CImageColor::Black();
	fill.Gray = 255;
	fill.IsLight = 0;
	fill.Packed = 0;
	return fill;
}

// A byte count that fits an int; the check error "ERR_BAD_ARGUMENT" otherwise.
int checkedBytes(long long bytes, const wchar_t* what)
{
	CheckArgument(bytes >= 0 && bytes <= INT_MAX, what);
	return static_cast<int>(bytes);
}

ZObj::CPtr<Mobile::IImageConverter> converter()
{
	return ZObj::CreateObject<Mobile::IImageConverter>(Mobile::ImageConverterName);
}

// The result object: its record and the pixel bytes in one allocation.
class CImageResultImpl : public Velmora::Pixolo::CImageResult {
public:
	static void* operator new(size_t size, size_t pixelBytes) { return ::operator new(size + pixelBytes); }
	static void operator delete(void* block) { ::operator delete(block); }
	unsigned char* Pixels() { return reinterpret_cast<unsigned char*>(this + 1); }
};

} // namespace

CImageImpl::CImageImpl(int angle_) : image(), angle(angle_) {}

Velmora::Kitora::TResultCode CImageImpl::GetResult(Velmora::Kitora::CPtr<Velmora::Pixolo::CImageResult>& result)
{
	return RunSdkCall("GetResult", [&] {
		ZObj::CPtr<Image::IImage> source = current;
		if (angle != 0) {
			if (angle == INT_MIN) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"The rotation angle has no opposite.", 0);
			}
			ZObj::CPtr<Image::IImageRotationParams> params =
				ZObj::CreateObject<Image::IImageRotationParams>("Image.RotationParams");
			params->SetAngle(ZObj::rational(angle, 1));
			params->SetBackgroundColor(rotationFill());
			ZObj::CPtr<Image::IAlgorithm> algorithm =
				Image::CreateAlgorithm(L"Image.RotationalImageTransformer", params.Ptr());
			source = Image::TransformImage(source, algorithm, nullptr);
		}
		const ZObj::CPtr<Mobile::IImageConverter> pixels = converter();
		const int needed = pixels->CopyToBuffer(source, nullptr, 0);
		const ZObj::CPtr<Image::IImageInfo> info = source->GetImageInfo();
		ZOBJ_ASSERT(info != nullptr);
		int bitsPerPixel = 0;
		switch (source->GetColorType()) {
		case Image::CT_BW:
			bitsPerPixel = 1;
			break;
		case Image::CT_Gray:
			bitsPerPixel = 8;
			break;
		case Image::CT_RGB:
			bitsPerPixel = 24;
			break;
		default:
			ZOBJ_INTERNAL_ERROR();
		}
		CImageResultImpl* made = new (static_cast<size_t>(needed)) CImageResultImpl();
		Velmora::Kitora::CPtr<Velmora::Pixolo::CImageResult> held(made);
		const int written = pixels->CopyToBuffer(source, made->Pixels(), needed);
		CImage& record = made->Image;
		record = CImage();
		record.Width = info->GetWidth();
		record.Height = info->GetHeight();
		record.BitsPerPixel = bitsPerPixel;
		record.BytesPerLine = written / record.Height;
		record.Data = made->Pixels();
		result = held;
	});
}

Velmora::Kitora::TResultCode CImageImpl::GetSize(int& width, int& height)
{
	return RunSdkCall("GetSize", [&] {
		const ZObj::CPtr<Image::IImageInfo> info = current->GetImageInfo();
		width = info->GetWidth();
		height = info->GetHeight();
	});
}

} // namespace Kitora

namespace Velmora {
namespace Pixolo {
namespace CoreAPI {

using ::Kitora::CheckArgument;

Velmora::Kitora::TResultCode LoadImageW(const Velmora::Kitora::CImage* image, int angle, IImage::PixelFormat format,
										Velmora::Kitora::CPtr<IImage>& result)
{
	return ::Kitora::RunSdkCall("LoadImageW", [&] {
		if (image == nullptr) {
			ZObj::GenerateCheck(::Kitora::MsgBadPointer(), L"Invalid pointer: %1.", L"image");
		}
		Velmora::Kitora::CPtr<::Kitora::CImageImpl> handle(new ::Kitora::CImageImpl(angle));
		Kitora::CImage& own = handle->image;
		own = *image;
		// The caller's rows, measured against the sizes given.
		int bytesPerPixel = 0;
		switch (format) {
		case IImage::PF_BGR888:
			bytesPerPixel = 3;
			break;
		case IImage::PF_Gray8:
			bytesPerPixel = 1;
			break;
		case IImage::PF_BGRA8888:
		case IImage::PF_RGBA8888:
			bytesPerPixel = 4;
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"Unknown pixel format.", 0);
		}
		CheckArgument(image->Width >= 1 && image->Height >= 1, L"image size");
		CheckArgument(image->BitsPerPixel == (bytesPerPixel == 4 ? 32 : 8 * bytesPerPixel), L"bits per pixel");
		CheckArgument(static_cast<long long>(image->BytesPerLine) >=
						  static_cast<long long>(image->Width) * bytesPerPixel,
					  L"bytes per line");
		CheckArgument(image->Data != nullptr, L"pixel data");
		CheckArgument(image->IsNv21 == 0 || (image->IsNv21 == 1 && bytesPerPixel != 4 && image->ExtraDataSize >= 0),
					  L"frame kind");
		if (bytesPerPixel == 4) {
			// Four-byte pixels become BGR888 rows without padding; the fourth byte is dropped.
			own.BitsPerPixel = 24;
			own.BytesPerLine = ::Kitora::checkedBytes(3LL * image->Width, L"image size");
			handle->pixels.resize(
				static_cast<size_t>(::Kitora::checkedBytes(3LL * image->Width * image->Height, L"image size")));
			const bool bgra = format == IImage::PF_BGRA8888;
			for (int y = 0; y < image->Height; y++) {
				const unsigned char* from =
					image->Data + static_cast<size_t>(y) * static_cast<size_t>(image->BytesPerLine);
				unsigned char* to = handle->pixels.data() + static_cast<size_t>(y) * own.BytesPerLine;
				for (int x = 0; x < image->Width; x++, from += 4, to += 3) {
					to[0] = bgra ? from[0] : from[2];
					to[1] = from[1];
					to[2] = bgra ? from[2] : from[0];
				}
			}
		} else {
			long long bytes = static_cast<long long>(image->BytesPerLine) * image->Height;
			if (image->IsNv21 == 1) {
				bytes += image->ExtraDataSize;
			}
			handle->pixels.assign(image->Data, image->Data + ::Kitora::checkedBytes(bytes, L"image size"));
		}
		own.Data = handle->pixels.data();
		handle->current = ::Kitora::converter()->ConvertToImage(own);
		result = Velmora::Kitora::CPtr<IImage>(handle.Ptr());
	});
}

Velmora::Kitora::TResultCode LoadImageNv21(const unsigned char* data, int width, int height, int angle,
										   Velmora::Kitora::CPtr<IImage>& result)
{
	return ::Kitora::RunSdkCall("LoadImageNv21", [&] {
		if (data == nullptr) {
			ZObj::GenerateCheck(::Kitora::MsgBadPointer(), L"Invalid pointer: %1.", L"data");
		}
		CheckArgument(width >= 1 && height >= 1, L"frame size");
		const long long bytes =
			static_cast<long long>(width) * height + 2LL * ((width + 1LL) / 2) * ((height + 1LL) / 2);
		Velmora::Kitora::CPtr<::Kitora::CImageImpl> handle(new ::Kitora::CImageImpl(angle));
		Kitora::CImage& own = handle->image;
		own.Width = width;
		own.Height = height;
		own.IsNv21 = 1;
		handle->pixels.assign(data, data + ::Kitora::checkedBytes(bytes, L"frame size"));
		own.Data = handle->pixels.data();
		handle->current = ::Kitora::converter()->ConvertNv21ToImage(own, false, false);
		result = Velmora::Kitora::CPtr<IImage>(handle.Ptr());
	});
}

} // namespace CoreAPI
} // namespace Pixolo
} // namespace Velmora

extern "C" Image::IImage* ImageFromHandle(Velmora::Kitora::CPtr<Velmora::Pixolo::IImage>* handle)
{
	if (handle == nullptr) {
		return nullptr;
	}
	Kitora::CImageImpl* impl = dynamic_cast<Kitora::CImageImpl*>(handle->Ptr());
	return impl != nullptr ? impl->current.Ptr() : nullptr;
}

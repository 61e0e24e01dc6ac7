#include "ImageConverter.h"

#include <ZObj/Array.h>
#include <ZObj/File.h>

#include <cstring>

namespace Mobile {

using Velmora::Kitora::CImage;

namespace {

const int DumpHeaderWords = 5;
const int DumpVersion = 0;

// Keeps the bytes of a loaded dump alive as the owner of the view over them.
class CBufferHolder : public ZObj::IObject {
public:
	std::vector<unsigned char> Bytes;
};

class CImageConverter : public IImageConverter {
public:
	ZObj::CPtr<Image::IImage> ConvertToImage(const CImage& image) override { return convert(image, nullptr); }

	int CopyToBuffer(const Image::IImage* image, unsigned char* buffer, int size) override
	{
		ZOBJ_ASSERT(image != nullptr);
		const ZObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
		const int width = info->GetWidth();
		const int height = info->GetHeight();
		const Image::TColorType colorType = image->GetColorType();
		const long long rowBytes = colorType == Image::CT_RGB  ? 3LL * width
								   : colorType == Image::CT_BW ? (width + 7LL) / 8
															   : static_cast<long long>(width);
		const long long needed = rowBytes * height;
		ZOBJ_ASSERT(width >= 1 && height >= 1 && needed <= 0x7FFFFFFF);
		if (size == 0) {
			return static_cast<int>(needed);
		}
		ZOBJ_ASSERT(buffer != nullptr && size >= needed);
		if (colorType == Image::CT_Gray) {
			const ZObj::CPtr<Image::IGrayImageReader> reader = image->GetImageReader<Image::IGrayImageReader>();
			for (int y = 0; y < height; y++) {
				const Image::CGrayColor* from = reader->GetLine(y);
				unsigned char* to = buffer + y * rowBytes;
				for (int x = 0; x < width; x++) {
					to[x] = static_cast<unsigned char>(255 - from[x]);
				}
				reader->ReleaseLine(y);
			}
		} else if (colorType == Image::CT_RGB) {
			const ZObj::CPtr<Image::IRGBImageReader> reader = image->GetImageReader<Image::IRGBImageReader>();
			for (int y = 0; y < height; y++) {
				std::memcpy(buffer + y * rowBytes, reader->GetLine(y), static_cast<size_t>(rowBytes));
				reader->ReleaseLine(y);
			}
		} else {
			ZOBJ_INTERNAL_ERROR_TEXT(L"Bitonal images have no SDK layout.", 0);
		}
		return static_cast<int>(needed);
	}

	ZObj::CPtr<Image::IImage> ConvertNv21ToImage(const CImage& image, bool toGray, bool asView) override
	{
		ZOBJ_ASSERT(image.IsNv21 == 1);
		if (toGray && asView) {
			return ZObj::CPtr<Image::IImage>(new CGrayImageOverNV21Image(image));
		}
		return toGray ? ConvertNv21ToGrayCopy(image) : ConvertNv21ToRgb(image);
	}

	ZObj::CPtr<Image::IImage> LoadFromDumpFile(const ZObj::CUnicodeString& fileName) override
	{
		ZObj::CFile file(fileName, 0x31);
		int header[DumpHeaderWords];
		for (int& word : header) {
			unsigned char bytes[4];
			if (file.Read(bytes, 4) < 4) {
				ZObj::ThrowFileException(ZObj::FEK_EndOfFile, fileName);
			}
			word = static_cast<int>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
									(static_cast<unsigned>(bytes[3]) << 24));
		}
		if (header[0] != DumpVersion) {
			ZObj::GenerateInternalError(0, L"The frame dump has an unknown version.", fileName.Ptr(), __FILE__,
										__LINE__, 0);
		}
		CImage record = {header[1], header[2], header[3], header[4], 0, nullptr, 0, 0};
		// The rows must lie inside the file: the view reads height x bytes per line bytes.
		const ZObj::int64 rest = file.GetLength() - file.GetPosition();
		if (record.Height < 1 || record.BytesPerLine < 1 || rest > 0x7FFFFFFF ||
			static_cast<ZObj::int64>(record.Height) * record.BytesPerLine > rest) {
			ZObj::GenerateInternalError(0, L"The frame dump holds fewer rows than its header says.", fileName.Ptr(),
										__FILE__, __LINE__, 0);
		}
		ZObj::CPtr<CBufferHolder> holder(new CBufferHolder());
		holder->Bytes.resize(static_cast<size_t>(rest));
		if (file.Read(holder->Bytes.data(), static_cast<int>(rest)) != static_cast<int>(rest)) {
			ZObj::ThrowFileException(ZObj::FEK_EndOfFile, fileName);
		}
		record.Data = holder->Bytes.data();
		return convert(record, holder);
	}

private:
	static ZObj::CPtr<Image::IImage> convert(const CImage& image, ZObj::IObject* owner)
	{
		if (image.IsNv21 == 1) {
			return ZObj::CPtr<Image::IImage>(new CGrayImageOverNV21Image(image));
		}
		if (image.BitsPerPixel == 24 && image.IsNv21 != 0) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: image.BitsPerPixel == 24 && image.IsNv21 != 0", 0);
		}
		if (image.BitsPerPixel != 24 && image.BitsPerPixel != 8) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"Unknown bits per pixel of an image record.", 0);
		}
		return ZObj::CPtr<Image::IImage>(new CImageOverMobileImage(image, owner));
	}
};

const ZObj::CClassRegistration<CImageConverter> registration(ImageConverterName);

} // namespace

} // namespace Mobile

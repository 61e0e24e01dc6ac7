// Fuzz target of the image records of the image services: forged records load or are refused with a check
// error, and what loads stores again (with either payload flag) and loads back to the same pixels.

#include "FuzzSupport.h"

#include <Image/ImageServices.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Archive.h>
#include <ZObj/File.h>

#include <vector>

namespace {

using LectraFuzz::Require;
using LectraFuzz::RunRefusingCleanly;

ZObj::CPtr<Image::IImage> load(Image::IImageServices& services, const std::uint8_t* data, std::size_t size)
{
	ZObj::CMemoryFile file(data, static_cast<int>(size));
	file.SetFileName(L"fuzz.archive");
	ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
	return services.LoadImage(archive);
}

std::vector<std::uint8_t> store(Image::IImageServices& services, const Image::IImage* image, int flag)
{
	ZObj::CMemoryFile file;
	{
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
		services.SaveImage(archive, image, flag);
		archive.Close();
	}
	return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

// The rows as bytes: gray rows, or the words of each run-length row.
std::vector<std::uint8_t> pixels(const Image::IImage* image)
{
	const ZObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
	std::vector<std::uint8_t> bytes;
	if (image->GetColorType() == Image::CT_Gray) {
		ZObj::CPtr<Image::IGrayImageReader> reader = image->GetImageReader<Image::IGrayImageReader>();
		for (int y = 0; y < info->GetHeight(); y++) {
			const Image::CGrayColor* row = reader->GetLine(y);
			bytes.insert(bytes.end(), row, row + info->GetWidth());
			reader->ReleaseLine(y);
		}
		return bytes;
	}
	ZObj::CPtr<Image::IRLEImageReader> reader = image->GetImageReader<Image::IRLEImageReader>();
	for (int y = 0; y < info->GetHeight(); y++) {
		const Image::CRleStroke* row = reader->GetLine(y);
		for (;; row++) {
			const std::uint8_t* word = reinterpret_cast<const std::uint8_t*>(row);
			bytes.insert(bytes.end(), word, word + 4);
			if (Image::IsRleTerminator(*row)) {
				break;
			}
		}
		reader->ReleaseLine(y);
	}
	return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size > (1 << 20)) {
		return 0;
	}
	ZObj::CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
	ZObj::CPtr<Image::IImage> image;
	if (!RunRefusingCleanly([&] { image = load(*services, data, size); })) {
		return 0;
	}
	Require(image != nullptr, "a loaded record gives an image");
	const std::vector<std::uint8_t> original = pixels(image);
	// Bitonal records store plainly only: the compressed form needs CCITT parameters from outside.
	const int flags = image->GetColorType() == Image::CT_Gray ? 2 : 1;
	for (int flag = 0; flag < flags; flag++) {
		const std::vector<std::uint8_t> stored = store(*services, image, flag);
		ZObj::CPtr<Image::IImage> again = load(*services, stored.data(), stored.size());
		Require(pixels(again) == original, "a stored record loads back to the same pixels");
	}
	return 0;
}

#include "DocumentStoreTestTools.h"

#include <Image/ImageFiles.h>
#include <Image/Services/Core/DocumentStore/DocumentFolder.h>
#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>

#include <algorithm>
#include <fstream>

using ZObj::CPtr;
using ZObj::CUnicodeString;

namespace DocumentStoreTest {

namespace {
const ZObj::CSerializableClassRegistration<CNote> noteRegistration("Test.DocumentStore.Note");
}

CScratchFolder::CScratchFolder()
{
	Image::MakeTempFileName(path, ZObj::FileSystem::GetVirtualRootDir(), L"test");
	ZObj::FileSystem::CreateDir(path);
}

CScratchFolder::~CScratchFolder()
{
	ZObj::FileSystem::DelTree(path);
}

std::vector<ZObj::uint8> ReadBytes(const CUnicodeString& path)
{
	std::ifstream input(path.ToUtf8().Ptr(), std::ios::binary);
	return std::vector<ZObj::uint8>(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

void WriteBytes(const CUnicodeString& path, const std::vector<ZObj::uint8>& bytes)
{
	std::ofstream output(path.ToUtf8().Ptr(), std::ios::binary | std::ios::trunc);
	output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::pair<std::string, std::vector<ZObj::uint8>>> FolderContents(const CUnicodeString& folder)
{
	ZObj::CArray<CUnicodeString> names;
	Image::ListFolderFiles(folder, names);
	std::vector<std::pair<std::string, std::vector<ZObj::uint8>>> result;
	for (const CUnicodeString& name : names) {
		result.emplace_back(name.ToUtf8().Ptr(), ReadBytes(ZObj::FileSystem::Merge(folder, name)));
	}
	std::sort(result.begin(), result.end());
	return result;
}

CPtr<Image::IImage> MakeGrayImage(int width, int height, int resolution)
{
	CPtr<Image::CMemoryGrayImage> image(new Image::CMemoryGrayImage(width, height, resolution, 4));
	CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			row[x] = static_cast<Image::CGrayColor>((x * 37 + y * 11) & 0xFF);
		}
		writer->ReleaseLine(y);
	}
	return image.Ptr();
}

CPtr<Image::IImage> MakeColorImage(int width, int height, int resolution)
{
	CPtr<Image::CMemoryRGBImage> image(new Image::CMemoryRGBImage(width, height, resolution, 4));
	CPtr<Image::IRGBImageWriter> writer = image->GetImageWriter<Image::IRGBImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CRGBColor* row = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			row[x].Blue = static_cast<unsigned char>(x * 20);
			row[x].Green = static_cast<unsigned char>(y * 30);
			row[x].Red = static_cast<unsigned char>(200 - x * 10);
		}
		writer->ReleaseLine(y);
	}
	return image.Ptr();
}

CPtr<Image::IImage> MakeBitonalImage(int width, int height, int resolution)
{
	CPtr<Image::CMemoryRLEImage> image(new Image::CMemoryRLEImage(width, height, resolution));
	CPtr<Image::IRLEImageWriter> writer = image->GetImageWriter<Image::IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CRleStroke* row = writer->GetLineBuffer(y);
		Image::CRleStroke* end = row;
		if (y % 3 != 0) {
			*end++ = Image::MakeRleStroke(y % width, std::min(width, y % width + 2));
		}
		*end++ = Image::RleTerminator();
		writer->CommitLine(y, end);
		writer->ReleaseLine(y);
	}
	return image.Ptr();
}

std::vector<int> Pixels(const Image::IImage& image)
{
	CPtr<Image::IImageInfo> info = image.GetImageInfo();
	std::vector<int> result{info->GetWidth(), info->GetHeight(), static_cast<int>(image.GetColorType())};
	CPtr<Image::IImageReader> reader = image.GetReader();
	for (int y = 0; y < info->GetHeight(); y++) {
		switch (image.GetColorType()) {
		case Image::CT_Gray: {
			const Image::CGrayColor* row = dynamic_cast<Image::IGrayImageReader*>(reader.Ptr())->GetLine(y);
			result.insert(result.end(), row, row + info->GetWidth());
			break;
		}
		case Image::CT_RGB: {
			const Image::CRGBColor* row = dynamic_cast<Image::IRGBImageReader*>(reader.Ptr())->GetLine(y);
			for (int x = 0; x < info->GetWidth(); x++) {
				result.insert(result.end(), {row[x].Blue, row[x].Green, row[x].Red});
			}
			break;
		}
		case Image::CT_BW: {
			const Image::CRleStroke* row = dynamic_cast<Image::IRLEImageReader*>(reader.Ptr())->GetLine(y);
			for (const auto& run : ImageModelTest::Runs(row)) {
				result.insert(result.end(), {run.first, run.second});
			}
			result.push_back(-1);
			break;
		}
		}
		reader->ReleaseLine(y);
	}
	return result;
}

} // namespace DocumentStoreTest

// Fuzz target of image document folders: the input is a list of records (file index, 16-bit length,
// bytes) that fill the component files and one auxiliary file of a folder. A folder that opens is read
// whole; every damaged file is refused with a check or file error.

#include "FuzzDocument.h"
#include "FuzzSupport.h"

#include <ZObj/FileSystem.h>

#include <Image/ImageFiles.h>

namespace {

const wchar_t* const FileNames[] = {L"parameters.zrdat", L"converters.zrdat", L"properties.zrdat", L"metadata.zrdat",
	L"bwPage.zrdat", L"grayComponent.zrdat", L"cbComponent.zrdat", L"crComponent.zrdat", L"preview.zrdat",
	L"note.aux"};
const int FileCount = static_cast<int>(sizeof(FileNames) / sizeof(FileNames[0]));

// The folder of this process, emptied for every input.
const ZObj::CUnicodeString& folderPath()
{
	static const ZObj::CUnicodeString path = [] {
		ZObj::CUnicodeString name;
		Image::MakeTempFileName(name, ZObj::FileSystem::GetVirtualRootDir(), L"fuzz");
		return name;
	}();
	return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const ZObj::CUnicodeString& folder = folderPath();
	ZObj::FileSystem::DelTree(folder);
	ZObj::FileSystem::CreateDir(folder);
	LectraFuzz::CInputCursor cursor(data, size);
	while (cursor.RestSize() > 0) {
		const int index = static_cast<int>(cursor.Take(1) % FileCount);
		const int length = static_cast<int>(cursor.Take(2));
		const int available = static_cast<int>(cursor.RestSize());
		const int taken = length < available ? length : available;
		ZObj::CFile file(ZObj::FileSystem::Merge(folder, FileNames[index]), ZObj::CFile::CreateForWriting);
		file.Write(cursor.Rest(), taken);
		file.Close();
		for (int i = 0; i < taken; i++) {
			cursor.Take(1);
		}
	}
	LectraFuzz::RunRefusingCleanly(
		[&] {
			ZObj::CPtr<Image::CImageDocumentImpl> document(new Image::CImageDocumentImpl());
			if (document->Open(folder, false)) {
				LectraFuzz::ReadWholeDocument(*document);
			}
		},
		true);
	ZObj::FileSystem::DelTree(folder);
	return 0;
}

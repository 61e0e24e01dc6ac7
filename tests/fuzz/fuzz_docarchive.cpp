// Fuzz target of packed image documents: the input is the archive. Unpacking writes only into its own new
// folder (names that leave it, names used twice and sizes past the archive are refused), a document that
// opens reads and packs again, and the folder goes with the document.

#include "FuzzDocument.h"
#include "FuzzSupport.h"

#include <ZObj/FileSystem.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	ZObj::CUnicodeString folder;
	LectraFuzz::RunRefusingCleanly(
		[&] {
			ZObj::CMemoryFile file(data, static_cast<int>(size));
			file.SetFileName(L"fuzz.archive");
			ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
			ZObj::CPtr<Image::CImageDocumentImpl> document(new Image::CImageDocumentImpl());
			document->UnpackFromArchive(archive);
			folder = document->GetFolder();
			LectraFuzz::ReadWholeDocument(*document);
		},
		true);
	LectraFuzz::Require(folder.IsEmpty() || !ZObj::FileSystem::AccessDir(folder), "temporary folder left behind");
	return 0;
}

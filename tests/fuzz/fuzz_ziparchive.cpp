// Fuzz target of the zip archive reader: the directory is read and every member's bytes are read whole,
// or the archive is refused as a bad archive.

#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include <Zlib/ZipArchive.h>

#include <memory>
#include <vector>

namespace {

// Members read per input and bytes read per member at most: a forged size may stand for gigabytes.
const int MaxMembersRead = 16;
const int MaxMemberBytes = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const ZObj::CUnicodeString path = LectraFuzz::WriteInputFile(data, size, ".zip");
	LectraFuzz::RunRefusingCleanly([&] {
		Zlib::CZipArchive archive(path, ZObj::CFile::OpenForReading);
		ZObj::CArray<ZObj::CUnicodeString> names;
		archive.GetContents(names);
		LectraFuzz::Require(names.Size() == archive.GetMembersCount(), "the contents and the member count differ");
		std::vector<std::uint8_t> buffer(4096);
		for (int i = 0; i < names.Size() && i < MaxMembersRead; i++) {
			std::unique_ptr<ZObj::CBaseFile> member(archive.OpenFile(names[i]));
			LectraFuzz::Require(member != nullptr, "a listed member does not open");
			int total = 0;
			for (int got; total < MaxMemberBytes && (got = member->Read(buffer.data(), 4096)) > 0;) {
				total += got;
			}
		}
	});
	return 0;
}

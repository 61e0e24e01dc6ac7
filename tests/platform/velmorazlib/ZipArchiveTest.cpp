#include "ZipTestTools.h"

#include <Zlib/ZipArchive.h>

#include <memory>

using ZipTest::CheckErrorOf;
using ZipTest::CScratchFolder;
using ZipTest::Wide;

namespace {

// Writes archives with python's zipfile: "good.zip" with stored, deflated, folder, non-ASCII and
// escaping members (and the expected bytes of each member beside it), and damaged variants of a
// one-member archive.
const char ArchiveWriter[] = R"PY(
import os, random, struct, sys, zipfile
d = sys.argv[1]
random.seed(7)
def rnd(n): return bytes(random.getrandbits(8) for _ in range(n))
members = [
    ("Description", b"Redirects:\n  a: b\n" * 50, zipfile.ZIP_DEFLATED),
    ("model.bin", rnd(100000), zipfile.ZIP_DEFLATED),
    ("text/compressible.txt", b"abc" * 40000, zipfile.ZIP_DEFLATED),
    ("stored.bin", rnd(5000), zipfile.ZIP_STORED),
    ("empty.bin", b"", zipfile.ZIP_DEFLATED),
    ("folder/", b"", zipfile.ZIP_STORED),
    ("dossier/\u00e9t\u00e9.txt", b"summer", zipfile.ZIP_DEFLATED),
    ("../evil.txt", b"evil", zipfile.ZIP_STORED),
    ("/abs.txt", b"evil", zipfile.ZIP_STORED),
    ("sub/../../up.txt", b"evil", zipfile.ZIP_STORED),
    ("C:drive.txt", b"evil", zipfile.ZIP_STORED),
]
with zipfile.ZipFile(os.path.join(d, "good.zip"), "w") as z:
    for name, data, method in members:
        info = zipfile.ZipInfo(name)
        info.compress_type = method
        z.writestr(info, data)
for i, (name, data, method) in enumerate(members):
    open(os.path.join(d, "expected%d" % i), "wb").write(data)

with zipfile.ZipFile(os.path.join(d, "one.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("a.bin", rnd(3000) + b"x" * 3000)
good = open(os.path.join(d, "one.zip"), "rb").read()
end = len(good) - 22
cd = struct.unpack_from("<I", good, end + 16)[0]
data_start = 30 + len("a.bin")
data_size = struct.unpack_from("<I", good, cd + 20)[0]
def variant(name, patch):
    b = bytearray(good)
    patch(b)
    open(os.path.join(d, name), "wb").write(bytes(b))
def put32(b, at, v): struct.pack_into("<I", b, at, v)
def put16(b, at, v): struct.pack_into("<H", b, at, v)
variant("truncated.zip", lambda b: b.__delitem__(slice(len(b) // 2, len(b))))
variant("directory_beyond.zip", lambda b: put32(b, end + 16, len(good) + 100))
variant("too_many_entries.zip", lambda b: (put16(b, end + 8, 0xFFFF), put16(b, end + 10, 0xFFFF)))
variant("local_header_beyond.zip", lambda b: put32(b, cd + 42, 0x7FFFFFF0))
variant("compressed_size_beyond.zip", lambda b: put32(b, cd + 20, 0x7FFFFFFF))
variant("bad_crc.zip", lambda b: put32(b, cd + 16, struct.unpack_from("<I", b, cd + 16)[0] ^ 1))
variant("size_too_big.zip", lambda b: put32(b, cd + 24, 6001))
variant("size_too_small.zip", lambda b: put32(b, cd + 24, 5999))
variant("size_huge.zip", lambda b: put32(b, cd + 24, 0x7FFFFFFF))
def corrupt(b):
    for k in range(data_start + 10, data_start + 40):
        b[k] ^= 0x5A
variant("corrupt_data.zip", corrupt)
variant("encrypted.zip", lambda b: put16(b, cd + 8, struct.unpack_from("<H", b, cd + 8)[0] | 1))
variant("bzip2.zip", lambda b: put16(b, cd + 10, 12))
variant("bad_local_signature.zip", lambda b: put32(b, 0, 0x12345678))
variant("multi_part.zip", lambda b: put16(b, end + 4, 1))
variant("zip64_marker.zip", lambda b: put32(b, cd + 24, 0xFFFFFFFF))
open(os.path.join(d, "garbage.zip"), "wb").write(rnd(5000))
open(os.path.join(d, "tiny.zip"), "wb").write(b"PK")
)PY";

std::string readAll(ZObj::CBaseFile& file, int chunk)
{
	std::string result;
	std::vector<char> buffer(static_cast<size_t>(chunk));
	for (int read = file.Read(buffer.data(), chunk); read > 0; read = file.Read(buffer.data(), chunk)) {
		result.append(buffer.data(), static_cast<size_t>(read));
	}
	return result;
}

// Opens the archive and reads every member to its end.
void readEverything(const std::string& path)
{
	Zlib::CZipArchive archive(Wide(path), ZObj::CFile::OpenForReading);
	for (int i = 0; i < archive.GetMembersCount(); i++) {
		std::unique_ptr<ZObj::CBaseFile> member(archive.OpenFile(archive.GetMemberName(i)));
		ASSERT_NE(member, nullptr);
		readAll(*member, 1000);
	}
}

// The archives are written once for all tests of the suite.
class ZipArchiveTest : public testing::Test {
protected:
	static CScratchFolder* scratch;
	const CScratchFolder& folder = *scratch;

	static void SetUpTestSuite()
	{
		scratch = new CScratchFolder;
		ASSERT_TRUE(ZipTest::RunPython(ArchiveWriter, scratch->Path()));
	}
	static void TearDownTestSuite()
	{
		delete scratch;
		scratch = nullptr;
	}
};

CScratchFolder* ZipArchiveTest::scratch = nullptr;

TEST_F(ZipArchiveTest, ReadsEveryMemberThatPythonWrote)
{
	Zlib::CZipArchive archive(Wide(folder.File("good.zip")), ZObj::CFile::OpenForReading);
	ZObj::CArray<ZObj::CUnicodeString> names;
	archive.GetContents(names);
	// Members whose names lead out of the archive's tree are not listed.
	const std::vector<std::wstring> expectedNames = {
		L"Description", L"model.bin", L"text/compressible.txt",	   L"stored.bin",
		L"empty.bin",	L"folder/",	  L"dossier/\u00e9t\u00e9.txt"};
	ASSERT_EQ(names.Size(), static_cast<int>(expectedNames.size()));
	for (int i = 0; i < names.Size(); i++) {
		EXPECT_EQ(std::wstring(names[i].Ptr()), expectedNames[static_cast<size_t>(i)]);
	}
	for (int i = 0; i < names.Size(); i++) {
		if (i == 5) {
			continue; // the folder entry
		}
		std::unique_ptr<ZObj::CBaseFile> member(archive.OpenFile(names[i]));
		ASSERT_NE(member, nullptr) << i;
		const std::string expected = ZipTest::ReadBytes(folder.File("expected" + std::to_string(i)));
		EXPECT_EQ(member->GetLength(), static_cast<ZObj::int64>(expected.size()));
		// Odd chunk sizes cross the archive's read blocks at every possible place.
		EXPECT_EQ(readAll(*member, 777), expected) << i;
		EXPECT_EQ(member->Read(nullptr, 0), 0);
	}
}

TEST_F(ZipArchiveTest, EscapingNamesCannotBeOpened)
{
	Zlib::CZipArchive archive(Wide(folder.File("good.zip")), ZObj::CFile::OpenForReading);
	for (const wchar_t* name : {L"../evil.txt", L"/abs.txt", L"sub/../../up.txt", L"C:drive.txt", L"evil.txt"}) {
		EXPECT_EQ(archive.OpenFile(name), nullptr) << name;
	}
}

TEST_F(ZipArchiveTest, NamesMatchAsFileNames)
{
	Zlib::CZipArchive archive(Wide(folder.File("good.zip")), ZObj::CFile::OpenForReading);
	std::unique_ptr<ZObj::CBaseFile> member(archive.OpenFile(L"TEXT\\Compressible.TXT"));
	ASSERT_NE(member, nullptr);
	EXPECT_EQ(member->GetLength(), 120000);
	EXPECT_EQ(archive.OpenFile(L"text/missing.txt"), nullptr);
}

TEST_F(ZipArchiveTest, MembersSeekBothWays)
{
	Zlib::CZipArchive archive(Wide(folder.File("good.zip")), ZObj::CFile::OpenForReading);
	const std::string expected = ZipTest::ReadBytes(folder.File("expected1"));
	for (const wchar_t* name : {L"model.bin", L"stored.bin"}) {
		std::unique_ptr<ZObj::CBaseFile> member(archive.OpenFile(name));
		const std::string& bytes =
			std::wstring(name) == L"model.bin" ? expected : ZipTest::ReadBytes(folder.File("expected3"));
		for (ZObj::int64 at : {ZObj::int64(3000), ZObj::int64(10), ZObj::int64(4990), ZObj::int64(0)}) {
			EXPECT_EQ(member->Seek(at, ZObj::CBaseFile::SP_Begin), at);
			char chunk[10];
			ASSERT_EQ(member->Read(chunk, 10), 10);
			EXPECT_EQ(std::string(chunk, 10), bytes.substr(static_cast<size_t>(at), 10)) << at;
		}
		EXPECT_EQ(CheckErrorOf([&] { member->Seek(-1, ZObj::CBaseFile::SP_Begin); }), "kind 4");
	}
}

TEST_F(ZipArchiveTest, TwoMembersReadInTurns)
{
	Zlib::CZipArchive archive(Wide(folder.File("good.zip")), ZObj::CFile::OpenForReading);
	std::unique_ptr<ZObj::CBaseFile> first(archive.OpenFile(L"model.bin"));
	std::unique_ptr<ZObj::CBaseFile> second(archive.OpenFile(L"text/compressible.txt"));
	std::string a, b;
	char buffer[4096];
	for (int round = 0; round < 40; round++) {
		a.append(buffer, static_cast<size_t>(first->Read(buffer, sizeof(buffer))));
		b.append(buffer, static_cast<size_t>(second->Read(buffer, sizeof(buffer))));
	}
	EXPECT_EQ(a, ZipTest::ReadBytes(folder.File("expected1")).substr(0, a.size()));
	EXPECT_EQ(b, ZipTest::ReadBytes(folder.File("expected2")).substr(0, b.size()));
}

TEST_F(ZipArchiveTest, IsArchiveTellsZipFilesApart)
{
	EXPECT_TRUE(Zlib::CZipArchive::IsArchive(Wide(folder.File("good.zip"))));
	EXPECT_FALSE(Zlib::CZipArchive::IsArchive(Wide(folder.File("garbage.zip"))));
	EXPECT_FALSE(Zlib::CZipArchive::IsArchive(Wide(folder.File("tiny.zip"))));
	EXPECT_FALSE(Zlib::CZipArchive::IsArchive(Wide(folder.File("missing.zip"))));
	EXPECT_FALSE(Zlib::CZipArchive::IsArchive(Wide(folder.Path())));
}

TEST_F(ZipArchiveTest, DamagedArchivesAreRefused)
{
	const char* const damaged[] = {"truncated.zip",
								   "directory_beyond.zip",
								   "too_many_entries.zip",
								   "local_header_beyond.zip",
								   "compressed_size_beyond.zip",
								   "bad_crc.zip",
								   "size_too_big.zip",
								   "size_too_small.zip",
								   "size_huge.zip",
								   "corrupt_data.zip",
								   "encrypted.zip",
								   "bzip2.zip",
								   "bad_local_signature.zip",
								   "multi_part.zip",
								   "zip64_marker.zip",
								   "garbage.zip",
								   "tiny.zip"};
	for (const char* name : damaged) {
		EXPECT_EQ(CheckErrorOf([&] { readEverything(folder.File(name)); }), "ERR_BAD_ARCHIVE") << name;
	}
	// The undamaged original reads cleanly.
	EXPECT_EQ(CheckErrorOf([&] { readEverything(folder.File("one.zip")); }), "");
}

TEST_F(ZipArchiveTest, ArchivesOfTheZipToolOpen)
{
	if (std::system("command -v zip > /dev/null 2>&1") != 0) {
		GTEST_SKIP() << "the zip tool is not installed";
	}
	const std::string source = folder.File("tree");
	ASSERT_EQ(std::system(("mkdir -p '" + source + "/inner' && printf 'hello zip' > '" + source +
						   "/inner/note.txt' && head -c 70000 /dev/urandom > '" + source + "/blob.bin' && cd '" +
						   source + "' && zip -q -r ../tool.zip .")
							  .c_str()),
			  0);
	Zlib::CZipArchive archive(Wide(folder.File("tool.zip")), ZObj::CFile::OpenForReading);
	std::unique_ptr<ZObj::CBaseFile> note(archive.OpenFile(L"inner/note.txt"));
	ASSERT_NE(note, nullptr);
	EXPECT_EQ(readAll(*note, 100), "hello zip");
	std::unique_ptr<ZObj::CBaseFile> blob(archive.OpenFile(L"blob.bin"));
	ASSERT_NE(blob, nullptr);
	EXPECT_EQ(readAll(*blob, 4096), ZipTest::ReadBytes(source + "/blob.bin"));
}

} // namespace

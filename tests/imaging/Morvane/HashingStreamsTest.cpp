#include "Morvane/src/ResourceFile.h"
#include "Morvane/src/Sha1HashAlgorithm.h"

#include "MorvaneTestTools.h"

#include <ZObj/Archive.h>

using namespace MorvaneTest;

namespace {

std::string digestOf(const Morvane::CSha1HashAlgorithm& hash)
{
	const Morvane::TSha1Hash value = hash.GetHashValue();
	return std::string(reinterpret_cast<const char*>(value.Bytes), 20);
}

std::string sha1Of(const std::string& bytes)
{
	Morvane::CSha1HashAlgorithm hash;
	hash.AddData(bytes.data(), static_cast<int>(bytes.size()));
	return digestOf(hash);
}

TEST(HashingFileTest, WithoutAnInnerFileItIsASink)
{
	Morvane::CSha1HashAlgorithm hash;
	Morvane::CHashingFile file(&hash, nullptr);
	file.Write("0123456789", 10);
	char buffer[4];
	EXPECT_EQ(file.Read(buffer, 4), 0);
	EXPECT_EQ(digestOf(hash), sha1Of("0123456789"));
	EXPECT_EQ(Narrow(file.GetFileName()), "CHashingFile");
	EXPECT_EQ(ErrorOf([&] { file.GetPosition(); }), "internal");
	EXPECT_EQ(ErrorOf([&] { file.Write(nullptr, 3); }), "internal");
}

TEST(HashingFileTest, HashesWhatPassesThrough)
{
	std::string data(100, '\0');
	for (size_t i = 0; i < data.size(); i++) {
		data[i] = static_cast<char>(i * 7);
	}
	ZObj::CMemoryFile inner(data.data(), 100);
	Morvane::CSha1HashAlgorithm hash;
	Morvane::CHashingFile file(&hash, &inner);
	char buffer[30];
	int last = 0;
	for (int read = file.Read(buffer, 30); read > 0; read = file.Read(buffer, 30)) {
		last = read;
	}
	EXPECT_EQ(last, 10);
	EXPECT_EQ(digestOf(hash), sha1Of(data));
	EXPECT_EQ(file.GetLength(), 100);
}

TEST(HashingFileTest, BulkFeeding)
{
	CScratchFolder folder;
	std::string data(65536, 'q');
	data[100] = 'x';
	const std::string path = folder.Write("block", data);
	Morvane::CSha1HashAlgorithm whole;
	whole.AddFile(Wide(path));
	EXPECT_EQ(digestOf(whole), sha1Of(data));

	ZObj::CMemoryFile memory(data.data(), static_cast<int>(data.size()));
	memory.Seek(65000, ZObj::CBaseFile::SP_Begin);
	Morvane::CSha1HashAlgorithm rest;
	rest.AddFileData(&memory);
	EXPECT_EQ(digestOf(rest), sha1Of(data.substr(65000)));
	EXPECT_EQ(ErrorOf([] { Morvane::CSha1HashAlgorithm().AddFileData(nullptr); }), "internal");
	EXPECT_EQ(ErrorOf([&] { Morvane::CSha1HashAlgorithm().AddFile(Wide(folder.File("missing"))); }), "file 2");
}

// An object hashes as the bytes it serialises.
class CSerialisedThing : public ZObj::IObject {
public:
	void Serialize(ZObj::CArchive& archive) override
	{
		int value = 1234567;
		archive.Serialize(value);
		ZObj::CUnicodeString text(L"thing");
		archive.Serialize(text);
	}
};

TEST(HashingFileTest, ObjectsHashAsTheirSerialisedBytes)
{
	ZObj::CPtr<CSerialisedThing> thing(new CSerialisedThing);
	Morvane::CSha1HashAlgorithm hash;
	hash.AddObject(thing);

	ZObj::CMemoryFile memory;
	{
		ZObj::CArchive archive(&memory, ZObj::CArchive::D_Store);
		thing->Serialize(archive);
		archive.Close();
	}
	EXPECT_EQ(digestOf(hash), sha1Of(std::string(reinterpret_cast<const char*>(memory.GetData()),
												 static_cast<size_t>(memory.GetSize()))));
	ZObj::CPtr<ZObj::IObject> plain(new ZObj::IObject);
	EXPECT_EQ(ErrorOf([&] { Morvane::CSha1HashAlgorithm().AddObject(plain); }), "internal");
}

TEST(ResourceFileTest, ReadsSeeksAndStopsAtTheEnd)
{
	static const char bytes[] = "0123456789";
	int module = 0;
	Morvane::RegisterModuleResource(&module, L"TEN", L"BIN", bytes, 10);
	Morvane::CResourceFile file(L"TEN", L"BIN", nullptr);
	char buffer[20];
	EXPECT_EQ(file.Read(buffer, 20), 10);
	EXPECT_EQ(std::string(buffer, 10), "0123456789");
	EXPECT_EQ(ErrorOf([&] { file.Read(buffer, 1); }), "file 14");
	EXPECT_EQ(file.GetPosition(), 10);
	EXPECT_EQ(file.Seek(0, ZObj::CBaseFile::SP_End), 10);
	EXPECT_TRUE(file.IsEndOfFile());
	EXPECT_EQ(ErrorOf([&] { file.Seek(-11, ZObj::CBaseFile::SP_End); }), "file 9");
	EXPECT_EQ(file.GetPosition(), 10);
	EXPECT_EQ(file.Seek(-4, ZObj::CBaseFile::SP_Current), 6);
	EXPECT_EQ(file.Read(buffer, 2), 2);
	EXPECT_EQ(std::string(buffer, 2), "67");
	EXPECT_EQ(file.Read(buffer, 0), 0);
	file.SetLength(10);
	EXPECT_EQ(ErrorOf([&] { file.SetLength(9); }), "internal");
	EXPECT_EQ(ErrorOf([&] { file.Write("x", 1); }), "internal");
	EXPECT_EQ(ErrorOf([&] { file.Open(L"TEN", L"BIN", nullptr); }), "internal");
	file.Close();
	EXPECT_FALSE(file.IsOpen());
	EXPECT_EQ(file.GetLength(), -1);
	file.Open(L"TEN", L"BIN", &module);
	EXPECT_EQ(file.GetLength(), 10);
	file.Close();
	EXPECT_EQ(ErrorOf([&] { file.Open(L"NONE", L"BIN", nullptr); }), "lasterror 1814");
	Morvane::UnregisterModuleResources(&module);
	EXPECT_EQ(ErrorOf([&] { file.Open(L"TEN", L"BIN", nullptr); }), "lasterror 1814");
}

} // namespace

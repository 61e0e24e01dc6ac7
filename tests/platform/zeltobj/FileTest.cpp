#include "FilesTestSupport.h"

#include <ZObj/File.h>
#include <ZObj/FileMapping.h>

#include <cstring>
#include <iconv.h>

using namespace ZObj;
using namespace ZObjTest;

namespace {

std::string readAll(CBaseFile& file)
{
	std::string result;
	char chunk[7];
	int delivered;
	while ((delivered = file.Read(chunk, sizeof(chunk))) > 0) {
		result.append(chunk, static_cast<std::size_t>(delivered));
	}
	return result;
}

// The bytes of UTF-8 text in another encoding, converted by the C library's iconv.
std::string encode(const std::string& utf8, const char* encoding)
{
	iconv_t converter = iconv_open(encoding, "UTF-8");
	EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
	std::string input = utf8;
	std::string output(input.size() * 4 + 8, '\0');
	char* in = input.data();
	char* out = output.data();
	std::size_t inLeft = input.size();
	std::size_t outLeft = output.size();
	EXPECT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
	iconv_close(converter);
	output.resize(output.size() - outLeft);
	return output;
}

} // namespace

TEST(FileTest, ErrorsOfTheSystemCarryTheirFileKinds)
{
	CTempFolder folder;
	folder.WriteFile("ten.bin", "0123456789");
	const CUnicodeString missing = folder.WideChild("missing.bin");
	const CUnicodeString ten = folder.WideChild("ten.bin");

	EXPECT_TRUE(RaisesFileError([&] { CFile file(missing, CFile::OpenForReading); }, FEK_FileNotFound));
	EXPECT_TRUE(RaisesFileError([&] { CFile file(folder.WideChild("no/such/dir/x"), CFile::CreateForWriting); },
								FEK_FileNotFound));
	EXPECT_TRUE(RaisesFileError([&] { CFile file(Wide(folder.Path()), CFile::OpenForReading); }, FEK_AccessDenied));

	CFile file(ten, CFile::OpenForReading);
	EXPECT_TRUE(RaisesFileError([&] { file.Seek(-1, CBaseFile::SP_Begin); }, FEK_BadSeek));
	EXPECT_TRUE(RaisesFileError([&] { file.Seek(-11, CBaseFile::SP_End); }, FEK_BadSeek));
	EXPECT_EQ(file.GetPosition(), 0);
	EXPECT_TRUE(RaisesFileError([&] { file.Write("x", 1); }, FEK_AccessDenied));

	// Reading past the end delivers what is there; a read that must be complete is the end-of-file error.
	char buffer[16];
	EXPECT_EQ(file.Seek(-3, CBaseFile::SP_End), 7);
	EXPECT_EQ(file.Read(buffer, 16), 3);
	EXPECT_EQ(file.Read(buffer, 16), 0);
	EXPECT_TRUE(file.IsEndOfFile());
	file.SeekToBegin();
	EXPECT_TRUE(RaisesFileError([&] { file.ReadExactly(buffer, 11); }, FEK_EndOfFile));

	file.Close();
	EXPECT_FALSE(file.IsOpen());
	EXPECT_TRUE(RaisesInternalError([&] { file.GetLength(); }));
}

TEST(FileTest, OpenFlagsCreateReplaceAndKeep)
{
	CTempFolder folder;
	const CUnicodeString name = folder.WideChild("data.bin");
	{
		CFile file(name, CFile::CreateForWriting);
		file.Write("hello world", 11);
		EXPECT_EQ(file.GetLength(), 11);
		EXPECT_EQ(Std(file.UnicodeName()), Std(name));
		file.Flush();
		file.Close();
	}
	EXPECT_EQ(folder.ReadFile("data.bin"), "hello world");
	{
		CFile file(name, CFile::OF_ReadWrite | CFile::OF_OpenAlways);
		EXPECT_EQ(file.GetLength(), 11);
		file.Seek(6, CBaseFile::SP_Begin);
		file.Write("there", 5);
		file.SetLength(8);
	}
	EXPECT_EQ(folder.ReadFile("data.bin"), "hello th");
	{
		CFile file(name, CFile::CreateForReadWrite);
		EXPECT_EQ(file.GetLength(), 0);
		file.Write("abc", 3);
		file.SeekToBegin();
		EXPECT_EQ(readAll(file), "abc");
	}
}

TEST(FileTest, MemoryFileGrowsAndKeepsItsBytes)
{
	CMemoryFile file(16);
	std::string expected;
	for (int i = 0; i < 1000; i++) {
		const std::string piece = std::to_string(i) + ",";
		file.Write(piece.data(), static_cast<int>(piece.size()));
		expected += piece;
	}
	EXPECT_EQ(file.GetLength(), static_cast<int64>(expected.size()));
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), expected.size()), expected);

	// Writing after a seek past the end fills the gap with zeros.
	file.Seek(4, CBaseFile::SP_End);
	file.Write("Z", 1);
	expected += std::string(4, '\0') + "Z";
	file.SeekToBegin();
	EXPECT_EQ(readAll(file), expected);

	file.SetLength(3);
	EXPECT_EQ(file.GetPosition(), 3);
	file.SeekToBegin();
	EXPECT_EQ(readAll(file), "0,1");
	EXPECT_TRUE(RaisesFileError([&] { file.Seek(-4, CBaseFile::SP_Current); }, FEK_BadSeek));
}

TEST(FileTest, MemoryFileReadsACallersBlockInPlace)
{
	const char block[] = "caller's bytes";
	CMemoryFile file(block, 14);
	EXPECT_EQ(reinterpret_cast<const char*>(file.GetData()), block);
	EXPECT_TRUE(file.IsReadOnly());
	EXPECT_EQ(readAll(file), "caller's bytes");
	EXPECT_TRUE(RaisesFileError([&] { file.Write("x", 1); }, FEK_AccessDenied));
	EXPECT_TRUE(RaisesFileError([&] { file.SetLength(2); }, FEK_AccessDenied));
	EXPECT_EQ(std::string(block), "caller's bytes");

	// Back to an owned file: writes go to a block of its own.
	file.Reset();
	file.Write("own", 3);
	EXPECT_NE(reinterpret_cast<const char*>(file.GetData()), block);
	EXPECT_EQ(file.GetLength(), 3);
}

TEST(FileTest, ReadTextDecodesByTheByteOrderMark)
{
	const std::string text = "Grüße, 世界 \xF0\x9D\x84\x9E line\nnext";
	const struct {
		const char* what;
		std::string bytes;
	} cases[] = {
		{"UTF-8 without a mark", text},
		{"UTF-8 with a mark", "\xEF\xBB\xBF" + text},
		{"UTF-16 little-endian", "\xFF\xFE" + encode(text, "UTF-16LE")},
		{"UTF-16 big-endian", "\xFE\xFF" + encode(text, "UTF-16BE")},
	};
	CTempFolder folder;
	for (const auto& c : cases) {
		folder.WriteFile("text.txt", c.bytes);
		EXPECT_EQ(Utf8(ReadText(folder.WideChild("text.txt"))), text) << c.what;
	}
	// A zero character cannot end the text early.
	folder.WriteFile("zero.txt", std::string("a\0b", 3));
	EXPECT_EQ(Utf8(ReadText(folder.WideChild("zero.txt"))), "a b");
	EXPECT_TRUE(RaisesFileError([&] { ReadText(folder.WideChild("none.txt")); }, FEK_FileNotFound));
}

TEST(FileTest, MappingViewsReadAndWriteTheFile)
{
	CTempFolder folder;
	std::string content(3 * 4096 + 100, '\0');
	for (std::size_t i = 0; i < content.size(); i++) {
		content[i] = static_cast<char>(i * 7 + 3);
	}
	folder.WriteFile("mapped.bin", content);
	{
		CFileMapping mapping(folder.WideChild("mapped.bin"), CMapping::MM_ReadOnly);
		EXPECT_EQ(mapping.GetLength(), static_cast<int64>(content.size()));
		// Offsets that are not on a page boundary.
		const int64 offsets[] = {0, 1, 4095, 4097, 3 * 4096 + 99};
		for (const int64 offset : offsets) {
			const uint8* view = mapping.GetReadView(offset, 1);
			EXPECT_EQ(static_cast<char>(*view), content[static_cast<std::size_t>(offset)]) << offset;
			mapping.CloseView(view);
		}
		const uint8* whole = mapping.GetReadView(5000, 7000);
		EXPECT_EQ(std::memcmp(whole, content.data() + 5000, 7000), 0);
		mapping.CloseView(whole);
		EXPECT_TRUE(RaisesFileError([&] { mapping.GetReadView(content.size() - 10, 11); }, FEK_EndOfFile));
		EXPECT_TRUE(RaisesFileError([&] { mapping.GetReadView(-1, 1); }, FEK_EndOfFile));
		EXPECT_TRUE(RaisesInternalError([&] { mapping.GetWriteView(0, 1); }));
		EXPECT_TRUE(RaisesInternalError([&] { mapping.CloseView(content.data()); }));
		// A view left open is unmapped by the mapping itself.
		mapping.GetReadView(10, 10);
	}
	EXPECT_TRUE(RaisesFileError(
		[&] { CFileMapping mapping(folder.WideChild("mapped.bin"), CMapping::MM_ReadOnly, content.size() + 1); },
		FEK_EndOfFile));
	EXPECT_TRUE(RaisesFileError([&] { CFileMapping mapping(folder.WideChild("missing.bin"), CMapping::MM_ReadOnly); },
								FEK_FileNotFound));

	// Read-write creates the file at the size asked for; what a view writes lands in the file.
	{
		CFileMapping mapping(folder.WideChild("new.bin"), CMapping::MM_ReadWrite, 10000);
		uint8* view = mapping.GetWriteView(4999, 3);
		std::memcpy(view, "abc", 3);
		mapping.Flush();
		mapping.CloseView(view);
		EXPECT_EQ(Std(mapping.GetFile().UnicodeName()), Std(folder.WideChild("new.bin")));
	}
	const std::string written = folder.ReadFile("new.bin");
	ASSERT_EQ(written.size(), 10000u);
	EXPECT_EQ(written.substr(4998, 5), std::string("\0abc\0", 5));
}

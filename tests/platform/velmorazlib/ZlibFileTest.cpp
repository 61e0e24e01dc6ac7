#include "ZipTestTools.h"

#include <ZObj/File.h>
#include <Zlib/ZlibFile.h>

#include <random>

using ZipTest::CheckErrorOf;
using ZipTest::CScratchFolder;
using ZipTest::Wide;

namespace {

std::string randomBytes(size_t size, unsigned seed)
{
	std::mt19937 generator(seed);
	std::string bytes(size, '\0');
	for (char& byte : bytes) {
		// Few distinct values, so that deflate has something to do.
		byte = static_cast<char>('a' + generator() % 7);
	}
	return bytes;
}

std::string deflateThrough(const std::string& data, int chunk)
{
	ZObj::CMemoryFile memory;
	{
		Zlib::CZlibFile stream(1000);
		stream.Open(memory, Zlib::CZlibFile::D_Write);
		for (size_t at = 0; at < data.size(); at += static_cast<size_t>(chunk)) {
			const size_t part = std::min(data.size() - at, static_cast<size_t>(chunk));
			stream.Write(data.data() + at, static_cast<int>(part));
		}
		stream.Close();
	}
	return std::string(reinterpret_cast<const char*>(memory.GetData()), static_cast<size_t>(memory.GetSize()));
}

std::string inflateThrough(const std::string& compressed, int chunk)
{
	ZObj::CMemoryFile memory(compressed.data(), static_cast<int>(compressed.size()));
	Zlib::CZlibFile stream(333);
	stream.Open(memory, Zlib::CZlibFile::D_Read);
	std::string result;
	std::vector<char> buffer(static_cast<size_t>(chunk));
	for (int read = stream.Read(buffer.data(), chunk); read > 0; read = stream.Read(buffer.data(), chunk)) {
		result.append(buffer.data(), static_cast<size_t>(read));
	}
	return result;
}

TEST(ZlibFileTest, RoundTripsInAnyChunks)
{
	for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(200000)}) {
		const std::string data = randomBytes(size, static_cast<unsigned>(size));
		for (int chunk : {1, 997, 65536}) {
			if (chunk == 1 && size > 5000) {
				continue;
			}
			EXPECT_EQ(inflateThrough(deflateThrough(data, chunk), chunk == 1 ? 7 : chunk), data) << size;
		}
	}
}

// Python's zlib judges the stream: it inflates what we deflated, and we inflate what it deflated.
TEST(ZlibFileTest, AgreesWithPythonZlib)
{
	CScratchFolder folder;
	const std::string data = randomBytes(150000, 3);
	ZipTest::WriteBytes(folder.File("plain"), data);
	ZipTest::WriteBytes(folder.File("ours.z"), deflateThrough(data, 4096));
	ASSERT_TRUE(ZipTest::RunPython(R"PY(
import os, sys, zlib
d = sys.argv[1]
plain = open(os.path.join(d, "plain"), "rb").read()
assert zlib.decompress(open(os.path.join(d, "ours.z"), "rb").read()) == plain
open(os.path.join(d, "theirs.z"), "wb").write(zlib.compress(plain, 9))
)PY",
								   folder.Path()));
	EXPECT_EQ(inflateThrough(ZipTest::ReadBytes(folder.File("theirs.z")), 5000), data);
}

TEST(ZlibFileTest, LengthAndSeekOfAReadingStream)
{
	const std::string data = randomBytes(50000, 11);
	const std::string compressed = deflateThrough(data, 50000);
	ZObj::CMemoryFile memory(compressed.data(), static_cast<int>(compressed.size()));
	Zlib::CZlibFile stream;
	stream.Open(memory, Zlib::CZlibFile::D_Read);
	char buffer[16];
	ASSERT_EQ(stream.Read(buffer, 16), 16);
	// Measuring the length leaves the reading position where it was.
	EXPECT_EQ(stream.GetLength(), 50000);
	ASSERT_EQ(stream.Read(buffer, 16), 16);
	EXPECT_EQ(std::string(buffer, 16), data.substr(16, 16));
	EXPECT_EQ(stream.Seek(40000, ZObj::CBaseFile::SP_Begin), 40000);
	ASSERT_EQ(stream.Read(buffer, 16), 16);
	EXPECT_EQ(std::string(buffer, 16), data.substr(40000, 16));
	EXPECT_EQ(stream.Seek(-30000, ZObj::CBaseFile::SP_End), 20000);
	ASSERT_EQ(stream.Read(buffer, 16), 16);
	EXPECT_EQ(std::string(buffer, 16), data.substr(20000, 16));
	EXPECT_EQ(stream.Seek(0, ZObj::CBaseFile::SP_End), 50000);
	EXPECT_TRUE(stream.IsEndOfFile());
	EXPECT_EQ(stream.Read(buffer, 16), 0);
}

TEST(ZlibFileTest, DamagedStreamsAreRefused)
{
	const std::string compressed = deflateThrough(randomBytes(30000, 5), 30000);
	std::string flipped = compressed;
	for (size_t i = 20; i < 60; i++) {
		flipped[i] = static_cast<char>(flipped[i] ^ 0x33);
	}
	std::string badChecksum = compressed;
	badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 1);
	const std::string cases[] = {compressed.substr(0, compressed.size() / 2), flipped, badChecksum,
								 std::string("not a zlib stream at all"), std::string()};
	for (const std::string& bad : cases) {
		EXPECT_EQ(CheckErrorOf([&] { inflateThrough(bad, 4096); }), "ERR_BAD_ARCHIVE") << bad.size();
		EXPECT_EQ(CheckErrorOf([&] {
					  ZObj::CMemoryFile memory(bad.data(), static_cast<int>(bad.size()));
					  Zlib::CZlibFile stream;
					  stream.Open(memory, Zlib::CZlibFile::D_Read);
					  stream.GetLength();
				  }),
				  "ERR_BAD_ARCHIVE");
	}
}

} // namespace

// Fuzz target of zlib streams read through a file (zlib or gzip framing): forged streams inflate or are
// refused as a bad archive; the input written through the stream reads back unchanged.

#include "FuzzSupport.h"

#include <Zlib/ZlibFile.h>

#include <ZObj/File.h>

#include <vector>

namespace {

const int MaxInflatedBytes = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	LectraFuzz::CInputCursor cursor(data, size);
	const int bufferSize = cursor.TakeIn(1, 1024);
	const int readSize = cursor.TakeIn(1, 8192);
	const std::uint8_t* rest = cursor.Rest();
	const int restSize = static_cast<int>(cursor.RestSize());
	std::vector<std::uint8_t> buffer(static_cast<std::size_t>(readSize));

	LectraFuzz::RunRefusingCleanly([&] {
		ZObj::CMemoryFile coded(rest, restSize);
		Zlib::CZlibFile stream(bufferSize);
		stream.Open(coded, Zlib::CZlibFile::D_Read);
		int total = 0;
		for (int got; total < MaxInflatedBytes && (got = stream.Read(buffer.data(), readSize)) > 0;) {
			LectraFuzz::Require(got <= readSize, "a read gives more than asked");
			total += got;
		}
		stream.Close();
	});

	ZObj::CMemoryFile coded;
	{
		Zlib::CZlibFile stream(bufferSize);
		stream.Open(coded, Zlib::CZlibFile::D_Write);
		for (int at = 0; at < restSize; at += readSize) {
			stream.Write(rest + at, restSize - at < readSize ? restSize - at : readSize);
		}
		stream.Close();
	}
	coded.SeekToBegin();
	Zlib::CZlibFile stream(bufferSize);
	stream.Open(coded, Zlib::CZlibFile::D_Read);
	std::vector<std::uint8_t> back;
	for (int got; (got = stream.Read(buffer.data(), readSize)) > 0;) {
		back.insert(back.end(), buffer.data(), buffer.data() + got);
	}
	LectraFuzz::Require(back == std::vector<std::uint8_t>(rest, rest + restSize), "written bytes read back otherwise");
	return 0;
}

#pragma once
// Shared helpers of the image model tests: error expectations, archive round trips, a property set for
// the factory name the image information copies property sets through, and small image fillers.

#include <Image/Image.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Archive.h>
#include <ZObj/Exceptions.h>
#include <ZObj/File.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ImageModelTest {

// The kind of the exception the call raised (and, for check errors, its message name); "none" when it
// returned.
inline std::string Raised(const std::function<void()>& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		std::string result;
		switch (exception->Kind()) {
		case ZObj::EK_Internal:
			result = "internal";
			break;
		case ZObj::EK_Check:
			result = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
			break;
		case ZObj::EK_Memory:
			result = "memory";
			break;
		case ZObj::EK_File:
			result = "file";
			break;
		default:
			result = "other";
			break;
		}
		exception->Delete();
		return result;
	}
	return "none";
}

#define EXPECT_INTERNAL_ERROR(statement) EXPECT_EQ("internal", ::ImageModelTest::Raised([&] { statement; }))
#define EXPECT_CHECK_ERROR(name, statement) EXPECT_EQ(name, ::ImageModelTest::Raised([&] { statement; }))

// Writes with `store`, then reads the bytes back with `load`.
inline std::vector<ZObj::uint8> Store(const std::function<void(ZObj::CArchive&)>& store)
{
	ZObj::CMemoryFile file;
	{
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
		store(archive);
		archive.Close();
	}
	return std::vector<ZObj::uint8>(file.GetData(), file.GetData() + file.GetSize());
}

inline void Load(const std::vector<ZObj::uint8>& bytes, const std::function<void(ZObj::CArchive&)>& load)
{
	ZObj::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
	file.SetFileName(L"test.archive");
	ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
	load(archive);
}

// Little-endian builder of forged archives.
struct CBytes {
	std::vector<ZObj::uint8> Data;
	CBytes& Int(ZObj::int32 value)
	{
		for (int i = 0; i < 4; i++) {
			Data.push_back(static_cast<ZObj::uint8>((static_cast<ZObj::uint32>(value) >> (8 * i)) & 0xFF));
		}
		return *this;
	}
	// Small values below 128 take one byte.
	CBytes& Small(int value)
	{
		EXPECT_TRUE(value >= 0 && value < 128);
		Data.push_back(static_cast<ZObj::uint8>(value));
		return *this;
	}
	CBytes& Byte(int value)
	{
		Data.push_back(static_cast<ZObj::uint8>(value));
		return *this;
	}
};

// Run-length line from (start, end) pairs, terminator appended.
inline std::vector<Image::CRleStroke> Line(std::initializer_list<std::pair<int, int>> runs)
{
	std::vector<Image::CRleStroke> line;
	for (const auto& run : runs) {
		line.push_back(Image::MakeRleStroke(run.first, run.second));
	}
	line.push_back(Image::RleTerminator());
	return line;
}

inline std::vector<std::pair<int, int>> Runs(const Image::CRleStroke* line)
{
	std::vector<std::pair<int, int>> runs;
	for (; !Image::IsRleTerminator(*line); line++) {
		runs.emplace_back(line->Start, line->End);
	}
	return runs;
}

} // namespace ImageModelTest

#pragma once
// Helpers of the image input and output tests: in-memory stream ends and expectations on the foundation's
// exceptions.

#include "Image/Libraries/ImageIO/PixelStreams.h"

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ImageIOTest {

enum TOutcome { O_None, O_Internal, O_Check, O_Other };

struct CCaught {
	TOutcome Outcome = O_None;
	std::string Message;
	std::wstring Text;
};

inline CCaught Run(const std::function<void()>& action)
{
	CCaught caught;
	try {
		action();
	} catch (ZObj::CException* exception) {
		caught.Text = exception->Text().Ptr();
		if (exception->Kind() == ZObj::EK_Internal) {
			caught.Outcome = O_Internal;
		} else if (exception->Kind() == ZObj::EK_Check) {
			caught.Outcome = O_Check;
			caught.Message = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
		} else {
			caught.Outcome = O_Other;
		}
		exception->Delete();
	}
	return caught;
}

#define EXPECT_INTERNAL(statement) EXPECT_EQ(ImageIOTest::O_Internal, ImageIOTest::Run([&] { statement; }).Outcome)
#define EXPECT_CHECK(name, statement) EXPECT_EQ(std::string(name), ImageIOTest::Run([&] { statement; }).Message)
#define EXPECT_NO_ERROR(statement) EXPECT_EQ(ImageIOTest::O_None, ImageIOTest::Run([&] { statement; }).Outcome)

typedef std::vector<unsigned char> CBytes;

// A read stream over bytes, counting what it was asked for.
class CMemoryReadStream : public Image::CReadImageStream {
public:
	explicit CMemoryReadStream(const CBytes& _bytes, const wchar_t* _name = L"memory.bin") : bytes(_bytes), name(_name)
	{}
	void Reset() override
	{
		position = 0;
		Resets++;
	}
	int Read(void* buffer, int count) override
	{
		Image::CheckBufferAndCount(buffer, count);
		Reads++;
		const int size = std::min<int>(count, static_cast<int>(bytes.size() - position));
		if (size > 0) {
			std::memcpy(buffer, bytes.data() + position, size);
		}
		position += size;
		return size;
	}
	int Skip(int count) override
	{
		ZOBJ_ASSERT(count >= 0);
		Skips++;
		const int size = std::min<int>(count, static_cast<int>(bytes.size() - position));
		position += size;
		return size;
	}
	ZObj::CUnicodeString GetFileName() const override { return name.c_str(); }

	CBytes bytes;
	size_t position = 0;
	std::wstring name;
	int Resets = 0;
	int Reads = 0;
	int Skips = 0;
};

class CMemoryWriteStream : public Image::CWriteImageStream {
public:
	void Write(const void* data, int count) override
	{
		ZOBJ_ASSERT(count >= 0);
		const unsigned char* from = static_cast<const unsigned char*>(data);
		Bytes.insert(Bytes.end(), from, from + count);
		WriteSizes.push_back(count);
	}
	void Begin() override { Begins++; }
	void End() override { Ends++; }

	CBytes Bytes;
	std::vector<int> WriteSizes;
	int Begins = 0;
	int Ends = 0;
};

// Kept out of line: inlined into a caller holding another stream class, GCC 12 guesses the stream is a
// CMemoryReadStream, inlines its Read on that guessed path and then warns (-Warray-bounds) that the
// smaller object it really has does not hold CMemoryReadStream's counters.
[[gnu::noinline]] inline CBytes ReadAll(Image::CReadImageStream& stream, int count)
{
	CBytes result(count > 0 ? count : 1);
	const int read = stream.Read(result.data(), count);
	result.resize(read);
	return result;
}

} // namespace ImageIOTest

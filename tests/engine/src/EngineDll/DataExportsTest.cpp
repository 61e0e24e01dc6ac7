#include "../../EngineTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

// Archives made with Python's zlib and struct modules.
// Method 0, H 20, P 0, U 0, with a 4-byte trailer.
const unsigned char EmptyStored[24] = {
	0x4D, 0x44, 0x41, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0xFD, 0xD6, 0xFB, 0x79, 0x11, 0x22, 0x33, 0x44,
};
// Method 1: "Lectra packed data. " ten times.
const unsigned char PackedText[55] = {
	0x4D, 0x44, 0x41, 0x00, 0x01, 0x00, 0x14, 0x00, 0x1F, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00, 0xFC, 0x7F, 0x3C,
	0xF4, 0x78, 0xDA, 0xF3, 0x49, 0x4D, 0x2E, 0x29, 0x4A, 0x54, 0x28, 0x48, 0x4C, 0xCE, 0x4E, 0x4D, 0x51, 0x48, 0x49,
	0x2C, 0x49, 0xD4, 0x53, 0xF0, 0x19, 0x82, 0x62, 0x00, 0x52, 0x01, 0x45, 0x2F, 0x00, 0x00, 0x00, 0x00,
};

class DataExportsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ResetAllocator();
		LogTexts().clear();
	}
	void TearDown() override
	{
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "every block taken from the caller goes back";
		EXPECT_EQ(0, Allocator().BadFrees);
	}
};

TEST_F(DataExportsTest, UnpacksIntoCallerMemory)
{
	CTestSession session;
	void* output = nullptr;
	ASSERT_EQ(PAVO_RESULT_OK, PavoUnpackDataFromMemory(session, PackedText, sizeof(PackedText), &output));
	EXPECT_EQ(200, Allocator().Sizes.back()) << "exactly the unpacked size, from the caller's callback";
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(0, std::memcmp(static_cast<char*>(output) + 20 * i, "Lectra packed data. ", 20));
	}
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, output));

	output = &output;
	EXPECT_EQ(PAVO_RESULT_OK, PavoUnpackDataFromMemory(session, EmptyStored, sizeof(EmptyStored), &output));
	EXPECT_EQ(nullptr, output) << "an archive of no data gives no block";
}

TEST_F(DataExportsTest, UnpackChecksInOrder)
{
	CTestSession session;
	void* output = nullptr;
	const unsigned char threeBytes[] = {0x4D, 0x44, 0x41};
	const struct {
		const void* data;
		int size;
		void** out;
		const wchar_t* text;
	} cases[] = {
		{nullptr, -5, nullptr, L"`dataPtr` argument is null."},
		{PackedText, 0, nullptr, L"`dataSize` argument is zero."},
		{PackedText, -5, &output, L"`dataSize` argument is zero."},
		{PackedText, 55, nullptr, L"`outputPtr` argument is null."},
		{threeBytes, 3, &output, L"`dataPtr` doesn't contain packed mobile data."},
		{"plain text", 10, &output, L"`dataPtr` doesn't contain packed mobile data."},
	};
	for (const auto& c : cases) {
		output = &output;
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoUnpackDataFromMemory(session, c.data, c.size, c.out));
		EXPECT_EQ(c.text, session.LastError());
		if (c.out != nullptr && c.size > 0) {
			EXPECT_EQ(nullptr, output) << "cleared once the arguments are checked";
		}
	}
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, PavoUnpackDataFromMemory(nullptr, PackedText, 55, &output));
}

TEST_F(DataExportsTest, DamagedArchiveAndLackOfMemory)
{
	CTestSession session;
	unsigned char damaged[sizeof(PackedText)];
	std::memcpy(damaged, PackedText, sizeof(damaged));
	damaged[sizeof(damaged) - 8] ^= 0x55;
	void* output = &output;
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, PavoUnpackDataFromMemory(session, damaged, sizeof(damaged), &output));
	EXPECT_EQ(nullptr, output);
	EXPECT_FALSE(session.LastError().empty());

	Allocator().FailAt = static_cast<int>(Allocator().Sizes.size()) + 1;
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, PavoUnpackDataFromMemory(session, PackedText, 55, &output));
	EXPECT_EQ(nullptr, output);

	Allocator().FailAt = 0;
	Allocator().Misalign = 8 == ZObj::BlockAlignment ? 4 : 8;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoUnpackDataFromMemory(session, PackedText, 55, &output));
	EXPECT_EQ(nullptr, output);
	Allocator().Misalign = 0;
}

TEST_F(DataExportsTest, RecognizerThreadsCount)
{
	CTestSession session(TestLog);
	int count = 0;
	EXPECT_EQ(PAVO_RESULT_OK, PavoGetRecognizerThreadsCount(session, &count));
	EXPECT_EQ(4, count);

	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoSetRecognizerThreadsCount(session, 0));
	EXPECT_EQ(L"`threadsCount` argument is not positive.", session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoSetRecognizerThreadsCount(session, -7));
	EXPECT_EQ(PAVO_RESULT_OK, PavoGetRecognizerThreadsCount(session, &count));
	EXPECT_EQ(4, count) << "a refused count changes nothing";

	LogTexts().clear();
	EXPECT_EQ(PAVO_RESULT_OK, PavoSetRecognizerThreadsCount(session, 2));
	EXPECT_EQ(std::vector<std::wstring>{L"Set recognizer threads count to 2"}, LogTexts());
	EXPECT_EQ(PAVO_RESULT_OK, PavoGetRecognizerThreadsCount(session, &count));
	EXPECT_EQ(2, count);

	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoGetRecognizerThreadsCount(session, nullptr));
	EXPECT_EQ(L"`threadsCount` argument is null.", session.LastError());
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, PavoSetRecognizerThreadsCount(nullptr, 3));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, PavoGetRecognizerThreadsCount(nullptr, &count));
}

TEST_F(DataExportsTest, SessionsAreIndependentAcrossThreads)
{
	CTestSession first;
	CTestSession second;
	PavoSetRecognizerThreadsCount(first, 7);
	PavoSetRecognizerThreadsCount(second, 9);
	int count = 0;
	PavoGetRecognizerThreadsCount(first, &count);
	EXPECT_EQ(7, count);
	PavoGetRecognizerThreadsCount(second, &count);
	EXPECT_EQ(9, count);
}

} // namespace

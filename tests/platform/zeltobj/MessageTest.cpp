#include <ZObj/Message.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace ZObj;

TEST(MessageTest, SameNameSameIdentifierOtherNameOther)
{
	std::string built = "TEST_MESSAGE_";
	built += "ALPHA";
	CMessage first("TEST_MESSAGE_ALPHA");
	CMessage again(built.c_str()); // same text from another buffer
	CMessage other("TEST_MESSAGE_BETA");
	EXPECT_EQ(first, again);
	EXPECT_NE(first, other);
	EXPECT_GT(first.Id(), 0);
	EXPECT_STREQ(first.Name(), "TEST_MESSAGE_ALPHA");
	EXPECT_STREQ(other.Name(), "TEST_MESSAGE_BETA");

	CMessage none;
	EXPECT_TRUE(none.IsNull());
	EXPECT_STREQ(none.Name(), "");
	EXPECT_NE(none, first);
}

TEST(MessageTest, FoundationIdentifiers)
{
	EXPECT_EQ(MsgBadArchive(), CMessage("ERR_BAD_ARCHIVE"));
	EXPECT_EQ(MsgBadArchiveVersion(), CMessage("ERR_BAD_ARCHIVE_VERSION"));
	EXPECT_EQ(MsgDivideZero(), CMessage("ERR_DIVIDE_ZERO"));
	EXPECT_NE(MsgBadArchive(), MsgBadArchiveVersion());
}

TEST(MessageTest, ThreadsBuildingTheSameNamesAgree)
{
	const int threadCount = 4;
	const int nameCount = 200;
	std::vector<std::vector<int>> ids(threadCount, std::vector<int>(nameCount));
	std::vector<std::thread> threads;
	for (int t = 0; t < threadCount; t++) {
		threads.emplace_back([t, &ids] {
			for (int i = 0; i < nameCount; i++) {
				// Each thread walks the names in another order.
				const int n = t % 2 != 0 ? nameCount - 1 - i : (i + t * 50) % nameCount;
				ids[t][n] = CMessage(("TEST_CONCURRENT_" + std::to_string(n)).c_str()).Id();
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	for (int n = 0; n < nameCount; n++) {
		for (int t = 1; t < threadCount; t++) {
			EXPECT_EQ(ids[t][n], ids[0][n]) << n;
		}
		EXPECT_STREQ(CMessage(("TEST_CONCURRENT_" + std::to_string(n)).c_str()).Name(),
					 ("TEST_CONCURRENT_" + std::to_string(n)).c_str());
	}
}

#include <gtest/gtest.h>

extern "C" int LectraPublicHeaderCTest(char* failure, int size);

TEST(PublicHeaderCTest, PlainCClientGoesThroughASessionLife)
{
	char failure[256] = "";
	EXPECT_EQ(0, LectraPublicHeaderCTest(failure, sizeof(failure))) << failure;
}

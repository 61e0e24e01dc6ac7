// Splitting and joining texts.

#include <ZObj/StringTools.h>

#include <gtest/gtest.h>

#include <vector>

using namespace ZObj;

TEST(StringToolsTest, SplitAndJoin)
{
	struct {
		const wchar_t* text;
		const wchar_t* delimiter;
		std::vector<const wchar_t*> parts;
	} cases[] = {
		{L"a,b,c", L",", {L"a", L"b", L"c"}},
		{L"a,,b", L",", {L"a", L"", L"b"}},
		{L"a,", L",", {L"a", L""}},
		{L",a", L",", {L"", L"a"}},
		{L",", L",", {L"", L""}},
		{L"one::two:three", L"::", {L"one", L"two:three"}},
		{L"aaa", L"aa", {L"", L"a"}},
		{L"no delimiter", L";", {L"no delimiter"}},
		{L"whole", L"", {L"whole"}},
		{L"", L",", {}},
	};
	for (const auto& c : cases) {
		CArray<CUnicodeString> parts;
		parts.Add(CUnicodeString(L"left over"));
		SplitStringsByDelimiter(c.text, c.delimiter, parts);
		ASSERT_EQ(parts.Size(), static_cast<int>(c.parts.size())) << c.text;
		for (int i = 0; i < parts.Size(); i++) {
			EXPECT_STREQ(parts[i].Ptr(), c.parts[i]) << c.text << " part " << i;
		}
		if (*c.delimiter != 0) {
			EXPECT_STREQ(JoinStrings(parts, c.delimiter).Ptr(), c.text);
		}
	}
	CArray<CUnicodeString> none;
	EXPECT_STREQ(JoinStrings(none, L", ").Ptr(), L"");
	CArray<CUnicodeString> words;
	words.Add(CUnicodeString(L"x"));
	words.Add(CUnicodeString(L""));
	words.Add(CUnicodeString(L"\x4E2D"));
	EXPECT_STREQ(JoinStrings(words, L" - ").Ptr(), L"x -  - \x4E2D");
	EXPECT_STREQ(JoinStrings(words, L"").Ptr(), L"x\x4E2D");
}

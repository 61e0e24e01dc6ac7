// Lines, comments, key-value pairs and lists of parameter text.

#include "Image/Libraries/Toolset/TextFileParametersReader.h"

#include "../../Services/Core/ImageModelTestTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ZObj::CArray<ZObj::CUnicodeString> linesOf(const std::vector<const wchar_t*>& texts)
{
	ZObj::CArray<ZObj::CUnicodeString> lines;
	for (const wchar_t* text : texts) {
		lines.Add(ZObj::CUnicodeString(text));
	}
	return lines;
}

std::vector<std::wstring> split(const wchar_t* text, const wchar_t* separators, bool keepEmpty)
{
	ZObj::CArray<ZObj::CUnicodeString> parts;
	parts.Add(ZObj::CUnicodeString(L"old"));
	CTextFileParametersReader::SplitString(parts, text, separators, keepEmpty);
	std::vector<std::wstring> result;
	for (int i = 0; i < parts.Size(); i++) {
		result.emplace_back(parts[i].Ptr());
	}
	return result;
}

} // namespace

TEST(TextFileParametersReaderTest, MeaningfulLinesAndKeyValues)
{
	CTextFileParametersReader reader(linesOf({L"  // only a comment", L"   ", L"  ModelType = 2  // trailing",
											  L"path = a//b", L"=5", L"key=", L"key==5", L"no separator"}));
	ZObj::CUnicodeString line;
	ZObj::CUnicodeString key(L"k");
	ZObj::CUnicodeString value(L"v");
	struct {
		bool Split;
		const wchar_t* Key;
		const wchar_t* Value;
	} expected[] = {{true, L"ModelType", L"2"}, {true, L"path", L"a"}, {false, nullptr, nullptr},
					{false, nullptr, nullptr},	{true, L"key", L"=5"}, {false, L"key", L"=5"}};
	for (auto& e : expected) {
		ASSERT_TRUE(reader.ReadNextLine(line));
		EXPECT_EQ(e.Split, CTextFileParametersReader::SplitKeyValue(line, key, value)) << line.Ptr();
		if (e.Key != nullptr) {
			EXPECT_EQ(ZObj::CUnicodeString(e.Key), key);
			EXPECT_EQ(ZObj::CUnicodeString(e.Value), value);
		}
	}
	EXPECT_FALSE(reader.ReadNextLine(line));
	EXPECT_FALSE(reader.ReadNextLine(line));

	CTextFileParametersReader comments(linesOf({L"a", L" // not at the start", L"// first", L"//"}));
	ASSERT_TRUE(comments.ReadNextCommentLine(line));
	EXPECT_EQ(ZObj::CUnicodeString(L"// first"), line);
	CTextFileParametersReader::RemoveCommentMarker(line);
	EXPECT_EQ(ZObj::CUnicodeString(L" first"), line);
	ASSERT_TRUE(comments.ReadNextCommentLine(line));
	EXPECT_FALSE(comments.ReadNextCommentLine(line));
}

TEST(TextFileParametersReaderTest, Splitting)
{
	typedef std::vector<std::wstring> T;
	EXPECT_EQ(T({L"1", L"2"}), split(L"1,,2", L",", false));
	EXPECT_EQ(T({L"1", L"", L"2"}), split(L"1,,2", L",", true));
	EXPECT_EQ(T({L"a"}), split(L",a", L",", false));
	EXPECT_EQ(T({L"", L"a"}), split(L",a", L",", true));
	EXPECT_EQ(T({L"a", L""}), split(L"a,", L",", true));
	EXPECT_EQ(T(), split(L"", L",", false));
	EXPECT_EQ(T({L""}), split(L"", L",", true));
	EXPECT_EQ(T({L"1", L"2", L"3"}), split(L"1 2;3", L" ;", false));
	EXPECT_INTERNAL_ERROR(split(L"1", L"", false));
}

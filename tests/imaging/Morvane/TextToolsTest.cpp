#include "Morvane/src/TextTools.h"

#include "MorvaneTestTools.h"

#include "Morvane/src/ResourceFile.h"

using namespace Morvane::TextTools;
using namespace MorvaneTest;

namespace {

std::string joined(const ZObj::CArray<ZObj::CUnicodeString>& parts)
{
	std::string result;
	for (int i = 0; i < parts.Size(); i++) {
		result += "<" + Narrow(parts[i]) + ">";
	}
	return result;
}

TEST(TextToolsTest, LinesAndWrapping)
{
	ZObj::CArray<ZObj::CUnicodeString> lines;
	SplitIntoLines(L"a\n\nb\n", lines);
	EXPECT_EQ(joined(lines), "<a><><b>");
	SplitIntoLines(L"x\r\ny\rz", lines);
	EXPECT_EQ(joined(lines), "<x><y><z>");
	SplitIntoLines(L"", lines);
	EXPECT_EQ(lines.Size(), 0);

	const struct {
		const wchar_t* text;
		int length;
		const char* wrapped;
	} wraps[] = {{L"aaa bbb ccc", 7, "aaa bbb|ccc"},
				 {L"aaa bbb ccc", 2, "aa|a|bb|b|cc|c"},
				 {L"ab cd\n\nef\n", 10, "ab cd||ef|"},
				 {L"  ab cd", 5, "  ab|cd"},
				 {L"", 3, ""},
				 {L"ab cd\nef gh", 2147483647, "ab cd|ef gh"},
				 {L"abc def", 2147483646, "abc def"}};
	for (const auto& item : wraps) {
		EXPECT_EQ(Narrow(WrapText(item.text, L"|", item.length)), item.wrapped) << item.length;
	}
	EXPECT_EQ(Narrow(PrefixLines(L"x\ny\n", L"> ")), "> x\n> y\n");
	EXPECT_EQ(Narrow(PrefixLines(L"x\r\ny", L"# ")), "# x\r\n# y");
	EXPECT_EQ(Narrow(PrefixLines(L"", L"> ")), "");
	EXPECT_EQ(ErrorOf([] { WrapText(L"a", L"|", 0); }), "internal");
	EXPECT_EQ(ErrorOf([&] { SplitIntoLines(nullptr, lines); }), "internal");
}

TEST(TextToolsTest, SplitAndJoin)
{
	ZObj::CArray<ZObj::CUnicodeString> parts;
	const struct {
		const wchar_t* text;
		const wchar_t* delimiter;
		int flags;
		const char* parts;
	} cases[] = {{L"a,,b", L",", 0, "<a><><b>"},
				 {L"a,", L",", 0, "<a><>"},
				 {L"", L",", 0, "<>"},
				 {L"", L",", SF_SkipEmptyParts, ""},
				 {L"a; b;", L";", SF_TrimParts | SF_SkipEmptyParts, "<a><b>"},
				 {L"one::two", L"::", 0, "<one><two>"}};
	for (const auto& item : cases) {
		Split(item.text, item.delimiter, parts, item.flags);
		EXPECT_EQ(joined(parts), item.parts) << Narrow(item.text);
	}
	EXPECT_EQ(ErrorOf([&] { Split(L"a", L"", parts, 0); }), "internal");
	Split(L"x y z", L" ", parts, 0);
	EXPECT_EQ(Narrow(Join(parts, L", ")), "x, y, z");
	EXPECT_EQ(Narrow(Trimmed(L"  t  ")), "t");
}

TEST(TextToolsTest, EscapingRoundTrips)
{
	EXPECT_EQ(Narrow(EscapeChars(L"a:b", L":", L'%')), "a%003Ab");
	EXPECT_EQ(Narrow(EscapeChars(L"\t", L"", L'%')), "%0009");
	EXPECT_EQ(Narrow(EscapeChars(L"%", L"", L'%')), "%0025");
	EXPECT_EQ(Narrow(EscapeChars(ZObj::CUnicodeString(L"\U0001F600"), L"\U0001F600", L'%')), "%1F600");
	const ZObj::CUnicodeString plain(L"nothing to do");
	EXPECT_EQ(EscapeChars(plain, L":", L'%').Ptr(), plain.Ptr());
	for (const wchar_t* text : {L"a:b", L"\t", L"%", L"x%y:z\n"}) {
		EXPECT_EQ(Narrow(UnescapeChars(EscapeChars(text, L":", L'%'), L'%')), Narrow(text));
	}
	EXPECT_EQ(Narrow(UnescapeChars(L"%0000", L'%')), "%0000");
	EXPECT_EQ(Narrow(UnescapeChars(L"%00G1", L'%')), "%00G1");
	EXPECT_EQ(Narrow(UnescapeChars(L"ab%12", L'%')), "ab%12");
	EXPECT_EQ(UnescapeChars(plain, L'%').Ptr(), plain.Ptr());
}

TEST(TextToolsTest, DoubleToString)
{
	const struct {
		double value;
		int precision;
		bool trim;
		const char* text;
	} cases[] = {{0.5, 2, true, "0.5"},
				 {2.0, 2, true, "2"},
				 {0.125, 2, false, "0.13"},
				 {-0.004, 2, true, "-0"},
				 {-0.001, 2, false, "-0.00"},
				 {0.0, 0, false, "0"},
				 {-0.6, 0, false, "-1"},
				 {1.0, 2, false, "1.00"},
				 {12345.5, 3, true, "12345.5"},
				 {2500.0, 3, true, "2500"},
				 {-1999.999, 3, false, "-1999.999"},
				 {3.14159265, 6, false, "3.141593"},
				 {1.5, 8, true, "1.5"},
				 {1e300, 0, true, "1"}};
	for (const auto& item : cases) {
		if (item.value == 1e300) {
			EXPECT_EQ(Narrow(DoubleToString(item.value, item.precision, item.trim)).size(), 301u);
			continue;
		}
		EXPECT_EQ(Narrow(DoubleToString(item.value, item.precision, item.trim)), item.text) << item.value;
	}
	EXPECT_EQ(ErrorOf([] { DoubleToString(1.0, -1, false); }), "internal");
}

TEST(TextToolsTest, DecodingByByteOrderMark)
{
	const struct {
		std::string bytes;
		int defaultCodePage;
		std::wstring text;
		int codePage;
	} cases[] = {{std::string("\xFE\xFF\x00\x41\xD8\x3D\xDE\x00", 8), 0, L"A\U0001F600", 1201},
				 {std::string("\xEF\xBB\xBF\x41\x00\x42", 6), 0, L"A B", 65001},
				 {"\x41\x42", 1200, L"\x4241", 1200},
				 {std::string("\xFF\xFE\x41\x00\x00\xD8\x42\x00", 8), 0,
				  L"A\xD800"
				  L"B",
				  1200},
				 {"\x41\x42\x43", 1201, L"\x4142", 1201},
				 {"caf\xC3\xA9", 65001, L"caf\xE9", 65001},
				 {"", 0, L"", 0}};
	for (const auto& item : cases) {
		const ZObj::uint8* data = reinterpret_cast<const ZObj::uint8*>(item.bytes.data());
		const int size = static_cast<int>(item.bytes.size());
		EXPECT_EQ(DetectCodePage(data, size, item.defaultCodePage), item.codePage);
		EXPECT_EQ(std::wstring(DecodeText(data, size, item.defaultCodePage).Ptr()), item.text);
	}
	EXPECT_EQ(ErrorOf([] { DecodeText(nullptr, 3, 0); }), "internal");
}

TEST(TextToolsTest, TextFilesRoundTrip)
{
	CScratchFolder folder;
	const ZObj::CUnicodeString text(L"line \x00e9\n\U0001F600 end");
	const struct {
		int codePage;
		std::string start;
	} pages[] = {{1200, "\xFF\xFE"}, {1201, "\xFE\xFF"}, {65001, "\xEF\xBB\xBF"}};
	for (const auto& page : pages) {
		const std::string path = folder.File("text" + std::to_string(page.codePage));
		SaveTextFile(Wide(path), text, page.codePage);
		EXPECT_EQ(ReadBytes(path).substr(0, page.start.size()), page.start);
		EXPECT_EQ(std::wstring(LoadTextFile(Wide(path), 0).Ptr()), std::wstring(text.Ptr()));
	}
	// iconv judges the UTF-16 bytes.
	EXPECT_EQ(std::system(("tail -c +3 '" + folder.File("text1201") + "' | iconv -f UTF-16BE -t UTF-8 > '" +
						   folder.File("converted") + "'")
							  .c_str()),
			  0);
	EXPECT_EQ(ReadBytes(folder.File("converted")), Narrow(text));
	// No mark away from the start of a file.
	ZObj::CMemoryFile memory;
	memory.Write("x", 1);
	WriteText(&memory, L"A", 1200);
	EXPECT_EQ(memory.GetSize(), 3);
	// Streams without a length read to their end.
	ZObj::CMemoryFile source("\xEF\xBB\xBFstream", 9);
	EXPECT_EQ(Narrow(ReadTextStream(&source, 0)), "stream");
}

TEST(TextToolsTest, TextResources)
{
	static const char resource[] = "\xFF\xFE"
								   "r\0e\0s\0";
	int module = 0;
	Morvane::RegisterModuleResource(&module, L"NOTE", L"TEXT", resource, 8);
	EXPECT_EQ(Narrow(LoadTextResource(L"NOTE", L"TEXT", 0, nullptr)), "res");
	EXPECT_EQ(Narrow(LoadTextResource(L"NOTE", L"TEXT", 0, &module)), "res");
	EXPECT_EQ(ErrorOf([] { LoadTextResource(L"MISSING", L"TEXT", 0, nullptr); }), "lasterror 1814");
	Morvane::UnregisterModuleResources(&module);
}

} // namespace

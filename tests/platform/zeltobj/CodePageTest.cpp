// Code pages: UTF-8 and UTF-16 against Python's codecs, registered converters, unknown code pages.

#include <ZObj/Exceptions.h>
#include <ZObj/UnicodeString.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ZObj;

namespace {

std::wstring wide(const std::vector<int>& codes)
{
	std::wstring result;
	for (int code : codes) {
		result += static_cast<wchar_t>(code);
	}
	return result;
}

std::wstring wide(const CUnicodeString& text)
{
	return std::wstring(text.Ptr(), static_cast<std::size_t>(text.Length()));
}

std::string bytes(const CString& text)
{
	return std::string(text.Ptr(), static_cast<std::size_t>(text.Length()));
}

// Expected values below come from Python 3: bytes.decode('utf-8', 'replace') and str.encode(...).
struct CDecodeCase {
	const char* bytes;
	int length;
	std::vector<int> text;
};

const CDecodeCase Utf8Decoding[] = {
	{"", 0, {}},
	{"\x70\x6C\x61\x69\x6E\x20\x41\x53\x43\x49\x49",
	 11,
	 {0x70, 0x6C, 0x61, 0x69, 0x6E, 0x20, 0x41, 0x53, 0x43, 0x49, 0x49}},
	{"\x63\x61\x66\xC3\xA9", 5, {0x63, 0x61, 0x66, 0xE9}},
	{"\xE2\x82\xAC\xE4\xB8\xAD", 6, {0x20AC, 0x4E2D}},
	{"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 8, {0x1F600, 0x10FFFF}},
	{"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80", 15, {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000}},
	// stray continuation bytes
	{"\x80", 1, {0xFFFD}},
	{"\xBF\x80", 2, {0xFFFD, 0xFFFD}},
	// overlong forms
	{"\xC0\x80", 2, {0xFFFD, 0xFFFD}},
	{"\xC1\xBF", 2, {0xFFFD, 0xFFFD}},
	{"\xE0\x80\x80", 3, {0xFFFD, 0xFFFD, 0xFFFD}},
	{"\xE0\x9F\xBF", 3, {0xFFFD, 0xFFFD, 0xFFFD}},
	{"\xF0\x80\x80\x80", 4, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
	{"\xF0\x8F\xBF\xBF", 4, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
	// encoded surrogates, values above U+10FFFF, bytes that never occur
	{"\xED\xA0\x80", 3, {0xFFFD, 0xFFFD, 0xFFFD}},
	{"\xED\xBF\xBF", 3, {0xFFFD, 0xFFFD, 0xFFFD}},
	{"\xF4\x90\x80\x80", 4, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
	{"\xF5\x80\x80\x80", 4, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
	{"\xFE\xFF", 2, {0xFFFD, 0xFFFD}},
	// cut-off sequences
	{"\xE2\x82", 2, {0xFFFD}},
	{"\x61\xE2\x82\x62", 4, {0x61, 0xFFFD, 0x62}},
	{"\xF0\x9F\x98", 3, {0xFFFD}},
	{"\xF0\x9F\x98\x61", 4, {0xFFFD, 0x61}},
	{"\xC3", 1, {0xFFFD}},
	{"\xC3\x28", 2, {0xFFFD, 0x28}},
	{"\xE2\x28\xA1", 3, {0xFFFD, 0x28, 0xFFFD}},
	{"\x41\xFF\x42\xFE\x43", 5, {0x41, 0xFFFD, 0x42, 0xFFFD, 0x43}},
	{"\xF1\x80\x80\xE1\x80\xC2", 6, {0xFFFD, 0xFFFD, 0xFFFD}},
	{"\x00\x78", 2, {0x0, 0x78}},
};

struct CEncodeCase {
	std::vector<int> text;
	const char* bytes;
	int length;
};

const CEncodeCase Utf8Encoding[] = {
	{{}, "", 0},
	{{0x41}, "\x41", 1},
	{{0xE9}, "\xC3\xA9", 2},
	{{0x416, 0x3A9}, "\xD0\x96\xCE\xA9", 4},
	{{0x20AC}, "\xE2\x82\xAC", 3},
	{{0xFFFF}, "\xEF\xBF\xBF", 3},
	{{0x10000}, "\xF0\x90\x80\x80", 4},
	{{0x1F600}, "\xF0\x9F\x98\x80", 4},
	{{0x10FFFF}, "\xF4\x8F\xBF\xBF", 4},
	{{0x6D, 0x69, 0x78, 0x65, 0x64, 0x20, 0xFC, 0x4E2D, 0x1D11E, 0x21},
	 "\x6D\x69\x78\x65\x64\x20\xC3\xBC\xE4\xB8\xAD\xF0\x9D\x84\x9E\x21",
	 16},
};

struct CUtf16Case {
	std::vector<int> text;
	const char* little;
	const char* big;
	int length;
};

const CUtf16Case Utf16Cases[] = {
	{{}, "", "", 0},
	{{0x41}, "\x41\x00", "\x00\x41", 2},
	{{0xE9, 0x4E2D}, "\xE9\x00\x2D\x4E", "\x00\xE9\x4E\x2D", 4},
	{{0x1F600}, "\x3D\xD8\x00\xDE", "\xD8\x3D\xDE\x00", 4},
	{{0x61, 0x10FFFF, 0x62}, "\x61\x00\xFF\xDB\xFF\xDF\x62\x00", "\x00\x61\xDB\xFF\xDF\xFF\x00\x62", 8},
	{{0x10000, 0x1D11E}, "\x00\xD8\x00\xDC\x34\xD8\x1E\xDD", "\xD8\x00\xDC\x00\xD8\x34\xDD\x1E", 8},
};

// Python: bytes.decode('utf-16-le', 'replace') of lone surrogates.
const CDecodeCase Utf16LoneSurrogates[] = {
	{"\x00\xD8\x41\x00", 4, {0xFFFD, 0x41}},   {"\x00\xDC\x41\x00", 4, {0xFFFD, 0x41}},
	{"\x41\x00\x00\xD8", 4, {0x41, 0xFFFD}},   {"\x3D\xD8\x00\xDE\x3D\xD8", 6, {0x1F600, 0xFFFD}},
	{"\x00\xDC\x00\xD8", 4, {0xFFFD, 0xFFFD}},
};

template <class F> void expectBadArgument(F body, const wchar_t* textPart)
{
	try {
		body();
		ADD_FAILURE() << "no exception";
	} catch (CException* exception) {
		EXPECT_EQ(exception->Kind(), EK_Check);
		if (exception->Kind() == EK_Check) {
			EXPECT_EQ(static_cast<CCheckException*>(exception)->Message(), CMessage("ERR_BAD_ARGUMENT"));
		}
		EXPECT_NE(wide(exception->Text()).find(textPart), std::wstring::npos) << exception->Text().ToUtf8().Ptr();
		exception->Delete();
	}
}

} // namespace

TEST(CodePageTest, Utf8DecodingMatchesPython)
{
	for (const CDecodeCase& c : Utf8Decoding) {
		const CUnicodeString text(c.bytes, c.length, CP_UTF8_);
		EXPECT_EQ(wide(text), wide(c.text)) << testing::PrintToString(std::string(c.bytes, c.length));
	}
	EXPECT_STREQ(CUnicodeString("zero-terminated \xC3\xA9", -1, CP_UTF8_).Ptr(), L"zero-terminated \x00E9");
}

TEST(CodePageTest, Utf8EncodingMatchesPythonAndRoundTrips)
{
	for (const CEncodeCase& c : Utf8Encoding) {
		const std::wstring text = wide(c.text);
		const CUnicodeString source(text.data(), static_cast<int>(text.size()));
		const CString encoded = source.ToCodePage(CP_UTF8_);
		EXPECT_EQ(bytes(encoded), std::string(c.bytes, c.length));
		EXPECT_EQ(bytes(source.ToUtf8()), std::string(c.bytes, c.length));
		EXPECT_EQ(wide(CUnicodeString(encoded.Ptr(), encoded.Length(), CP_UTF8_)), text);
	}
	// Every code point survives the round trip.
	CUnicodeString all;
	for (int c = 1; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 7)) {
		if (c < 0xD800 || c > 0xDFFF) {
			all.Append(static_cast<wchar_t>(c));
		}
	}
	const CString encoded = all.ToUtf8();
	EXPECT_TRUE(CUnicodeString(encoded.Ptr(), encoded.Length(), CP_UTF8_) == all);
}

TEST(CodePageTest, Utf8EncodingOfCharactersOutsideUnicode)
{
	struct {
		std::vector<int> text;
		const char* bytes;
	} cases[] = {
		{{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"}, // a pair held in two characters: one code point
		{{0xD800}, "\xEF\xBF\xBD"},				// lone high surrogate
		{{0xDC00, 0x41}, "\xEF\xBF\xBD\x41"},	// lone low surrogate
		{{0x110000}, "\xEF\xBF\xBD"},			// above U+10FFFF
		{{-1}, "\xEF\xBF\xBD"},
	};
	for (const auto& c : cases) {
		const std::wstring text = wide(c.text);
		EXPECT_EQ(bytes(CUnicodeString(text.data(), static_cast<int>(text.size())).ToUtf8()), c.bytes);
	}
}

TEST(CodePageTest, Utf16BothByteOrders)
{
	for (const CUtf16Case& c : Utf16Cases) {
		const std::wstring text = wide(c.text);
		const CUnicodeString source(text.data(), static_cast<int>(text.size()));
		EXPECT_EQ(bytes(source.ToCodePage(CP_UTF16LE)), std::string(c.little, c.length));
		EXPECT_EQ(bytes(source.ToCodePage(CP_UTF16BE)), std::string(c.big, c.length));
		EXPECT_EQ(wide(CUnicodeString(c.little, c.length, CP_UTF16LE)), text);
		EXPECT_EQ(wide(CUnicodeString(c.big, c.length, CP_UTF16BE)), text);
		// An odd trailing byte is ignored.
		const std::string odd = std::string(c.little, c.length) + "\x7F";
		EXPECT_EQ(wide(CUnicodeString(odd.data(), static_cast<int>(odd.size()), CP_UTF16LE)), text);
	}
	for (const CDecodeCase& c : Utf16LoneSurrogates) {
		EXPECT_EQ(wide(CUnicodeString(c.bytes, c.length, CP_UTF16LE)), wide(c.text));
		std::string swapped(c.bytes, c.length);
		for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) {
			std::swap(swapped[i], swapped[i + 1]);
		}
		EXPECT_EQ(wide(CUnicodeString(swapped.data(), c.length, CP_UTF16BE)), wide(c.text));
	}
	EXPECT_STREQ(CUnicodeString("A\0B\0\0\0C\0", -1, CP_UTF16LE).Ptr(), L"AB");
	EXPECT_STREQ(CUnicodeString("\x41", 1, CP_UTF16LE).Ptr(), L"");
}

namespace {

// ISO 8859-1 as a registered code page: bytes are the first 256 characters.
void latin1Decode(const char* bytes, int length, CUnicodeString& result)
{
	wchar_t* out = result.GetBuffer(length);
	for (int i = 0; i < length; i++) {
		out[i] = static_cast<unsigned char>(bytes[i]);
	}
	result.ReleaseBuffer(length);
}

void latin1Encode(const wchar_t* text, int length, CString& result)
{
	char* out = result.GetBuffer(length);
	for (int i = 0; i < length; i++) {
		out[i] = static_cast<char>(text[i] < 256 ? text[i] : '?');
	}
	result.ReleaseBuffer(length);
}

const CCodePageConverter Latin1 = {latin1Decode, latin1Encode};
const int Latin1CodePage = 28591;

} // namespace

TEST(CodePageTest, RegisteredAndUnknownCodePages)
{
	EXPECT_TRUE(IsCodePageSupported(CP_UTF8_));
	EXPECT_TRUE(IsCodePageSupported(CP_UTF16LE));
	EXPECT_TRUE(IsCodePageSupported(CP_UTF16BE));
	EXPECT_FALSE(IsCodePageSupported(Latin1CodePage));
	expectBadArgument([]() { CUnicodeString("abc", 3, Latin1CodePage); }, L"Unsupported code page 28591.");
	expectBadArgument([]() { CUnicodeString(L"abc").ToCodePage(1252); }, L"1252");
	expectBadArgument([]() { RegisterCodePageConverter(CP_UTF8_, &Latin1); }, L"65001");

	RegisterCodePageConverter(Latin1CodePage, &Latin1);
	EXPECT_TRUE(IsCodePageSupported(Latin1CodePage));
	EXPECT_STREQ(CUnicodeString("caf\xE9", 4, Latin1CodePage).Ptr(), L"caf\x00E9");
	EXPECT_EQ(bytes(CUnicodeString(L"caf\x00E9\x0416").ToCodePage(Latin1CodePage)), "caf\xE9?");
	UnregisterCodePageConverter(Latin1CodePage);
	EXPECT_FALSE(IsCodePageSupported(Latin1CodePage));
}

TEST(CodePageTest, RegistryIsSafeAcrossThreads)
{
	std::atomic<bool> stop{false};
	std::vector<std::thread> writers;
	for (int t = 0; t < 2; t++) {
		writers.emplace_back([t, &stop]() {
			const int codePage = 50000 + t;
			while (!stop) {
				RegisterCodePageConverter(codePage, &Latin1);
				UnregisterCodePageConverter(codePage);
			}
		});
	}
	RegisterCodePageConverter(Latin1CodePage, &Latin1);
	for (int i = 0; i < 20000; i++) {
		ASSERT_STREQ(CUnicodeString("\xE9", 1, Latin1CodePage).Ptr(), L"\x00E9");
	}
	stop = true;
	for (auto& writer : writers) {
		writer.join();
	}
	UnregisterCodePageConverter(Latin1CodePage);
}

// Format against the C library's snprintf / swprintf, and the trace sink.

#include <ZObj/Exceptions.h>
#include <ZObj/Trace.h>
#include <ZObj/UnicodeString.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ZObj;

// The tables deliberately hold odd but valid formats (a '0' flag beside a precision) that the compiler's
// format check flags.
#pragma GCC diagnostic ignored "-Wformat"

// Both sides format the same arguments: ours with `ours`, the C library with `theirs` (the two differ only
// where the conventions for %s / %S differ).
#define EXPECT_WIDE_FORMAT(ours, theirs, ...)                                                                          \
	do {                                                                                                               \
		wchar_t expected[1024];                                                                                        \
		ASSERT_GE(std::swprintf(expected, 1024, theirs, __VA_ARGS__), 0);                                              \
		EXPECT_STREQ(CUnicodeString::Format(ours, __VA_ARGS__).Ptr(), expected) << #ours;                              \
	} while (0)

#define EXPECT_NARROW_FORMAT(ours, theirs, ...)                                                                        \
	do {                                                                                                               \
		char expected[1024];                                                                                           \
		ASSERT_GE(std::snprintf(expected, 1024, theirs, __VA_ARGS__), 0);                                              \
		EXPECT_STREQ(CString::Format(ours, __VA_ARGS__).Ptr(), expected) << #ours;                                     \
	} while (0)

#define EXPECT_SAME_FORMAT(format, ...)                                                                                \
	do {                                                                                                               \
		EXPECT_WIDE_FORMAT(L"" format, L"" format, __VA_ARGS__);                                                       \
		EXPECT_NARROW_FORMAT(format, format, __VA_ARGS__);                                                             \
	} while (0)

TEST(FormatTest, IntegersMatchTheCLibrary)
{
	EXPECT_SAME_FORMAT("%d|%i|%u", 42, -42, 42u);
	EXPECT_SAME_FORMAT("%d %d", INT32_MIN, INT32_MAX);
	EXPECT_SAME_FORMAT("[%5d][%-5d][%05d][%+d][% d][%+05d]", 42, 42, -42, 42, 42, 42);
	EXPECT_SAME_FORMAT("[%.3d][%8.3d][%-8.3d][%08.3d][%.0d][%5.0d]", 7, -7, 7, 7, 0, 0);
	EXPECT_SAME_FORMAT("[%x][%X][%#x][%#X][%#x][%o][%#o][%#o][%#.3o]", 255u, 255u, 255u, 255u, 0u, 8u, 8u, 0u, 8u);
	EXPECT_SAME_FORMAT("[%#10x][%#-10x][%#010x][%.5x]", 255u, 255u, 255u, 255u);
	EXPECT_SAME_FORMAT("%ld %lu %lx", -1234567890123L, 1234567890123UL, 0xABCDEF012345UL);
	EXPECT_SAME_FORMAT("%lld %llu %llX", static_cast<long long>(INT64_MIN), static_cast<unsigned long long>(UINT64_MAX),
					   0xFEDCBA9876543210ULL);
	EXPECT_SAME_FORMAT("%zu %zd %zx", static_cast<std::size_t>(123456789), static_cast<std::ptrdiff_t>(-5),
					   static_cast<std::size_t>(0xFFFF));
	EXPECT_SAME_FORMAT("%hd %hu %hhd %hhu", 70000, 70000, 300, 300);
	EXPECT_SAME_FORMAT("%jd %td", static_cast<std::intmax_t>(-9), static_cast<std::ptrdiff_t>(9));
	EXPECT_SAME_FORMAT("[%*d][%-*d][%*d][%.*d][%.*d]", 6, 1, 6, 2, -6, 3, 4, 5, -1, 6);
	EXPECT_SAME_FORMAT("100%% %d%%", 5);
	EXPECT_SAME_FORMAT("%p %p", reinterpret_cast<void*>(0x1234abcd), static_cast<void*>(nullptr));
	EXPECT_SAME_FORMAT("[%20p][%-8p]", reinterpret_cast<void*>(0xdeadbeef), static_cast<void*>(nullptr));
}

TEST(FormatTest, Int64ModifierOfWindowsFormats)
{
	EXPECT_WIDE_FORMAT(L"%I64d %I64u %I64x", L"%lld %llu %llx", static_cast<long long>(INT64_MIN),
					   static_cast<unsigned long long>(UINT64_MAX), 0x123456789ULL);
	EXPECT_NARROW_FORMAT("%I64d %I32d %Iu", "%lld %d %zu", static_cast<long long>(INT64_MAX), -5,
						 static_cast<std::size_t>(77));
}

TEST(FormatTest, FloatingPointMatchesTheCLibrary)
{
	EXPECT_SAME_FORMAT("%f %F %e %E %g %G", 3.14159, 2.5, 12345.678, 0.000123, 1e-5, 1e20);
	EXPECT_SAME_FORMAT("[%.2f][%10.3f][%-10.1e][%+.0f][% g][%#g][%#.0f]", 2.675, -1.5, 1234.5, 2.5, 3.0, 1.0, 3.0);
	EXPECT_SAME_FORMAT("[%010.2f][%-+12.4e][%.10g][%.0e]", -3.14159, 6.02e23, 1.0 / 3.0, 15.0);
	EXPECT_SAME_FORMAT("%f %e %g", 1e300, 4.9e-324, -0.0);
	EXPECT_SAME_FORMAT("[%f][%5f][%-6e][%G]", HUGE_VAL, -HUGE_VAL, NAN, -HUGE_VAL);
	EXPECT_SAME_FORMAT("%a %A %.2a", 1.0, -0.5, 3.3);
	EXPECT_SAME_FORMAT("%*.*f|%lf", 12, 3, 9.87654, 1.25);
	EXPECT_SAME_FORMAT("%Lf %Lg", static_cast<long double>(1.5), static_cast<long double>(1e-7));
}

namespace {

// Switches LC_NUMERIC to a locale whose decimal point is a comma: an installed one, or else one built
// with localedef into a temporary folder (only its numeric category is defined).
bool switchToDecimalComma(std::string& folder)
{
	for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
		if (std::setlocale(LC_NUMERIC, name) != nullptr) {
			return true;
		}
	}
	char pattern[] = "/tmp/zobj-locale-XXXXXX";
	if (mkdtemp(pattern) == nullptr) {
		return false;
	}
	folder = pattern;
	const std::string source = folder + "/comma.src";
	FILE* file = std::fopen(source.c_str(), "w");
	if (file == nullptr) {
		return false;
	}
	std::fputs("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n", file);
	std::fclose(file);
	const std::string command = "localedef -c -i " + source + " -f UTF-8 " + folder + "/xx_XX.UTF-8 >/dev/null 2>&1";
	if (std::system(command.c_str()) == -1) {
		return false;
	}
	setenv("LOCPATH", folder.c_str(), 1);
	return std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") != nullptr;
}

} // namespace

TEST(FormatTest, DecimalPointIgnoresTheLocale)
{
	const char* previous = std::setlocale(LC_NUMERIC, nullptr);
	const std::string saved = previous != nullptr ? previous : "C";
	std::string folder;
	const bool switched = switchToDecimalComma(folder);
	if (switched) {
		char probe[16];
		std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
		EXPECT_STREQ(probe, "1,5"); // the C library follows the locale ...
	}
	// ... the foundation does not.
	EXPECT_STREQ(CUnicodeString::Format(L"%.2f|%g", 1.5, 0.25).Ptr(), L"1.50|0.25");
	EXPECT_STREQ(CString::Format("%.1e", 2.5).Ptr(), "2.5e+00");
	EXPECT_STREQ(UnicodeStr(0.25).Ptr(), L"0.25");
	double value = 0;
	EXPECT_TRUE(CUnicodeString(L"2.5").Value(value));
	EXPECT_EQ(value, 2.5);
	EXPECT_FALSE(CUnicodeString(L"2,5").Value(value));
	std::setlocale(LC_NUMERIC, saved.c_str());
	if (!folder.empty()) {
		unsetenv("LOCPATH");
		std::system(("rm -rf " + folder).c_str());
	}
	if (!switched) {
		GTEST_SKIP() << "no locale with a decimal comma could be installed; checked under the C locale only";
	}
}

TEST(FormatTest, TextsAndCharacters)
{
	// Wide format: %s is wide text (the C library's %ls), %S is 8-bit text (its %s), %c a wide character.
	EXPECT_WIDE_FORMAT(L"[%s][%10s][%-10s][%.3s][%8.2s]", L"[%ls][%10ls][%-10ls][%.3ls][%8.2ls]", L"wide", L"wide",
					   L"wide", L"wide", L"wide");
	EXPECT_WIDE_FORMAT(L"[%S][%6S][%-6S][%.2S][%hs][%ls]", L"[%s][%6s][%-6s][%.2s][%s][%ls]", "narrow", "abc", "abc",
					   "abc", "h", L"l");
	EXPECT_WIDE_FORMAT(L"[%c][%3c][%-3c]", L"[%lc][%3lc][%-3lc]", L'x', L'y', L'z');
	EXPECT_WIDE_FORMAT(L"[%s][%.3s][%.8s]", L"[%ls][%.3ls][%.8ls]", static_cast<const wchar_t*>(nullptr),
					   static_cast<const wchar_t*>(nullptr), static_cast<const wchar_t*>(nullptr));
	// Narrow format: %s is 8-bit text, %S wide text as UTF-8, %c an 8-bit character.
	EXPECT_NARROW_FORMAT("[%s][%10s][%-10s][%.3s][%c][%3c]", "[%s][%10s][%-10s][%.3s][%c][%3c]", "text", "text", "text",
						 "text", 'q', 'r');
	EXPECT_NARROW_FORMAT("[%S][%5S][%ls][%C]", "[%ls][%5ls][%ls][%lc]", L"wide", L"ab", L"l", L'w');

	// Beyond ASCII (the C library converts through its locale, so compare with fixed texts).
	EXPECT_STREQ(CUnicodeString::Format(L"%S|%.2S|%C", "\xC3\xA9t\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87x", 'a').Ptr(),
				 L"\x00E9t\x00E9|\x4E2D\x6587|a");
	EXPECT_STREQ(CString::Format("%S|%.3S|%.2S|%C", L"\x00E9\x4E2D",
								 L"a\x00F1"
								 L"b",
								 L"a\x00F1", L'\x20AC')
					 .Ptr(),
				 "\xC3\xA9\xE4\xB8\xAD|a\xC3\xB1|a|\xE2\x82\xAC");
	EXPECT_STREQ(CUnicodeString::Format(L"%s and %S", L"\x10FFFF", "\xF0\x9F\x98\x80").Ptr(), L"\x10FFFF and \x1F600");
}

TEST(FormatTest, UnsupportedConversionsAreCopied)
{
	EXPECT_STREQ(CUnicodeString::Format(L"a%nb%d", 7).Ptr(), L"a%nb7"); // %n takes no argument
	EXPECT_STREQ(CUnicodeString::Format(L"%y %d|", 5).Ptr(), L"%y 5|");
	EXPECT_STREQ(CUnicodeString::Format(L"end%").Ptr(), L"end%");
	EXPECT_STREQ(CString::Format("%q%s", "x").Ptr(), "%qx");
}

TEST(FormatTest, HugeWidthIsACheckError)
{
	const int huge = MaxFormatField + 1;
	for (int kind = 0; kind < 3; kind++) {
		try {
			if (kind == 0) {
				CUnicodeString::Format(L"%*d", huge, 1);
			} else if (kind == 1) {
				CString::Format("%.*f", huge, 1.0);
			} else {
				CUnicodeString::Format(L"%99999999999d", 1);
			}
			ADD_FAILURE() << "no exception for kind " << kind;
		} catch (CException* exception) {
			EXPECT_EQ(exception->Kind(), EK_Check);
			exception->Delete();
		}
	}
	// A wide field below the limit is written in full.
	EXPECT_EQ(CUnicodeString::Format(L"%*d", 5000, 1).Length(), 5000);
}

namespace {

CUnicodeString formatV(const wchar_t* format, ...)
{
	va_list args;
	va_start(args, format);
	CUnicodeString result = CUnicodeString::FormatV(format, args);
	va_end(args);
	return result;
}

struct CCollected {
	std::mutex lock;
	std::vector<std::wstring> lines;
};

void collect(const wchar_t* line, void* user)
{
	CCollected* collected = static_cast<CCollected*>(user);
	std::lock_guard<std::mutex> guard(collected->lock);
	collected->lines.push_back(line);
}

void collectAndRetrace(const wchar_t* line, void* user)
{
	collect(line, user);
	if (std::wstring(line) == L"outer\n") {
		Trace(L"inner\n");
	}
}

} // namespace

TEST(FormatTest, FormatVTakesAnArgumentList)
{
	EXPECT_STREQ(formatV(L"%d-%S-%s", 1, "two", L"three").Ptr(), L"1-two-three");
}

TEST(TraceTest, SinkReceivesFormattedLines)
{
	CCollected collected;
	void* previousUser = reinterpret_cast<void*>(1);
	const TTraceSink previous = SetTraceSink(collect, &collected, &previousUser);
	EXPECT_EQ(previous, nullptr);
	EXPECT_EQ(previousUser, nullptr);
	Trace(L"Begin %S\n", "PavoCreateSession");
	Trace(L"%d %s\n", 42, L"\x00E9");
	void* user = nullptr;
	EXPECT_EQ(SetTraceSink(collectAndRetrace, &collected, &user), &collect);
	EXPECT_EQ(user, &collected);
	Trace(L"outer\n"); // a sink may trace itself
	EXPECT_EQ(SetTraceSink(nullptr, nullptr), &collectAndRetrace);
	Trace(L"not collected\n");
	const std::vector<std::wstring> expected = {L"Begin PavoCreateSession\n", L"42 \x00E9\n", L"outer\n", L"inner\n"};
	EXPECT_EQ(collected.lines, expected);
}

TEST(TraceTest, SinkIsSafeAcrossThreads)
{
	CCollected collected;
	SetTraceSink(collect, &collected);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([t]() {
			for (int i = 0; i < 500; i++) {
				Trace(L"%d:%d\n", t, i);
			}
		});
	}
	for (auto& thread : threads) {
		thread.join();
	}
	SetTraceSink(nullptr, nullptr);
	EXPECT_EQ(collected.lines.size(), 2000u);
}

TEST(TraceTest, DefaultSinkWritesUtf8ToStderrOnlyWhenEnabled)
{
	unsetenv("ZOBJ_TRACE");
	testing::internal::CaptureStderr();
	Trace(L"silent %d\n", 1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	setenv("ZOBJ_TRACE", "1", 1);
	testing::internal::CaptureStderr();
	Trace(L"End %S \x00E9\n", "Call");
	const std::string written = testing::internal::GetCapturedStderr();
	unsetenv("ZOBJ_TRACE");
	EXPECT_EQ(written, "End Call \xC3\xA9\n");
}

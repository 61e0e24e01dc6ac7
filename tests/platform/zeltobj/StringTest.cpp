// CString, and number text both ways (Value / UnicodeStr).

#include <ZObj/Exceptions.h>
#include <ZObj/UnicodeString.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace ZObj;

TEST(StringTest, NarrowTextBasics)
{
	CString text("  Hello, World \t\n");
	const CString copy(text);
	EXPECT_STREQ(text.Trim().Ptr(), "Hello, World");
	EXPECT_STREQ(copy.Ptr(), "  Hello, World \t\n");
	EXPECT_STREQ(CString(text).MakeUpper().Ptr(), "HELLO, WORLD");
	EXPECT_STREQ(CString(text).MakeLower().Ptr(), "hello, world");
	EXPECT_STREQ(CString("\xC3\xA9x").MakeUpper().Ptr(), "\xC3\xA9X"); // bytes above ASCII untouched
	EXPECT_EQ(text.Find(','), 5);
	EXPECT_EQ(text.Find("World"), 7);
	EXPECT_EQ(text.Find("world"), -1);
	EXPECT_EQ(text.ReverseFind('o'), 8);
	EXPECT_STREQ(text.Mid(7, 100).Ptr(), "World");
	EXPECT_STREQ(text.Mid(-2, 4).Ptr(), "He");
	EXPECT_STREQ(text.Left(5).Ptr(), "Hello");
	EXPECT_STREQ(text.Right(5).Ptr(), "World");
	EXPECT_EQ(text.CmpNoCase("HELLO, world"), 0);
	EXPECT_LT(CString("a").Cmp("\xC3"), 0); // bytes compare unsigned
	EXPECT_TRUE(text == "Hello, World");
	EXPECT_TRUE(text != "Hello");
	EXPECT_STREQ((CString("ab") + CString("cd")).Ptr(), "abcd");

	CString bytes;
	bytes.Append("a\0b", 3);
	bytes += 'c';
	EXPECT_EQ(bytes.Length(), 4);
	EXPECT_EQ(bytes[1], '\0');
	EXPECT_EQ(bytes.Find('c'), 3);
	bytes.Append(bytes);
	EXPECT_EQ(bytes.Length(), 8);
	EXPECT_EQ(CString('z', 3), CString("zzz"));
	char* buffer = bytes.GetBuffer(2);
	buffer[0] = 'X';
	bytes.ReleaseBuffer(1);
	EXPECT_STREQ(bytes.Ptr(), "X");
}

namespace {

// The C library as the independent reference for integer text in radixes 8, 10 and 16.
std::wstring reference(const char* format, long long value)
{
	char text[80];
	std::snprintf(text, sizeof(text), format, value);
	return std::wstring(text, text + std::string(text).size());
}

// Reference digits for any radix, written plainly.
std::wstring digits(unsigned long long magnitude, bool negative, int radix)
{
	std::wstring text;
	do {
		text.insert(text.begin(), L"0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % radix]);
		magnitude /= radix;
	} while (magnitude != 0);
	return negative ? L"-" + text : text;
}

} // namespace

TEST(StringTest, IntegerTextRoundTripsInEveryRadix)
{
	const long long values[] = {
		0, 1, -1, 7, 35, 36, -36, 1000, INT_MAX, INT_MIN, INT64_MAX, INT64_MIN, 0x123456789ABLL, -987654321987LL};
	for (long long value : values) {
		EXPECT_EQ(std::wstring(UnicodeStr(static_cast<int64>(value)).Ptr()), reference("%lld", value));
		for (int radix = 2; radix <= 36; radix++) {
			const bool negative = value < 0;
			const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
			const CUnicodeString text = UnicodeStr(static_cast<int64>(value), radix);
			EXPECT_EQ(std::wstring(text.Ptr()), digits(magnitude, negative, radix)) << value << " radix " << radix;
			int64 back = 0;
			EXPECT_TRUE(text.Value(back, radix)) << text.ToUtf8().Ptr();
			EXPECT_EQ(back, value);
			CUnicodeString upper(text);
			EXPECT_TRUE(upper.MakeUpper().Value(back, radix));
			EXPECT_EQ(back, value);
			if (value >= INT_MIN && value <= INT_MAX) {
				EXPECT_EQ(UnicodeStr(static_cast<int>(value), radix), text);
				int small = 0;
				EXPECT_TRUE(text.Value(small, radix));
				EXPECT_EQ(small, value);
			}
		}
	}
	EXPECT_STREQ(UnicodeStr(0xFFFFFFFFu, 16).Ptr(), L"ffffffff");
	EXPECT_STREQ(UnicodeStr(static_cast<uint64>(UINT64_MAX), 8).Ptr(), reference("%llo", -1).c_str());
	EXPECT_STREQ(UnicodeStr(static_cast<uint64>(UINT64_MAX), 16).Ptr(), L"ffffffffffffffff");
}

TEST(StringTest, IntegerValueRejectsWhatIsNotEntirelyANumber)
{
	struct {
		const wchar_t* text;
		int radix;
		bool ok;
		long long value;
	} cases[] = {
		{L"42", 10, true, 42},
		{L" \t-17 \x00A0", 10, true, -17},
		{L"+8", 10, true, 8},
		{L"zz", 36, true, 1295},
		{L"ZZ", 36, true, 1295},
		{L"101", 2, true, 5},
		{L"-0", 10, true, 0},
		{L"2147483647", 10, true, INT_MAX},
		{L"-2147483648", 10, true, INT_MIN},
		{L"7fffffff", 16, true, INT_MAX},
		{L"-80000000", 16, true, INT_MIN},
		{L"2147483648", 10, false, 0},
		{L"-2147483649", 10, false, 0},
		{L"80000000", 16, false, 0},
		{L"99999999999999999999", 10, false, 0},
		{L"", 10, false, 0},
		{L"   ", 10, false, 0},
		{L"+", 10, false, 0},
		{L"-", 10, false, 0},
		{L"12a", 10, false, 0},
		{L"102", 2, false, 0},
		{L"0x10", 16, false, 0},
		{L"1 2", 10, false, 0},
		{L"--1", 10, false, 0},
		{L"\xFF11\xFF12", 10, false, 0},
		{L"1.0", 10, false, 0},
	};
	for (const auto& c : cases) {
		int value = -999;
		EXPECT_EQ(CUnicodeString(c.text).Value(value, c.radix), c.ok) << CUnicodeString(c.text).ToUtf8().Ptr();
		EXPECT_EQ(value, c.ok ? c.value : -999) << CUnicodeString(c.text).ToUtf8().Ptr();
	}
	struct {
		const wchar_t* text;
		bool int64Ok;
		bool uint64Ok;
		bool unsignedOk;
	} limits[] = {
		{L"9223372036854775807", true, true, false},
		{L"-9223372036854775808", true, false, false},
		{L"9223372036854775808", false, true, false},
		{L"-9223372036854775809", false, false, false},
		{L"18446744073709551615", false, true, false},
		{L"18446744073709551616", false, false, false},
		{L"4294967295", true, true, true},
		{L"4294967296", true, true, false},
		{L"-1", true, false, false},
	};
	for (const auto& c : limits) {
		int64 signedValue;
		uint64 unsignedValue;
		unsigned small;
		EXPECT_EQ(CUnicodeString(c.text).Value(signedValue), c.int64Ok) << CUnicodeString(c.text).ToUtf8().Ptr();
		EXPECT_EQ(CUnicodeString(c.text).Value(unsignedValue), c.uint64Ok) << CUnicodeString(c.text).ToUtf8().Ptr();
		EXPECT_EQ(CUnicodeString(c.text).Value(small), c.unsignedOk) << CUnicodeString(c.text).ToUtf8().Ptr();
	}
	// A radix outside 2..36 is a caller's fault.
	for (int radix : {0, 1, 37}) {
		try {
			int value;
			CUnicodeString(L"1").Value(value, radix);
			ADD_FAILURE() << radix;
		} catch (CException* exception) {
			EXPECT_EQ(exception->Kind(), EK_Internal);
			exception->Delete();
		}
	}
}

TEST(StringTest, DoubleAndBoolValues)
{
	struct {
		const wchar_t* text;
		bool ok;
		double value;
	} cases[] = {
		{L"1.5", true, 1.5},  {L" -2.5e3 ", true, -2500}, {L".5", true, 0.5},
		{L"5.", true, 5},	  {L"+1E-2", true, 0.01},	  {L"0", true, 0},
		{L"1e-400", true, 0}, {L"1e400", false, 0},		  {L"-1e400", false, 0},
		{L"inf", false, 0},	  {L"nan", false, 0},		  {L"0x1p3", false, 0},
		{L"1,5", false, 0},	  {L".", false, 0},			  {L"e5", false, 0},
		{L"1e", false, 0},	  {L"1e+", false, 0},		  {L"", false, 0},
		{L"1.5x", false, 0},
	};
	for (const auto& c : cases) {
		double value = -999;
		EXPECT_EQ(CUnicodeString(c.text).Value(value), c.ok) << CUnicodeString(c.text).ToUtf8().Ptr();
		EXPECT_EQ(value, c.ok ? c.value : -999) << CUnicodeString(c.text).ToUtf8().Ptr();
	}
	struct {
		const wchar_t* text;
		bool ok;
		bool value;
	} flags[] = {{L"true", true, true}, {L" TRUE ", true, true}, {L"False", true, false}, {L"1", true, true},
				 {L"0", true, false},	{L"yes", false, false},	 {L"2", false, false},	  {L"", false, false}};
	for (const auto& c : flags) {
		bool value = false;
		EXPECT_EQ(CUnicodeString(c.text).Value(value), c.ok) << CUnicodeString(c.text).ToUtf8().Ptr();
		EXPECT_EQ(value, c.value);
	}
}

TEST(StringTest, DoubleTextIsShortestAndRoundTrips)
{
	struct {
		double value;
		const wchar_t* text;
	} cases[] = {{0.1, L"0.1"},
				 {100.0, L"100"},
				 {-2.5, L"-2.5"},
				 {1e300, L"1e+300"},
				 {0.0, L"0"},
				 {1.0 / 3.0, L"0.3333333333333333"},
				 {5e-324, L"5e-324"},
				 {1e16, L"1e+16"},
				 {123456.0, L"123456"},
				 {1.5e-5, L"1.5e-05"},
				 {0.0001, L"0.0001"},
				 {1e15, L"1e+15"},
				 {1234567.0, L"1234567"},
				 {DBL_MAX, L"1.7976931348623157e+308"},
				 {HUGE_VAL, L"inf"},
				 {-HUGE_VAL, L"-inf"},
				 {NAN, L"nan"}};
	for (const auto& c : cases) {
		EXPECT_STREQ(UnicodeStr(c.value).Ptr(), c.text);
	}
	std::mt19937_64 random(12014);
	for (int i = 0; i < 2000; i++) {
		const uint64 bits = random();
		double value;
		std::memcpy(&value, &bits, sizeof(value));
		if (!std::isfinite(value)) {
			continue;
		}
		double back = 0;
		const CUnicodeString text = UnicodeStr(value);
		ASSERT_TRUE(text.Value(back)) << text.ToUtf8().Ptr();
		EXPECT_EQ(back, value) << text.ToUtf8().Ptr();
	}
}

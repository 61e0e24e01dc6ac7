#include <ZObj/Time.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using namespace ZObj;

namespace {
std::wstring text(const CUnicodeString& value)
{
	return std::wstring(value.Ptr(), static_cast<std::size_t>(value.Length()));
}
} // namespace

TEST(TimeTest, FormatsUtcTimes)
{
	// Reference values from `date -u -d @<seconds>`.
	struct {
		std::int64_t milliseconds;
		const wchar_t* expected;
	} cases[] = {
		{0, L"1970-01-01 00:00:00.000"},
		{1234567890123, L"2009-02-13 23:31:30.123"},
		{-1, L"1969-12-31 23:59:59.999"},
		{951782400000, L"2000-02-29 00:00:00.000"},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(text(CTime::FromUnixMilliseconds(c.milliseconds).Format()), std::wstring(c.expected));
	}
}

TEST(TimeTest, ArithmeticInSecondsAndMilliseconds)
{
	const CTime start = CTime::FromUnixSeconds(1000);
	const CTime later = start + CTimeSpan::FromSeconds(2) + CTimeSpan::FromMilliseconds(500);
	EXPECT_EQ((later - start).Milliseconds(), 2500);
	EXPECT_EQ((later - start).Seconds(), 2);
	EXPECT_EQ(later.UnixMilliseconds(), 1002500);
	EXPECT_EQ((later - CTimeSpan::FromMilliseconds(2500)), start);
	EXPECT_LT(start, later);
	EXPECT_EQ(CTime::FromUnixMilliseconds(-1).UnixSeconds(), -1);
}

TEST(TimeTest, NowFollowsTheSystemClock)
{
	const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
	const CTime now = CTime::Now();
	const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
	EXPECT_GE(now.UnixSeconds(), before);
	EXPECT_LE(now.UnixSeconds(), after);
	const CTimeSpan first = CTime::Monotonic();
	EXPECT_LE(first, CTime::Monotonic());
}

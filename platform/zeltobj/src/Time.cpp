// Wall-clock and monotonic time over the system clocks.

#include <ZObj/Time.h>

#include <ctime>
#include <cwchar>

namespace ZObj {

CTime CTime::Now()
{
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	return CTime(static_cast<int64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
}

CTimeSpan CTime::Monotonic()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return CTimeSpan::FromMicroseconds(static_cast<int64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
}

CUnicodeString CTime::Format(bool localTime) const
{
	const time_t seconds = static_cast<time_t>(UnixSeconds());
	const int milliseconds = static_cast<int>(UnixMilliseconds() - UnixSeconds() * 1000);
	tm parts;
	if ((localTime ? localtime_r(&seconds, &parts) : gmtime_r(&seconds, &parts)) == nullptr) {
		return CUnicodeString();
	}
	// Room for a year of up to eleven digits and the rest of the pattern.
	wchar_t buffer[64];
	const int length = std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%04d-%02d-%02d %02d:%02d:%02d.%03d",
									 parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
									 parts.tm_sec, milliseconds);
	return length > 0 ? CUnicodeString(buffer, length) : CUnicodeString();
}

} // namespace ZObj

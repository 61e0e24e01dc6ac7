#pragma once
// Wall-clock time (CTime, microseconds since 1970-01-01 00:00 UTC) and durations (CTimeSpan).

#include "UnicodeString.h"

namespace ZObj {

class CTimeSpan {
public:
	CTimeSpan() : microseconds(0) {}
	static CTimeSpan FromMicroseconds(int64 value) { return CTimeSpan(value); }
	static CTimeSpan FromMilliseconds(int64 value) { return CTimeSpan(value * 1000); }
	static CTimeSpan FromSeconds(int64 value) { return CTimeSpan(value * 1000000); }

	int64 Microseconds() const { return microseconds; }
	// Whole milliseconds and seconds, rounded towards zero.
	int64 Milliseconds() const { return microseconds / 1000; }
	int64 Seconds() const { return microseconds / 1000000; }
	double SecondsAsDouble() const { return static_cast<double>(microseconds) / 1e6; }

	CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(microseconds + other.microseconds); }
	CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(microseconds - other.microseconds); }
	bool operator==(CTimeSpan other) const { return microseconds == other.microseconds; }
	bool operator!=(CTimeSpan other) const { return microseconds != other.microseconds; }
	bool operator<(CTimeSpan other) const { return microseconds < other.microseconds; }
	bool operator<=(CTimeSpan other) const { return microseconds <= other.microseconds; }
	bool operator>(CTimeSpan other) const { return microseconds > other.microseconds; }
	bool operator>=(CTimeSpan other) const { return microseconds >= other.microseconds; }

private:
	explicit CTimeSpan(int64 value) : microseconds(value) {}
	int64 microseconds;
};

class ZOBJ_API CTime {
public:
	CTime() : microseconds(0) {}
	static CTime Now();
	static CTime FromUnixSeconds(int64 seconds) { return CTime(seconds * 1000000); }
	static CTime FromUnixMilliseconds(int64 milliseconds) { return CTime(milliseconds * 1000); }
	static CTime FromUnixMicroseconds(int64 value) { return CTime(value); }

	int64 UnixSeconds() const { return floorDiv(microseconds, 1000000); }
	int64 UnixMilliseconds() const { return floorDiv(microseconds, 1000); }
	int64 UnixMicroseconds() const { return microseconds; }

	CTime operator+(CTimeSpan span) const { return CTime(microseconds + span.Microseconds()); }
	CTime operator-(CTimeSpan span) const { return CTime(microseconds - span.Microseconds()); }
	CTime& operator+=(CTimeSpan span)
	{
		microseconds += span.Microseconds();
		return *this;
	}
	CTimeSpan operator-(CTime other) const { return CTimeSpan::FromMicroseconds(microseconds - other.microseconds); }
	bool operator==(CTime other) const { return microseconds == other.microseconds; }
	bool operator!=(CTime other) const { return microseconds != other.microseconds; }
	bool operator<(CTime other) const { return microseconds < other.microseconds; }
	bool operator<=(CTime other) const { return microseconds <= other.microseconds; }
	bool operator>(CTime other) const { return microseconds > other.microseconds; }
	bool operator>=(CTime other) const { return microseconds >= other.microseconds; }

	// "YYYY-MM-DD hh:mm:ss.mmm", in UTC or in the local time zone.
	CUnicodeString Format(bool localTime = false) const;

	// A clock that only moves forward, for measuring intervals independently of wall-clock changes.
	static CTimeSpan Monotonic();

private:
	explicit CTime(int64 value) : microseconds(value) {}
	static int64 floorDiv(int64 value, int64 divisor)
	{
		return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
	}
	int64 microseconds;
};

} // namespace ZObj

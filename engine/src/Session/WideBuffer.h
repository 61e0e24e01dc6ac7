#pragma once
// Strings of 32-bit characters across the C boundary.

#include <ZObj/UnicodeString.h>

// The characters of a zero-terminated array given by the caller (not null: callers check it first).
ZObj::CUnicodeString StringFromWideBuffer(const wchar_t* buffer);
// Writes the string's characters and a terminating zero into `destination`, which has room for the
// length plus one, and returns the position of that zero.
wchar_t* CopyStringToWideBuffer(const ZObj::CUnicodeString& text, wchar_t* destination);

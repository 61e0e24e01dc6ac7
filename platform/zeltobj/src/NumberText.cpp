// Numbers to text and back: CUnicodeString::Value and UnicodeStr.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ZObj/Exceptions.h>
#include <ZObj/UnicodeString.h>

#include "CLocale.h"

namespace ZObj {

namespace {

const int MinRadix = 2;
const int MaxRadix = 36;
// Enough for 64 binary digits and a sign.
const int MaxIntegerDigits = 66;
// Digits needed for any double to read back exactly.
const int MaxDoubleDigits = 17;
// Plain (non-exponent) double text is considered only while it stays short; beyond these the exponent
// form always wins, and the buffers below always suffice.
const int MaxPlainExponent = 17;
const int MaxPlainDecimals = 24;
const int FloatTextSize = 64;

int digitValue(wchar_t ch)
{
	if (ch >= L'0' && ch <= L'9') {
		return ch - L'0';
	}
	if (ch >= L'a' && ch <= L'z') {
		return ch - L'a' + 10;
	}
	if (ch >= L'A' && ch <= L'Z') {
		return ch - L'A' + 10;
	}
	return MaxRadix;
}

// The text without the white space around it.
void trimmedRange(const CUnicodeString& text, const wchar_t*& begin, const wchar_t*& end)
{
	begin = text.Ptr();
	end = begin + text.Length();
	while (begin < end && IsSpace(*begin)) {
		begin++;
	}
	while (end > begin && IsSpace(end[-1])) {
		end--;
	}
}

// Parses an optionally signed integer whose magnitude may reach `maxPositive` (or `maxNegative` with a
// minus sign; 0 forbids the sign).
bool parseInteger(const CUnicodeString& text, int radix, uint64 maxPositive, uint64 maxNegative, bool& negative,
				  uint64& magnitude)
{
	ZOBJ_ASSERT(radix >= MinRadix && radix <= MaxRadix);
	const wchar_t* p;
	const wchar_t* end;
	trimmedRange(text, p, end);
	negative = false;
	if (p < end && (*p == L'+' || *p == L'-')) {
		negative = *p == L'-';
		p++;
	}
	if (p == end) {
		return false;
	}
	const uint64 limit = negative ? maxNegative : maxPositive;
	uint64 value = 0;
	for (; p < end; p++) {
		const int digit = digitValue(*p);
		if (digit >= radix) {
			return false;
		}
		if (value > (limit - static_cast<uint64>(digit)) / static_cast<uint64>(radix)) {
			return false;
		}
		value = value * static_cast<uint64>(radix) + static_cast<uint64>(digit);
	}
	if (negative && limit == 0) {
		return false;
	}
	magnitude = value;
	return true;
}

const uint64 Int32Max = 0x7FFFFFFFu;
const uint64 Int64Max = 0x7FFFFFFFFFFFFFFFull;

} // namespace

bool CUnicodeString::Value(int& result, int radix) const
{
	bool negative;
	uint64 magnitude;
	if (!parseInteger(*this, radix, Int32Max, Int32Max + 1, negative, magnitude)) {
		return false;
	}
	result = negative ? static_cast<int>(-static_cast<int64>(magnitude)) : static_cast<int>(magnitude);
	return true;
}

bool CUnicodeString::Value(unsigned& result, int radix) const
{
	bool negative;
	uint64 magnitude;
	if (!parseInteger(*this, radix, 0xFFFFFFFFu, 0, negative, magnitude)) {
		return false;
	}
	result = static_cast<unsigned>(magnitude);
	return true;
}

bool CUnicodeString::Value(int64& result, int radix) const
{
	bool negative;
	uint64 magnitude;
	if (!parseInteger(*this, radix, Int64Max, Int64Max + 1, negative, magnitude)) {
		return false;
	}
	// Two's complement negation in unsigned arithmetic covers the smallest int64 too.
	result = negative ? static_cast<int64>(0 - magnitude) : static_cast<int64>(magnitude);
	return true;
}

bool CUnicodeString::Value(uint64& result, int radix) const
{
	bool negative;
	uint64 magnitude;
	if (!parseInteger(*this, radix, ~0ull, 0, negative, magnitude)) {
		return false;
	}
	result = magnitude;
	return true;
}

bool CUnicodeString::Value(double& result) const
{
	const wchar_t* begin;
	const wchar_t* end;
	trimmedRange(*this, begin, end);
	// Check the grammar here: strtod alone would also take "inf", "nan", hexadecimal text and the
	// locale's own forms.
	const wchar_t* p = begin;
	if (p < end && (*p == L'+' || *p == L'-')) {
		p++;
	}
	int mantissaDigits = 0;
	while (p < end && *p >= L'0' && *p <= L'9') {
		p++;
		mantissaDigits++;
	}
	if (p < end && *p == L'.') {
		p++;
		while (p < end && *p >= L'0' && *p <= L'9') {
			p++;
			mantissaDigits++;
		}
	}
	if (mantissaDigits == 0) {
		return false;
	}
	if (p < end && (*p == L'e' || *p == L'E')) {
		p++;
		if (p < end && (*p == L'+' || *p == L'-')) {
			p++;
		}
		int exponentDigits = 0;
		while (p < end && *p >= L'0' && *p <= L'9') {
			p++;
			exponentDigits++;
		}
		if (exponentDigits == 0) {
			return false;
		}
	}
	if (p != end) {
		return false;
	}
	const int length = static_cast<int>(end - begin);
	CString ascii;
	char* buffer = ascii.GetBuffer(length);
	for (int i = 0; i < length; i++) {
		buffer[i] = static_cast<char>(begin[i]);
	}
	ascii.ReleaseBuffer(length);
	const double value = strtod_l(ascii.Ptr(), nullptr, StringDetail::CLocale());
	if (std::isinf(value)) {
		return false;
	}
	result = value;
	return true;
}

bool CUnicodeString::Value(bool& result) const
{
	CUnicodeString text(*this);
	text.Trim();
	if (text == L"1" || text.CmpNoCase(L"true") == 0) {
		result = true;
		return true;
	}
	if (text == L"0" || text.CmpNoCase(L"false") == 0) {
		result = false;
		return true;
	}
	return false;
}

namespace {

CUnicodeString integerText(uint64 magnitude, bool negative, int radix)
{
	ZOBJ_ASSERT(radix >= MinRadix && radix <= MaxRadix);
	wchar_t digits[MaxIntegerDigits];
	int first = MaxIntegerDigits;
	do {
		const int digit = static_cast<int>(magnitude % static_cast<uint64>(radix));
		digits[--first] = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + digit - 10);
		magnitude /= static_cast<uint64>(radix);
	} while (magnitude != 0);
	if (negative) {
		digits[--first] = L'-';
	}
	return CUnicodeString(digits + first, MaxIntegerDigits - first);
}

uint64 magnitudeOf(int64 value)
{
	return value < 0 ? 0 - static_cast<uint64>(value) : static_cast<uint64>(value);
}

} // namespace

CUnicodeString UnicodeStr(int value, int radix)
{
	return integerText(magnitudeOf(value), value < 0, radix);
}

CUnicodeString UnicodeStr(int64 value, int radix)
{
	return integerText(magnitudeOf(value), value < 0, radix);
}

CUnicodeString UnicodeStr(unsigned value, int radix)
{
	return integerText(value, false, radix);
}

CUnicodeString UnicodeStr(uint64 value, int radix)
{
	return integerText(value, false, radix);
}

CUnicodeString UnicodeStr(double value)
{
	if (std::isnan(value)) {
		return CUnicodeString(L"nan");
	}
	if (std::isinf(value)) {
		return CUnicodeString(value < 0 ? L"-inf" : L"inf");
	}
	// The fewest significant digits that read back to the same value, then the shorter of the plain and
	// the exponent form of them ("100" rather than "1e+02", "1e+16" rather than "10000000000000000").
	char buffer[FloatTextSize];
	{
		StringDetail::CCLocaleScope cLocale;
		int precision = 1;
		for (; precision < MaxDoubleDigits; precision++) {
			std::snprintf(buffer, sizeof(buffer), "%.*g", precision, value);
			if (strtod_l(buffer, nullptr, StringDetail::CLocale()) == value) {
				break;
			}
		}
		char exponentForm[FloatTextSize];
		std::snprintf(exponentForm, sizeof(exponentForm), "%.*e", precision - 1, value);
		const int exponent = std::atoi(std::strchr(exponentForm, 'e') + 1);
		const int decimals = precision - 1 - exponent;
		if (exponent < MaxPlainExponent && decimals <= MaxPlainDecimals) {
			char plain[FloatTextSize];
			std::snprintf(plain, sizeof(plain), "%.*f", decimals > 0 ? decimals : 0, value);
			std::snprintf(buffer, sizeof(buffer), "%.*g", precision, value);
			if (std::strlen(plain) <= std::strlen(buffer)) {
				std::memcpy(buffer, plain, std::strlen(plain) + 1);
			}
		} else {
			std::snprintf(buffer, sizeof(buffer), "%.*g", precision, value);
		}
	}
	wchar_t wide[64];
	int length = 0;
	for (; buffer[length] != 0; length++) {
		wide[length] = static_cast<wchar_t>(buffer[length]);
	}
	return CUnicodeString(wide, length);
}

} // namespace ZObj

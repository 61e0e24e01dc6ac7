// printf-style formatting of CUnicodeString::Format and CString::Format, one implementation for both
// widths. Integers, characters and texts are written here; floating-point conversions go to the C
// library's snprintf under the "C" locale, so that the decimal point never depends on the application's
// locale.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include <ZObj/UnicodeString.h>

#include "CLocale.h"
#include "StringBody.h"

namespace ZObj {

namespace {

// Wraps the argument list so that helpers can take it by pointer whatever va_list is on the platform.
struct CArguments {
	va_list list;
};

enum TLength { L_None, L_Char, L_Short, L_Long, L_LongLong, L_Size, L_IntMax, L_PtrDiff, L_LongDouble, L_Int32 };

struct CSpec {
	bool left = false;
	bool plus = false;
	bool space = false;
	bool alternate = false;
	bool zero = false;
	int width = 0;
	int precision = -1;
	TLength length = L_None;
	// For texts and characters: true when the argument has the other width (wide in a narrow format,
	// 8-bit in a wide one).
	bool otherWidth = false;
};

// Enough for 64 octal digits with prefix and sign.
const int IntegerBufferSize = 72;
// Room for most floating-point results without a second pass.
const int FloatBufferSize = 128;

// Traits of the two output widths.
template <class Char> struct TOutput;

template <> struct TOutput<wchar_t> {
	typedef CUnicodeString TString;
	typedef char TOther;

	// Other-width text: UTF-8 bytes, at most `limit` output characters (-1: all), reading no further
	// than needed.
	static CUnicodeString Convert(const char* text, int limit)
	{
		// One character never takes more than 4 bytes, so 4 * limit bytes are enough.
		const std::size_t maxBytes = limit < 0 ? SIZE_MAX : static_cast<std::size_t>(limit) * 4;
		std::size_t bytes = 0;
		while (bytes < maxBytes && text[bytes] != 0) {
			bytes++;
		}
		CUnicodeString result(text, static_cast<int>(bytes), CP_UTF8_);
		if (limit >= 0 && result.Length() > limit) {
			result = result.Left(limit);
		}
		return result;
	}
};

template <> struct TOutput<char> {
	typedef CString TString;
	typedef wchar_t TOther;

	// Wide text written as UTF-8, at most `limit` bytes (-1: all) without cutting a sequence.
	static CString Convert(const wchar_t* text, int limit)
	{
		// Every character takes at least one byte.
		const std::size_t maxChars = limit < 0 ? SIZE_MAX : static_cast<std::size_t>(limit);
		std::size_t chars = 0;
		while (chars < maxChars && text[chars] != 0) {
			chars++;
		}
		CString result = CUnicodeString(text, static_cast<int>(chars)).ToUtf8();
		if (limit >= 0 && result.Length() > limit) {
			int cut = limit;
			// Step back over continuation bytes to the start of the cut sequence.
			while (cut > 0 && (static_cast<uint8>(result[cut]) & 0xC0) == 0x80) {
				cut--;
			}
			result = result.Left(cut);
		}
		return result;
	}
};

template <class Char> class CFormatter {
public:
	typedef typename TOutput<Char>::TString TString;
	typedef typename TOutput<Char>::TOther TOther;

	CFormatter(TString& output, CArguments* args) : result(output), args(args) {}

	void Run(const Char* format)
	{
		run(format);
		out.Flush();
	}

private:
	// Collects output characters in a small local buffer and hands them to the string in blocks: most
	// conversions write a few characters at a time.
	class CBufferedOutput {
	public:
		explicit CBufferedOutput(TString& target) : target(target) {}
		void Append(Char ch)
		{
			if (count == BufferSize) {
				Flush();
			}
			buffer[count++] = ch;
		}
		void Append(const Char* text, int length)
		{
			if (length > BufferSize - count) {
				Flush();
				target.Append(text, length);
				return;
			}
			std::memcpy(buffer + count, text, static_cast<std::size_t>(length) * sizeof(Char));
			count += length;
		}
		void Flush()
		{
			target.Append(buffer, count);
			count = 0;
		}

	private:
		static const int BufferSize = 256;
		TString& target;
		Char buffer[BufferSize];
		int count = 0;
	};

	TString& result;
	CBufferedOutput out{result};
	CArguments* args;
	CSpec spec;

	void run(const Char* format)
	{
		const Char* f = format;
		while (*f != 0) {
			const Char* run = f;
			while (*f != 0 && *f != '%') {
				f++;
			}
			if (f > run) {
				out.Append(run, static_cast<int>(f - run));
			}
			if (*f == 0) {
				break;
			}
			const Char* start = f++;
			if (!conversion(f)) {
				// Unknown or unsupported conversion: copied as written, no argument used.
				if (*f != 0) {
					f++;
				}
				out.Append(start, static_cast<int>(f - start));
				continue;
			}
			f++;
		}
	}

	void repeat(Char ch, int count)
	{
		for (int i = 0; i < count; i++) {
			out.Append(ch);
		}
	}

	static int field(long long value)
	{
		if (value > MaxFormatField) {
			GenerateCheck(StringDetail::MsgBadArgument(), L"Format width or precision %1 is too large.",
						  UnicodeStr(static_cast<int64>(value)).Ptr());
		}
		return static_cast<int>(value);
	}

	static int digits(const Char*& f)
	{
		long long value = 0;
		while (*f >= '0' && *f <= '9') {
			if (value <= MaxFormatField) {
				value = value * 10 + (*f - '0');
			}
			f++;
		}
		return field(value);
	}

	// Parses the conversion written after '%' up to the conversion character (left at `f`) and writes it;
	// false when it is not one this formatter writes.
	bool conversion(const Char*& f)
	{
		spec = CSpec();
		for (;; f++) {
			if (*f == '-') {
				spec.left = true;
			} else if (*f == '+') {
				spec.plus = true;
			} else if (*f == ' ') {
				spec.space = true;
			} else if (*f == '#') {
				spec.alternate = true;
			} else if (*f == '0') {
				spec.zero = true;
			} else {
				break;
			}
		}
		if (*f == '*') {
			f++;
			const int width = va_arg(args->list, int);
			if (width < 0) {
				spec.left = true;
				spec.width = field(-static_cast<long long>(width));
			} else {
				spec.width = field(width);
			}
		} else {
			spec.width = digits(f);
		}
		if (*f == '.') {
			f++;
			if (*f == '*') {
				f++;
				const int precision = va_arg(args->list, int);
				spec.precision = precision < 0 ? -1 : field(precision);
			} else {
				spec.precision = digits(f);
			}
		}
		lengthModifier(f);
		switch (*f) {
		case 'd':
		case 'i':
			writeSigned();
			return true;
		case 'u':
			writeUnsigned(10, false);
			return true;
		case 'x':
			writeUnsigned(16, false);
			return true;
		case 'X':
			writeUnsigned(16, true);
			return true;
		case 'o':
			writeUnsigned(8, false);
			return true;
		case 'p':
			writePointer();
			return true;
		case 'c':
		case 'C':
			spec.otherWidth = otherWidth(*f == 'C');
			writeCharacter();
			return true;
		case 's':
		case 'S':
			spec.otherWidth = otherWidth(*f == 'S');
			writeText();
			return true;
		case 'f':
		case 'F':
		case 'e':
		case 'E':
		case 'g':
		case 'G':
		case 'a':
		case 'A':
			writeFloat(static_cast<char>(*f));
			return true;
		case '%':
			out.Append(static_cast<Char>('%'));
			return true;
		default:
			return false;
		}
	}

	void lengthModifier(const Char*& f)
	{
		switch (*f) {
		case 'h':
			f++;
			spec.length = L_Short;
			if (*f == 'h') {
				f++;
				spec.length = L_Char;
			}
			break;
		case 'l':
			f++;
			spec.length = L_Long;
			if (*f == 'l') {
				f++;
				spec.length = L_LongLong;
			}
			break;
		case 'L':
			f++;
			spec.length = L_LongDouble;
			break;
		case 'z':
			f++;
			spec.length = L_Size;
			break;
		case 'j':
			f++;
			spec.length = L_IntMax;
			break;
		case 't':
			f++;
			spec.length = L_PtrDiff;
			break;
		case 'I':
			f++;
			if (f[0] == '6' && f[1] == '4') {
				f += 2;
				spec.length = L_LongLong;
			} else if (f[0] == '3' && f[1] == '2') {
				f += 2;
				spec.length = L_Int32;
			} else {
				spec.length = L_Size;
			}
			break;
		default:
			break;
		}
	}

	// %s/%c take text of the format's own width unless `upper` (%S, %C); 'h' and 'l' name the width
	// explicitly.
	bool otherWidth(bool upper) const
	{
		const bool wideFormat = sizeof(Char) == sizeof(wchar_t);
		if (spec.length == L_Long) {
			return !wideFormat;
		}
		if (spec.length == L_Short) {
			return wideFormat;
		}
		return upper;
	}

	int64 signedArgument()
	{
		switch (spec.length) {
		case L_Char:
			return static_cast<signed char>(va_arg(args->list, int));
		case L_Short:
			return static_cast<short>(va_arg(args->list, int));
		case L_Long:
			return va_arg(args->list, long);
		case L_LongLong:
			return va_arg(args->list, long long);
		case L_Size:
		case L_PtrDiff:
			return va_arg(args->list, std::ptrdiff_t);
		case L_IntMax:
			return va_arg(args->list, std::intmax_t);
		default:
			return va_arg(args->list, int);
		}
	}

	uint64 unsignedArgument()
	{
		switch (spec.length) {
		case L_Char:
			return static_cast<unsigned char>(va_arg(args->list, unsigned));
		case L_Short:
			return static_cast<unsigned short>(va_arg(args->list, unsigned));
		case L_Long:
			return va_arg(args->list, unsigned long);
		case L_LongLong:
			return va_arg(args->list, unsigned long long);
		case L_Size:
		case L_PtrDiff:
			return va_arg(args->list, std::size_t);
		case L_IntMax:
			return va_arg(args->list, std::uintmax_t);
		default:
			return va_arg(args->list, unsigned);
		}
	}

	void writeSigned()
	{
		const int64 value = signedArgument();
		const uint64 magnitude = value < 0 ? 0 - static_cast<uint64>(value) : static_cast<uint64>(value);
		char prefix[2] = {0, 0};
		if (value < 0) {
			prefix[0] = '-';
		} else if (spec.plus) {
			prefix[0] = '+';
		} else if (spec.space) {
			prefix[0] = ' ';
		}
		writeNumber(magnitude, 10, false, prefix);
	}

	void writeUnsigned(int base, bool upper)
	{
		const uint64 value = unsignedArgument();
		char prefix[3] = {0, 0, 0};
		if (base == 16 && spec.alternate && value != 0) {
			prefix[0] = '0';
			prefix[1] = upper ? 'X' : 'x';
		}
		writeNumber(value, base, upper, prefix);
	}

	void writePointer()
	{
		const void* pointer = va_arg(args->list, void*);
		if (pointer == nullptr) {
			spec.precision = -1;
			writeRun("(nil)", 5);
			return;
		}
		char prefix[3] = {'0', 'x', 0};
		writeNumber(reinterpret_cast<std::uintptr_t>(pointer), 16, false, prefix);
	}

	void writeNumber(uint64 value, int base, bool upper, const char* prefix)
	{
		char buffer[IntegerBufferSize];
		int first = IntegerBufferSize;
		// Precision 0 writes no digits for 0.
		if (value != 0 || spec.precision != 0) {
			const char* digitChars = upper ? "0123456789ABCDEF" : "0123456789abcdef";
			do {
				buffer[--first] = digitChars[value % static_cast<uint64>(base)];
				value /= static_cast<uint64>(base);
			} while (value != 0);
		}
		if (base == 8 && spec.alternate && (first == IntegerBufferSize || buffer[first] != '0')) {
			buffer[--first] = '0';
		}
		const int digitCount = IntegerBufferSize - first;
		int prefixLength = 0;
		while (prefix[prefixLength] != 0) {
			prefixLength++;
		}
		int zeros = spec.precision > digitCount ? spec.precision - digitCount : 0;
		if (spec.precision < 0 && spec.zero && !spec.left && spec.width > prefixLength + digitCount) {
			zeros = spec.width - prefixLength - digitCount;
		}
		writeField(prefixLength + zeros + digitCount, [&] {
			for (int i = 0; i < prefixLength; i++) {
				out.Append(static_cast<Char>(prefix[i]));
			}
			repeat('0', zeros);
			for (int i = first; i < IntegerBufferSize; i++) {
				out.Append(static_cast<Char>(buffer[i]));
			}
		});
	}

	// Writes `length` characters (put out by `write`) padded with spaces to the field width, on the
	// left unless the field is left-aligned.
	template <class Write> void writeField(int length, Write write)
	{
		const int padding = spec.width - length;
		if (!spec.left) {
			repeat(' ', padding);
		}
		write();
		if (spec.left) {
			repeat(' ', padding);
		}
	}

	// Writes ASCII text with width and precision (the precision cuts the text).
	void writeRun(const char* text, int length)
	{
		if (spec.precision >= 0 && length > spec.precision) {
			length = spec.precision;
		}
		writeField(length, [&] {
			for (int i = 0; i < length; i++) {
				out.Append(static_cast<Char>(text[i]));
			}
		});
	}

	void writePadded(const Char* text, int length)
	{
		writeField(length, [&] { out.Append(text, length); });
	}

	void writeCharacter()
	{
		const int value = va_arg(args->list, int);
		if (!spec.otherWidth) {
			const Char ch = static_cast<Char>(value);
			writePadded(&ch, 1);
			return;
		}
		const TOther other[2] = {static_cast<TOther>(value), 0};
		const TString converted = TOutput<Char>::Convert(other, -1);
		writePadded(converted.Ptr(), converted.Length());
	}

	void writeText()
	{
		if (!spec.otherWidth) {
			const Char* text = va_arg(args->list, const Char*);
			if (text == nullptr) {
				writeNull();
				return;
			}
			int length = 0;
			while ((spec.precision < 0 || length < spec.precision) && text[length] != 0) {
				length++;
			}
			writePadded(text, length);
			return;
		}
		const TOther* text = va_arg(args->list, const TOther*);
		if (text == nullptr) {
			writeNull();
			return;
		}
		const TString converted = TOutput<Char>::Convert(text, spec.precision);
		writePadded(converted.Ptr(), converted.Length());
	}

	// A null text prints "(null)", or nothing when the precision is too short for it.
	void writeNull()
	{
		const int nullLength = 6;
		if (spec.precision >= 0 && spec.precision < nullLength) {
			writeRun("", 0);
		} else {
			writeRun("(null)", nullLength);
		}
	}

	void writeFloat(char conversion)
	{
		char format[16];
		int n = 0;
		format[n++] = '%';
		if (spec.left) {
			format[n++] = '-';
		}
		if (spec.plus) {
			format[n++] = '+';
		}
		if (spec.space) {
			format[n++] = ' ';
		}
		if (spec.alternate) {
			format[n++] = '#';
		}
		if (spec.zero) {
			format[n++] = '0';
		}
		format[n++] = '*';
		format[n++] = '.';
		format[n++] = '*';
		const bool isLong = spec.length == L_LongDouble;
		if (isLong) {
			format[n++] = 'L';
		}
		format[n++] = conversion;
		format[n] = 0;
		long double longValue = 0;
		double value = 0;
		if (isLong) {
			longValue = va_arg(args->list, long double);
		} else {
			value = va_arg(args->list, double);
		}
		// The C library's default precision for these conversions; %a has none and gets an exact result.
		const int precision = spec.precision >= 0 ? spec.precision : (conversion == 'a' || conversion == 'A' ? -1 : 6);
		char small[FloatBufferSize];
		CString large;
		char* buffer = small;
		int size = sizeof(small);
		StringDetail::CCLocaleScope cLocale;
		for (;;) {
			const int written =
				isLong ? std::snprintf(buffer, static_cast<std::size_t>(size), format, spec.width, precision, longValue)
					   : std::snprintf(buffer, static_cast<std::size_t>(size), format, spec.width, precision, value);
			if (written < 0) {
				return;
			}
			if (written < size) {
				for (int i = 0; i < written; i++) {
					out.Append(static_cast<Char>(buffer[i]));
				}
				return;
			}
			size = written + 1;
			buffer = large.GetBuffer(size);
		}
	}
};

// Works on a copy of the caller's list, which stays usable by the caller (and is ended by it).
template <class Char> typename TOutput<Char>::TString formatList(const Char* format, va_list args)
{
	ZOBJ_ASSERT(format != nullptr);
	CArguments arguments;
	va_copy(arguments.list, args);
	typename TOutput<Char>::TString result;
	try {
		CFormatter<Char>(result, &arguments).Run(format);
	} catch (...) {
		va_end(arguments.list);
		throw;
	}
	va_end(arguments.list);
	return result;
}

} // namespace

CUnicodeString CUnicodeString::FormatV(const wchar_t* format, va_list args)
{
	return formatList(format, args);
}

CUnicodeString CUnicodeString::Format(const wchar_t* format, ...)
{
	va_list args;
	va_start(args, format);
	CUnicodeString result;
	try {
		result = FormatV(format, args);
	} catch (...) {
		va_end(args);
		throw;
	}
	va_end(args);
	return result;
}

CString CString::FormatV(const char* format, va_list args)
{
	return formatList(format, args);
}

CString CString::Format(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	CString result;
	try {
		result = FormatV(format, args);
	} catch (...) {
		va_end(args);
		throw;
	}
	va_end(args);
	return result;
}

} // namespace ZObj

#pragma once
// Reference-counted strings: CUnicodeString holds 32-bit characters (wchar_t), CString 8-bit bytes.
// Copies share one buffer until one of them is changed. The buffer is taken from the memory manager that
// is current when the text is built and always returns to it. The reference count is atomic, so copies may
// be handed to other threads; one string object itself is not to be changed by two threads at once.
// An empty string holds no buffer of its own.
//
// Positions and counts out of range are clamped rather than raised: Mid(5, 100) of a 7-character text is
// its last 2 characters, Mid(-3, 5) its first 2 (the part of [first, first + count) inside the text),
// Left(-1) and Mid(10) are empty; Insert clamps its position into [0, Length()], Delete removes the part
// of [position, position + count) inside the text. Only operator[] treats a bad index as an internal
// error, since a single character has no sensible clamped value.
//
// Letter case uses a self-contained simple (one character to one character) mapping covering Basic
// Latin, Latin-1, Latin Extended-A and -B, IPA, Greek and Coptic, Cyrillic and its Supplement, Armenian,
// Latin Extended Additional and the full-width Latin letters; other characters are left unchanged. It
// does not depend on the C library's locale.

#include <cstdarg>

#include "Types.h"

namespace ZObj {

class CString;

// Code pages known to the foundation itself; others are added by the engine's language tables through
// RegisterCodePageConverter.
const int CP_UTF8_ = 65001;
const int CP_UTF16LE = 1200;
const int CP_UTF16BE = 1201;

class ZOBJ_API CUnicodeString {
public:
	CUnicodeString();
	CUnicodeString(const wchar_t* text);
	CUnicodeString(const wchar_t* text, int length);
	// `count` copies of one character.
	CUnicodeString(wchar_t ch, int count);
	// 8-bit text in a code page (65001 UTF-8, 1200/1201 UTF-16, or a registered one).
	// `length` -1: up to the first zero byte (zero 16-bit unit for UTF-16). An unknown code page is a check
	// error "ERR_BAD_ARGUMENT".
	CUnicodeString(const char* text, int length, int codePage);
	CUnicodeString(const CUnicodeString& other);
	CUnicodeString(CUnicodeString&& other) noexcept;
	~CUnicodeString();
	CUnicodeString& operator=(const CUnicodeString& other);
	CUnicodeString& operator=(CUnicodeString&& other) noexcept;
	CUnicodeString& operator=(const wchar_t* text);

	int Length() const;
	bool IsEmpty() const { return Length() == 0; }
	// Zero-terminated text; never null.
	const wchar_t* Ptr() const;
	operator const wchar_t*() const { return Ptr(); }
	wchar_t operator[](int index) const; // internal error when out of range
	void Empty();

	// Writable buffer of at least `length` characters (plus terminator); ReleaseBuffer sets the length
	// (-1: up to the first zero).
	wchar_t* GetBuffer(int length);
	void ReleaseBuffer(int length = -1);
	void SetLength(int length);

	CUnicodeString& Append(const CUnicodeString& text);
	CUnicodeString& Append(const wchar_t* text, int length);
	CUnicodeString& Append(wchar_t ch);
	CUnicodeString& operator+=(const CUnicodeString& text) { return Append(text); }
	CUnicodeString& operator+=(wchar_t ch) { return Append(ch); }
	void Insert(int position, const CUnicodeString& text);
	void Delete(int position, int count = 1);

	CUnicodeString Mid(int first, int count) const;
	CUnicodeString Mid(int first) const;
	CUnicodeString Left(int count) const;
	CUnicodeString Right(int count) const;

	// Searches return the position or -1; `from` below 0 counts as 0. An empty `text` is never found.
	int Find(wchar_t ch, int from = 0) const;
	int Find(const CUnicodeString& text, int from = 0) const;
	int ReverseFind(wchar_t ch) const;
	int FindOneOf(const CUnicodeString& chars, int from = 0) const;
	int ReverseFindOneOf(const CUnicodeString& chars) const;
	// Replaces every occurrence, left to right without overlaps; returns the number of replacements. An
	// empty `what` replaces nothing.
	int ReplaceAll(const CUnicodeString& what, const CUnicodeString& with);

	CUnicodeString& Trim();
	CUnicodeString& TrimLeft();
	CUnicodeString& TrimRight();
	CUnicodeString& MakeUpper();
	CUnicodeString& MakeLower();
	CUnicodeString MakeUpperCopy() const;
	CUnicodeString MakeLowerCopy() const;

	// Ordinal comparison of the character values: negative, 0 or positive. CmpNoCase compares the folded
	// forms (the lower case of the upper case), so that final and medial sigma, or the micro sign and mu,
	// are equal.
	int Cmp(const CUnicodeString& other) const;
	int CmpNoCase(const CUnicodeString& other) const;
	bool operator==(const CUnicodeString& other) const { return Cmp(other) == 0; }
	bool operator!=(const CUnicodeString& other) const { return Cmp(other) != 0; }
	bool operator<(const CUnicodeString& other) const { return Cmp(other) < 0; }
	// Equal to a zero-terminated text (null counts as empty); no buffer is built.
	bool operator==(const wchar_t* other) const;
	bool operator!=(const wchar_t* other) const { return !(*this == other); }

	// 8-bit text in a code page (see CodePage notes below); an unknown code page is "ERR_BAD_ARGUMENT".
	CString ToCodePage(int codePage) const;
	CString ToUtf8() const;

	// Number text: parse the whole text (white space around it is allowed); false when it is not entirely a
	// number of that kind or does not fit; `result` is left unchanged then. Integers: an optional sign and
	// digits 0-9, a-z / A-Z of the radix (2..36; another radix is an internal error), no prefix such as
	// "0x". Doubles: decimal text with optional fraction and exponent ("-1.5e3"); no "inf" or "nan".
	bool Value(int& result, int radix = 10) const;
	bool Value(unsigned& result, int radix = 10) const;
	bool Value(int64& result, int radix = 10) const;
	bool Value(uint64& result, int radix = 10) const;
	bool Value(double& result) const;
	bool Value(bool& result) const; // "true"/"false"/"1"/"0", any case

	// printf-style formatting, independent of the C library's locale. Conversions: d i u x X o c C s S f F
	// e E g G a A p %, with flags "-+ #0", width and precision (numbers or '*'), and the length modifiers
	// hh h l ll z j t L I I32 I64 (`l` is the platform's long). In this wide format %s (and %ls) takes wide
	// text, %S (and %hs) 8-bit UTF-8 text; %c takes a wide character, %C an 8-bit one. A null text prints
	// "(null)". %n is not supported: it and unknown conversions are copied to the output as written, and
	// consume no argument. Width or precision above MaxFormatField is a check error "ERR_BAD_ARGUMENT".
	static CUnicodeString Format(const wchar_t* format, ...);
	static CUnicodeString FormatV(const wchar_t* format, va_list args);

private:
	struct CBody;
	CBody* body;
	void makeUnique(int capacity);
	void setLength(int length);
	static CBody* emptyBody();
};

// Largest width or precision a format accepts; more is an error, not an allocation of gigabytes.
const int MaxFormatField = 1 << 20;

// The same as CUnicodeString::FormatV, for callers that pass their own argument lists along.
inline CUnicodeString FormatV(const wchar_t* format, va_list args)
{
	return CUnicodeString::FormatV(format, args);
}

ZOBJ_API CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b);
ZOBJ_API CUnicodeString operator+(const CUnicodeString& a, const wchar_t* b);
ZOBJ_API CUnicodeString operator+(const wchar_t* a, const CUnicodeString& b);

// Number to text: digits 0-9 and lower-case a-z for radixes 2..36 (another radix is an internal error),
// a '-' for negative values. A double is written as the shortest decimal text that reads back to the same
// value ("0.1", "1e+300", "-2.5"), "inf", "-inf" or "nan".
ZOBJ_API CUnicodeString UnicodeStr(int value, int radix = 10);
ZOBJ_API CUnicodeString UnicodeStr(int64 value, int radix = 10);
ZOBJ_API CUnicodeString UnicodeStr(unsigned value, int radix = 10);
ZOBJ_API CUnicodeString UnicodeStr(uint64 value, int radix = 10);
ZOBJ_API CUnicodeString UnicodeStr(double value);

// 8-bit text (bytes; UTF-8 by convention, or any code page). May hold zero bytes inside.
class ZOBJ_API CString {
public:
	CString();
	CString(const char* text);
	CString(const char* text, int length);
	CString(char ch, int count);
	CString(const CString& other);
	CString(CString&& other) noexcept;
	~CString();
	CString& operator=(const CString& other);
	CString& operator=(CString&& other) noexcept;

	int Length() const;
	bool IsEmpty() const { return Length() == 0; }
	const char* Ptr() const;
	operator const char*() const { return Ptr(); }
	char operator[](int index) const;
	void Empty();
	char* GetBuffer(int length);
	void ReleaseBuffer(int length = -1);
	void SetLength(int length);

	CString& Append(const char* text, int length);
	CString& Append(const CString& text);
	CString& Append(char ch);
	CString& operator+=(const CString& text) { return Append(text); }
	CString& operator+=(char ch) { return Append(ch); }
	// Clamped like CUnicodeString's.
	CString Mid(int first, int count) const;
	CString Mid(int first) const;
	CString Left(int count) const;
	CString Right(int count) const;
	int Find(char ch, int from = 0) const;
	int Find(const CString& text, int from = 0) const;
	int ReverseFind(char ch) const;
	// Trimming removes ASCII white space (space, \t \n \v \f \r); case changes touch ASCII letters only.
	CString& Trim();
	CString& TrimLeft();
	CString& TrimRight();
	CString& MakeUpper();
	CString& MakeLower();
	int Cmp(const CString& other) const;
	int CmpNoCase(const CString& other) const;
	bool operator==(const CString& other) const { return Cmp(other) == 0; }
	bool operator!=(const CString& other) const { return Cmp(other) != 0; }
	bool operator<(const CString& other) const { return Cmp(other) < 0; }
	bool operator==(const char* other) const;
	bool operator!=(const char* other) const { return !(*this == other); }

	// The same conversions as CUnicodeString::Format, narrow: %s (and %hs) takes 8-bit text, %S (and %ls)
	// wide text written as UTF-8; %c takes an 8-bit character, %C a wide one written as UTF-8. Precision
	// of wide text counts output bytes and never cuts a UTF-8 sequence.
	static CString Format(const char* format, ...);
	static CString FormatV(const char* format, va_list args);

private:
	struct CBody;
	CBody* body;
	void makeUnique(int capacity);
	void setLength(int length);
	static CBody* emptyBody();
};

ZOBJ_API CString operator+(const CString& a, const CString& b);

// Code pages.
// - 65001 UTF-8: an ill-formed sequence (stray continuation byte, overlong form, encoded surrogate, value
//   above U+10FFFF, cut-off sequence) decodes to one U+FFFD per maximal ill-formed part, the way the
//   Unicode standard recommends. Encoding writes a surrogate pair held in two characters as the one code
//   point it stands for; a lone surrogate or a value above U+10FFFF is written as U+FFFD, so the output is
//   always well-formed.
// - 1200 UTF-16LE, 1201 UTF-16BE: an odd trailing byte is ignored; surrogate pairs are combined; a lone
//   surrogate decodes to U+FFFD. Encoding writes characters above U+FFFF as pairs and a lone surrogate or
//   a value above U+10FFFF as U+FFFD.
// No byte-order mark is added or removed.

// Converters of further code pages (the engine's language tables register theirs). `decode` turns bytes
// into characters and must give a default character for bytes it cannot map; `encode` does the reverse.
// The registry keeps the pointer (the structure must outlive its registration) and is safe to use from
// several threads. The built-in code pages above cannot be replaced. Registering an already registered
// code page replaces its converter.
struct CCodePageConverter {
	void (*Decode)(const char* bytes, int length, CUnicodeString& result);
	void (*Encode)(const wchar_t* text, int length, CString& result);
};
ZOBJ_API void RegisterCodePageConverter(int codePage, const CCodePageConverter* converter);
ZOBJ_API void UnregisterCodePageConverter(int codePage);
ZOBJ_API bool IsCodePageSupported(int codePage);

// Unicode white space (the White_Space property): U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000. U+FEFF (byte-order mark, a format
// character) and the zero-width space U+200B are not white space.
ZOBJ_API bool IsSpace(wchar_t ch);
// The simple case mapping described at the top of this file.
ZOBJ_API wchar_t ToUpper(wchar_t ch);
ZOBJ_API wchar_t ToLower(wchar_t ch);

// Hash of a text for hash tables: FNV-1a over the 32-bit characters (each character is xored in whole,
// then multiplied by the FNV prime 16777619, from the offset basis 2166136261), followed by the 32-bit
// finaliser of MurmurHash3 so that every bit of the input reaches the low bits that tables index by.
// Equal texts have equal hashes; the value is the same in every process and build.
ZOBJ_API unsigned GetUnicodeStringHash(const CUnicodeString& text);
ZOBJ_API unsigned GetUnicodeStringHash(const wchar_t* text, int length);

} // namespace ZObj

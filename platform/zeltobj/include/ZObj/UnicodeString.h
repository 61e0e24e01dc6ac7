#pragma once
// Reference-counted strings: CUnicodeString holds 32-bit characters (wchar_t), CString 8-bit bytes.
// Copies share one buffer until one of them is changed. The buffer is taken from the memory manager that
// is current when the text is built and always returns to it.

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

	int Find(wchar_t ch, int from = 0) const;
	int Find(const CUnicodeString& text, int from = 0) const;
	int ReverseFind(wchar_t ch) const;
	int FindOneOf(const CUnicodeString& chars, int from = 0) const;
	int ReverseFindOneOf(const CUnicodeString& chars) const;
	// Replaces every occurrence; returns the number of replacements.
	int ReplaceAll(const CUnicodeString& what, const CUnicodeString& with);

	CUnicodeString& Trim();
	CUnicodeString& TrimLeft();
	CUnicodeString& TrimRight();
	CUnicodeString& MakeUpper();
	CUnicodeString& MakeLower();
	CUnicodeString MakeUpperCopy() const;
	CUnicodeString MakeLowerCopy() const;

	// Ordinal comparison: negative, 0 or positive.
	int Cmp(const CUnicodeString& other) const;
	int CmpNoCase(const CUnicodeString& other) const;
	bool operator==(const CUnicodeString& other) const { return Cmp(other) == 0; }
	bool operator!=(const CUnicodeString& other) const { return Cmp(other) != 0; }
	bool operator<(const CUnicodeString& other) const { return Cmp(other) < 0; }

	// 8-bit text in a code page.
	CString ToCodePage(int codePage) const;
	CString ToUtf8() const;

	// Number text: parse the whole (trimmed) text; false when it is not a number of that kind.
	bool Value(int& result, int radix = 10) const;
	bool Value(int64& result, int radix = 10) const;
	bool Value(double& result) const;
	bool Value(bool& result) const; // "true"/"false"/"1"/"0", any case

	static CUnicodeString Format(const wchar_t* format, ...);

private:
	struct CBody;
	CBody* body;
	void makeUnique(int capacity);
};

CUnicodeString ZOBJ_API operator+(const CUnicodeString& a, const CUnicodeString& b);

// Number to text.
ZOBJ_API CUnicodeString UnicodeStr(int value, int radix = 10);
ZOBJ_API CUnicodeString UnicodeStr(int64 value, int radix = 10);
ZOBJ_API CUnicodeString UnicodeStr(unsigned value, int radix = 10);
ZOBJ_API CUnicodeString UnicodeStr(double value);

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

	CString& Append(const char* text, int length);
	CString& Append(const CString& text);
	CString& Append(char ch);
	CString& operator+=(const CString& text) { return Append(text); }
	CString Mid(int first, int count) const;
	CString Mid(int first) const;
	int Find(char ch, int from = 0) const;
	int Find(const CString& text, int from = 0) const;
	CString& Trim();
	CString& TrimRight();
	CString& MakeUpper();
	int Cmp(const CString& other) const;
	int CmpNoCase(const CString& other) const;
	bool operator==(const CString& other) const { return Cmp(other) == 0; }
	bool operator!=(const CString& other) const { return Cmp(other) != 0; }
	bool operator<(const CString& other) const { return Cmp(other) < 0; }

	static CString Format(const char* format, ...);

private:
	struct CBody;
	CBody* body;
	void makeUnique(int capacity);
};

// Converters of further code pages (the engine's language tables register theirs). `decode` turns bytes
// into characters and must give a default character for bytes it cannot map; `encode` does the reverse.
struct CCodePageConverter {
	void (*Decode)(const char* bytes, int length, CUnicodeString& result);
	void (*Encode)(const wchar_t* text, int length, CString& result);
};
ZOBJ_API void RegisterCodePageConverter(int codePage, const CCodePageConverter* converter);
ZOBJ_API void UnregisterCodePageConverter(int codePage);
ZOBJ_API bool IsCodePageSupported(int codePage);

ZOBJ_API bool IsSpace(wchar_t ch);
ZOBJ_API unsigned GetUnicodeStringHash(const CUnicodeString& text);
ZOBJ_API unsigned GetUnicodeStringHash(const wchar_t* text, int length);

} // namespace ZObj

#pragma once
// Code pages: conversions between wide strings and bytes in fifteen single- and double-byte code pages,
// and UTF-8 under the number 65001 (which has no row of its own).
//
// All data is static and read-only; every operation works on any thread, with or without an engine
// session. Decoding never fails on ordinary input: a byte sequence that a code page does not assign gives
// the default character "?", one per unassigned sequence. Encoding never fails either: characters without
// an encoding become the default character and the exact encoders report it through their result.
// Misuse (unlisted numbers and names, null pointers, negative lengths) is an internal error.

#include "Grinfo/Utf8.h"

#include <ZObj/UnicodeString.h>

#include <vector>

const ZObj::uint32 Utf8CodePage = 65001;
// Code page of the names of the language and script tables.
const ZObj::uint32 NamesCodePage = 1251;

// Kinds of the kind mask, by bit number.
enum TCodePageKind { CPK_Windows = 0, CPK_Dos = 1, CPK_Iso = 3 };

class CCodePageList : public std::vector<ZObj::uint32> {
public:
	// Replaces the contents with the 15 numbers in bucket order.
	void FillAll();
};

bool IsKnownCodePage(ZObj::uint32 number);
bool IsKnownCodePageNameA(const char* name);
bool IsKnownCodePageName(const wchar_t* name);
ZObj::uint32 GetCodePageByNameA(const char* name);
ZObj::uint32 GetCodePageByName(const wchar_t* name);
const char* GetCodePageNameA(ZObj::uint32 number);
ZObj::CUnicodeString GetCodePageName(ZObj::uint32 number);
int GetCodePageMaxCharSize(ZObj::uint32 number);
bool IsMultiByteCodePage(ZObj::uint32 number);
bool IsCodePageOfKind(ZObj::uint32 number, int bit);
char GetCodePageDefaultChar(ZObj::uint32 number);
ZObj::uint32 GetNamesCodePage();
// Constant answer of the code-page component (the number of unassigned characters of its Unicode tables).
int GetCodePageComponentConstant();

// Bytes that form the first character of a zero-terminated string.
int GetCharByteLength(const char* text, ZObj::uint32 number);
// Character of one single byte; 0 for byte 0, for lead bytes and for single bytes without a character.
wchar_t DecodeByte(unsigned char byte, ZObj::uint32 number);

ZObj::CUnicodeString CodePageToWide(const char* bytes, int length, ZObj::uint32 number);
// Writes at most `length` characters; returns the number written.
int CodePageToWideBuffer(const char* bytes, wchar_t* wide, int length, ZObj::uint32 number);
ZObj::CUnicodeString DecodeCodePageString(const ZObj::CString& text, ZObj::uint32 number);

// The exact byte string of a character (zero-terminated, static), or null.
const char* GetCharBytes(wchar_t ch, ZObj::uint32 number);
// The best-fit byte string, or the default character as a one-byte string.
const char* GetCharBytesBestFit(wchar_t ch, ZObj::uint32 number);

// One byte per character; false when some character had no one-byte exact encoding.
bool WideToCodePage(const wchar_t* wide, char* bytes, int length, ZObj::uint32 number);
void WideToCodePageBestFitBuffer(const wchar_t* wide, char* bytes, int length, ZObj::uint32 number);
// Whole byte strings (two bytes for some characters of 932); false when a character was replaced.
bool WideToCodePageString(const ZObj::CUnicodeString& wide, ZObj::CString& text, ZObj::uint32 number);
ZObj::CString WideToCodePageBestFit(const ZObj::CUnicodeString& wide, ZObj::uint32 number);
// Re-encodes with the target's best fit; the same string when the numbers are equal or it is empty.
ZObj::CString ConvertCodePage(const ZObj::CString& text, ZObj::uint32 source, ZObj::uint32 target);

// 65001 selects UTF-8; other numbers the code pages above.
bool EncodeString(const ZObj::CUnicodeString& wide, ZObj::CString& text, ZObj::uint32 number);
ZObj::CUnicodeString DecodeBytes(const ZObj::CString& text, ZObj::uint32 number);

int WideToUtf8(const ZObj::CUnicodeString& wide, ZObj::CString& bytes);
int Utf8ToWide(const ZObj::CString& bytes, ZObj::CUnicodeString& wide);
int Utf8CharToWide(const unsigned char* bytes, int length, ZObj::CUnicodeString& wide);
int Utf8ToCodePoints(const ZObj::CString& bytes, CCodePointArray& codePoints);
int CodePointsToUtf8(const CCodePointArray& codePoints, ZObj::CString& bytes);
int WideStringToCodePoints(const ZObj::CUnicodeString& wide, CCodePointArray& codePoints);
int CodePointsToWideString(const CCodePointArray& codePoints, ZObj::CUnicodeString& wide);
int SwapWideStringBytes(ZObj::CUnicodeString& wide);
void SwapCodePointBytes(CCodePointArray& codePoints);

// Narrow text of a wide name in the names code page; internal error (source `source`) when a character
// cannot be written there. Stops at the first zero character.
ZObj::CString NameToNarrow(const wchar_t* name, const char* source);

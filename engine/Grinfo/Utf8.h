#pragma once
// UTF-8 conversion of the engine's wide strings.
//
// Wide strings hold one 32-bit unit per UTF-16 code unit: a character above U+FFFF is stored as a high and
// a low surrogate, one per unit. The decoders accept the well-formed UTF-8 sequences plus the encoded
// surrogates (lead byte ED takes every continuation byte), so a wide string that carries lone surrogates
// survives a round trip. Invalid input is never an error: every converter stops at the first position it
// cannot convert and returns how far it got; the caller compares that count with the input length.

#include <ZObj/UnicodeString.h>

#include <vector>

// A zero-terminated array of code points (the terminator is part of what the decoders append).
typedef std::vector<ZObj::uint32> CCodePointArray;

// Decodes the sequence at the start of `bytes`. `length` is the available length on entry and the used
// length (1 to 4) on success. False when the first byte cannot start a sequence, a continuation byte is
// out of range or the input ends early. Null bytes or a length below 1 are internal errors.
bool DecodeUtf8Sequence(const unsigned char* bytes, int& length, ZObj::uint32& codePoint);

// Decodes `length` bytes into units appended at `out` (room for `length` units is enough). Returns the
// number of bytes decoded; `unitCount` receives the number of units written.
int DecodeUtf8ToUnits(const unsigned char* bytes, int length, wchar_t* out, int& unitCount);

// Decodes the whole byte string into `wide` (emptied first). Returns the number of bytes decoded.
int DecodeUtf8ToWide(const ZObj::CString& bytes, ZObj::CUnicodeString& wide);
// Decodes one sequence and appends it to `wide` without emptying it. Returns the bytes used, 0 when the
// sequence does not decode. A length of 0 or less is an internal error.
int DecodeUtf8CharToWide(const unsigned char* bytes, int length, ZObj::CUnicodeString& wide);

// Encodes `length` units, joining surrogate pairs, into bytes appended to `bytes` (emptied first by the
// string form). Returns the number of units encoded; stops before a high surrogate without its low partner,
// before a lone low surrogate and before a unit above U+10FFFF. A unit that holds a character above U+FFFF
// whole (as caller text may) is encoded as that character.
int EncodeUnitsToUtf8(const wchar_t* units, int length, ZObj::CString& bytes);
int EncodeWideToUtf8(const ZObj::CUnicodeString& wide, ZObj::CString& bytes);
// Appends the 1 to 4 bytes of one code point; U+110000 and above is an internal error.
void EncodeCodePointToUtf8(ZObj::uint32 codePoint, ZObj::CString& bytes);

// Decodes into code points and appends a terminating 0. Returns the number of bytes decoded.
int DecodeUtf8ToCodePoints(const ZObj::CString& bytes, CCodePointArray& codePoints);
// Encodes up to the first 0 or the end of the array. Returns the number of code points encoded.
int EncodeCodePointsToUtf8(const CCodePointArray& codePoints, ZObj::CString& bytes);
// Joins surrogate pairs (stopping as EncodeWideToUtf8 does) and appends a terminating 0. Returns the
// number of units consumed.
int WideToCodePoints(const ZObj::CUnicodeString& wide, CCodePointArray& codePoints);
// Up to the first 0 or the end of the array; code points above U+FFFF become surrogate pairs, above
// U+10FFFF are internal errors. Returns the number of elements written.
int CodePointsToWide(const CCodePointArray& codePoints, ZObj::CUnicodeString& wide);

// Reverses the bytes of every unit in place (little- to big-endian UTF-32 and back), then cuts the string
// at its first zero unit. Returns the new length.
int SwapWideStringByteOrder(ZObj::CUnicodeString& wide);
void SwapCodePointArrayByteOrder(CCodePointArray& codePoints);

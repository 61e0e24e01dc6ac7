#pragma once
// Text tools over wide strings and files: lines, wrapping, splitting, escaping, number text, and text
// files in UTF-16 (code pages 1200 and 1201), UTF-8 (65001) or another code page of the foundation.
// Malformed text is never an error: lone surrogates pass through, zero characters become spaces, bad
// escapes are copied literally. Null pointers and negative sizes are internal errors.

#include "Morvane/src/MorvaneApi.h"

#include <ZObj/Array.h>
#include <ZObj/File.h>

namespace Morvane {
namespace TextTools {

// Flags of Split.
enum TSplitFlags { SF_TrimParts = 0x1, SF_SkipEmptyParts = 0x2 };

MORVANE_API void SplitIntoLines(const wchar_t* text, ZObj::CArray<ZObj::CUnicodeString>& lines);
MORVANE_API ZObj::CUnicodeString WrapText(const wchar_t* text, const wchar_t* separator, int maxLineLength);
MORVANE_API ZObj::CUnicodeString PrefixLines(const wchar_t* text, const wchar_t* prefix);
MORVANE_API ZObj::CUnicodeString Trimmed(const ZObj::CUnicodeString& text);
MORVANE_API ZObj::CUnicodeString Join(const ZObj::CArray<ZObj::CUnicodeString>& parts, const wchar_t* separator);
MORVANE_API void Split(const wchar_t* text, const wchar_t* delimiter, ZObj::CArray<ZObj::CUnicodeString>& parts,
					   int flags);
// Control characters, the escape character and the given ones become the escape character and four (or
// more) upper-case hexadecimal digits.
MORVANE_API ZObj::CUnicodeString EscapeChars(const ZObj::CUnicodeString& text, const wchar_t* charsToEscape,
											 wchar_t escapeChar);
MORVANE_API ZObj::CUnicodeString UnescapeChars(const ZObj::CUnicodeString& text, wchar_t escapeChar);
MORVANE_API ZObj::CUnicodeString DoubleToString(double value, int precision, bool trimZeros);

// The code page of a byte-order mark, else the default.
MORVANE_API int DetectCodePage(const ZObj::uint8* data, int size, int defaultCodePage);
MORVANE_API ZObj::CUnicodeString DecodeText(const ZObj::uint8* data, int size, int defaultCodePage);
// The file's bytes from its current position, as many as its length says.
MORVANE_API ZObj::CUnicodeString ReadText(ZObj::CBaseFile* file, int defaultCodePage);
// The file's bytes until a read delivers none; for files without a usable length.
MORVANE_API ZObj::CUnicodeString ReadTextStream(ZObj::CBaseFile* file, int defaultCodePage);
MORVANE_API ZObj::CUnicodeString LoadTextFile(const ZObj::CUnicodeString& path, int defaultCodePage);
MORVANE_API ZObj::CUnicodeString LoadTextResource(const wchar_t* name, const wchar_t* type, int defaultCodePage,
												  void* module);
// UTF-16 and UTF-8 start with a byte-order mark when the file is at position 0.
MORVANE_API void WriteText(ZObj::CBaseFile* file, const ZObj::CUnicodeString& text, int codePage);
MORVANE_API void SaveTextFile(const ZObj::CUnicodeString& path, const ZObj::CUnicodeString& text, int codePage);

} // namespace TextTools
} // namespace Morvane

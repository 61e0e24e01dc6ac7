#pragma once
// One decoded character of any barcode decoder, and the common ways to append such letters: from
// Unicode characters, from bytes in a code page and from raw bytes shown as hexadecimal digits.

#include <ZObj/Array.h>
#include <ZObj/StringTools.h>
#include <ZObj/Types.h>
#include <ZObj/UnicodeString.h>

namespace Barcodes_PAVO4 {

// Letter flags.
const ZObj::uint32 LetterPlain = 0;
const ZObj::uint32 LetterHexDigit = 1;
const ZObj::uint32 LetterUnknown = 2;

struct CBarcodeLetter {
	// Unicode (UTF-32) character.
	ZObj::uint32 Code;
	ZObj::int16 Attribute;
	ZObj::uint32 Reserved[4];
	ZObj::uint32 Flags;
};

typedef ZObj::CArray<CBarcodeLetter> CBarcodeLetterArray;

// Latin-1, the code page for byte data when the request names none the tables know.
const int LatinIsoCodePage = 28591;
// The code page of DOS text, the fallback of the stacked-code decoders.
const int UsMsdosCodePage = 437;
const int BarcodeUtf8CodePage = 65001;

namespace LangInfoHelper {

// Appends one letter; a code of 0 becomes the running request's unknown-letter character (flags 2).
void AddLetter(ZObj::uint32 code, CBarcodeLetterArray& letters);
void AddLetterList(const ZObj::CUnicodeString& text, CBarcodeLetterArray& letters);
void AddCodePageChar(unsigned char byte, int codePage, CBarcodeLetterArray& letters);
// Bytes decoded in the code page; every zero byte gives one unknown letter, and each stretch between
// zero bytes is decoded on its own. Bytes the code page cannot decode become unknown letters too.
void AddCodePageString(const unsigned char* bytes, int count, int codePage, CBarcodeLetterArray& letters);
// Two upper-case hexadecimal digit letters (flags 1).
void AddHexByte(int value, CBarcodeLetterArray& letters);
void AddLetters(const unsigned char* bytes, int count, CBarcodeLetterArray& letters);
// 65001 and every code page of the language tables.
bool IsSupportedCodePage(int codePage);
// The request's code page when it is supported, else the fallback.
int ResolveCodePage(int codePage, int fallback = LatinIsoCodePage);

} // namespace LangInfoHelper

} // namespace Barcodes_PAVO4

#include "BarcodeLetter.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <LangInfo/inc/CodePages.h>

namespace Barcodes_PAVO4 {

namespace LangInfoHelper {

namespace {

const wchar_t HexDigits[] = L"0123456789ABCDEF";

void appendLetter(ZObj::uint32 code, ZObj::uint32 flags, CBarcodeLetterArray& letters)
{
	CBarcodeLetter letter = {};
	letter.Code = code;
	letter.Flags = flags;
	letters.Add(letter);
}

void appendDecoded(const unsigned char* bytes, int count, int codePage, CBarcodeLetterArray& letters)
{
	if (count <= 0) {
		return;
	}
	const ZObj::CUnicodeString text =
		DecodeBytes(ZObj::CString(reinterpret_cast<const char*>(bytes), count), static_cast<ZObj::uint32>(codePage));
	AddLetterList(text, letters);
}

} // namespace

void AddLetter(ZObj::uint32 code, CBarcodeLetterArray& letters)
{
	if (code == 0) {
		appendLetter(GetBarcodeContext().UnknownLetter, LetterUnknown, letters);
	} else {
		appendLetter(code, LetterPlain, letters);
	}
}

void AddLetterList(const ZObj::CUnicodeString& text, CBarcodeLetterArray& letters)
{
	for (int i = 0; i < text.Length(); i++) {
		AddLetter(static_cast<ZObj::uint32>(text[i]), letters);
	}
}

void AddCodePageChar(unsigned char byte, int codePage, CBarcodeLetterArray& letters)
{
	if (byte == 0) {
		AddLetter(0, letters);
		return;
	}
	appendDecoded(&byte, 1, ResolveCodePage(codePage), letters);
}

void AddCodePageString(const unsigned char* bytes, int count, int codePage, CBarcodeLetterArray& letters)
{
	// Zero bytes are data too: each becomes one unknown letter, and the stretches between them are
	// decoded on their own so that no multi-byte sequence spans one.
	const int page = ResolveCodePage(codePage);
	int start = 0;
	for (int i = 0; i < count; i++) {
		if (bytes[i] == 0) {
			appendDecoded(bytes + start, i - start, page, letters);
			AddLetter(0, letters);
			start = i + 1;
		}
	}
	appendDecoded(bytes + start, count - start, page, letters);
}

void AddHexByte(int value, CBarcodeLetterArray& letters)
{
	if (value < 0 || value > 255) {
		ZObj::GenerateInternalError(0, L"byte value out of range", L"Barcode/Common/LangInfoHelper", __FILE__, __LINE__,
									value);
	}
	appendLetter(static_cast<ZObj::uint32>(HexDigits[value >> 4]), LetterHexDigit, letters);
	appendLetter(static_cast<ZObj::uint32>(HexDigits[value & 15]), LetterHexDigit, letters);
}

void AddLetters(const unsigned char* bytes, int count, CBarcodeLetterArray& letters)
{
	for (int i = 0; i < count; i++) {
		AddHexByte(bytes[i], letters);
	}
}

bool IsSupportedCodePage(int codePage)
{
	return codePage == BarcodeUtf8CodePage || (codePage > 0 && IsKnownCodePage(static_cast<ZObj::uint32>(codePage)));
}

int ResolveCodePage(int codePage, int fallback)
{
	return IsSupportedCodePage(codePage) ? codePage : fallback;
}

} // namespace LangInfoHelper

} // namespace Barcodes_PAVO4

#include "MatrixLetters.h"

#include <LangInfo/inc/CodePages.h>

namespace Barcodes_PAVO4 {

void CMatrixLetters::AddAscii(const char* text)
{
	for (; *text != 0; text++) {
		AddLetter(static_cast<unsigned char>(*text));
	}
}

void CMatrixLetters::AddCodePageString(const std::string& bytes, ZObj::uint32 codePage)
{
	size_t start = 0;
	while (start < bytes.size()) {
		size_t end = bytes.find('\0', start);
		if (end == std::string::npos) {
			end = bytes.size();
		}
		if (end > start) {
			const ZObj::CString part(bytes.data() + start, static_cast<int>(end - start));
			const ZObj::CUnicodeString wide = DecodeBytes(part, codePage);
			for (int i = 0; i < wide.Length(); i++) {
				AddLetter(static_cast<ZObj::uint32>(wide.Ptr()[i]));
			}
		}
		if (end < bytes.size()) {
			AddLetter(0);
		}
		start = end + 1;
	}
}

std::string CMatrixLetters::ToUtf8() const
{
	std::string text;
	for (const TMatrixLetter& letter : *this) {
		const ZObj::uint32 c = letter.Code;
		if (c < 0x80) {
			text += static_cast<char>(c);
		} else if (c < 0x800) {
			text += static_cast<char>(0xC0 | (c >> 6));
			text += static_cast<char>(0x80 | (c & 0x3F));
		} else if (c < 0x10000) {
			text += static_cast<char>(0xE0 | (c >> 12));
			text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			text += static_cast<char>(0x80 | (c & 0x3F));
		} else {
			text += static_cast<char>(0xF0 | (c >> 18));
			text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
			text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			text += static_cast<char>(0x80 | (c & 0x3F));
		}
	}
	return text;
}

bool IsSupportedCodePage(ZObj::uint32 codePage)
{
	return codePage == Utf8CodePage || (codePage != 0 && IsKnownCodePage(codePage));
}

ZObj::uint32 DefaultByteCodePage()
{
	return GetCodePageByNameA("Latin_ISO");
}

} // namespace Barcodes_PAVO4

#pragma once
// The letters that the matrix decoders produce, before the recognizer stores them as barcode letters, and
// the conversion of decoded bytes into letters through a code page.

#include <ZObj/Types.h>

#include <string>
#include <vector>

namespace Barcodes_PAVO4 {

// Kinds of a letter: an ordinary character, a hexadecimal digit of a byte, or a byte that no character
// stands for.
enum TMatrixLetterKind { MLK_Ordinary = 0, MLK_Hexadecimal = 1, MLK_Unknown = 2 };

struct TMatrixLetter {
	ZObj::uint32 Code;
	int Kind;
};

class CMatrixLetters : public std::vector<TMatrixLetter> {
public:
	void AddLetter(ZObj::uint32 code) { push_back(TMatrixLetter{code, MLK_Ordinary}); }
	void AddAscii(const char* text);
	// Converts the bytes with the code page (65001 for UTF-8) and appends one letter per character. A zero
	// byte is kept as the letter 0, so binary data survives the conversion.
	void AddCodePageString(const std::string& bytes, ZObj::uint32 codePage);
	// The letters as UTF-8, for tests and tools.
	std::string ToUtf8() const;
};

// True for code pages that byte data can be converted with: 65001 and the code pages of the language tables.
bool IsSupportedCodePage(ZObj::uint32 codePage);

// The code page for byte data when the symbol says nothing else.
ZObj::uint32 DefaultByteCodePage();

} // namespace Barcodes_PAVO4

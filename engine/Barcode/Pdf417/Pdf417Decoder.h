#pragma once
// Turns the code-word matrix of a stacked symbol into text: corrects it over the field of 929 elements,
// then expands the text, byte and numeric compaction modes, the character-set switches and the macro
// control block. Every part of the output is tied to the code words that produced it (spans), so that the
// caller can place each letter on the image.

#include <Barcode/Common/BarcodeLetter.h>
#include <ZObj/Array.h>
#include <ZObj/FastArray.h>

namespace Barcodes_PAVO4 {

// Code words 900 and above steer the decoding.
const int FirstControlCodeWord = 900;

// Code words [first, end) that produced letters [first, end); indices keep their low 16 bits.
class CPDF417LetterSpan {
public:
	CPDF417LetterSpan() : codeWords(0), letters(0) {}
	CPDF417LetterSpan(int firstCodeWord, int endCodeWord, int firstLetter, int endLetter)
		: codeWords(pack(firstCodeWord, endCodeWord)), letters(pack(firstLetter, endLetter))
	{}
	int FirstCodeWord() const { return static_cast<int>(codeWords & 0xFFFF); }
	int EndCodeWord() const { return static_cast<int>(codeWords >> 16); }
	int FirstLetter() const { return static_cast<int>(letters & 0xFFFF); }
	int EndLetter() const { return static_cast<int>(letters >> 16); }

private:
	unsigned codeWords;
	unsigned letters;

	static unsigned pack(int low, int high)
	{
		return (static_cast<unsigned>(low) & 0xFFFF) | ((static_cast<unsigned>(high) & 0xFFFF) << 16);
	}
};
static_assert(sizeof(CPDF417LetterSpan) == 8, "a span is two 32-bit words");

typedef ZObj::CFastArray<CPDF417LetterSpan, 200> CPDF417LetterSpans;

// Where the decoded characters go. The engine's implementation appends barcode letters (unknown letters
// for undecodable bytes, hexadecimal digit letters for raw bytes).
class IPDF417LetterWriter {
public:
	virtual ~IPDF417LetterWriter() = default;
	virtual int LetterCount() const = 0;
	// One byte decoded in the code page.
	virtual void AddCodePageChar(unsigned char byte, int codePage) = 0;
	// A byte string decoded in the code page.
	virtual void AddCodePageString(const unsigned char* bytes, int count, int codePage) = 0;
	// Raw bytes, two hexadecimal digits each.
	virtual void AddHexBytes(const unsigned char* bytes, int count) = 0;
};

// The decoded text of a symbol: barcode letters (unknown letters for undecodable bytes, hexadecimal
// digit letters for raw bytes) and the code words behind each part of them.
class CPDF417DecodedText : public IPDF417LetterWriter {
public:
	CBarcodeLetterArray Letters;
	CPDF417LetterSpans Spans;

	int LetterCount() const override { return Letters.Size(); }
	void AddCodePageChar(unsigned char byte, int codePage) override
	{
		LangInfoHelper::AddCodePageChar(byte, codePage, Letters);
	}
	void AddCodePageString(const unsigned char* bytes, int count, int codePage) override
	{
		LangInfoHelper::AddCodePageString(bytes, count, codePage, Letters);
	}
	void AddHexBytes(const unsigned char* bytes, int count) override
	{
		LangInfoHelper::AddLetters(bytes, count, Letters);
	}
};

// The code words read from a symbol: RowCount rows of DataColumns code words each, in reading order,
// ErasedCodeWord where a code word could not be read.
struct CPDF417CodeWordMatrix {
	int RowCount = 0;
	int DataColumns = 0;
	// 0 .. 8: the symbol has 2^(level + 1) error-correction code words.
	int ErrorCorrectionLevel = 0;
	ZObj::CArray<int> CodeWords;
};

// One decoding attempt of one symbol.
class CBarcodePDF417Recognizer {
public:
	CBarcodePDF417Recognizer(const CPDF417CodeWordMatrix& matrix, int codePage, bool convertBytesWithCodePage);

	// Reads and corrects the matrix, then decodes it. False when either fails; the letters and spans
	// appended before a failure stay.
	bool Recognize(IPDF417LetterWriter& letters, CPDF417LetterSpans& spans);
	bool Recognize(CPDF417DecodedText& text)
	{
		text.Letters.DeleteAll();
		return Recognize(text, text.Spans);
	}
	// Reads and corrects the matrix into CodeWords.
	bool ReadCodeWords();
	// Interprets CodeWords.
	bool DecodeCodeWords(IPDF417LetterWriter& letters, CPDF417LetterSpans& spans, int codePage);

	bool ConvertBytesWithCodePage;
	int CodePage;
	const CPDF417CodeWordMatrix* Model;
	// The data code words in reading order, the symbol length descriptor first.
	ZObj::CArray<int> CodeWords;

	// Base-900 numbers as digits of another base, most significant first; false when the value needs more
	// than `maxDigits` digits.
	static bool Base900ToBase256(const int* codeWords, int count, ZObj::CFastArray<int, 8>& digits);
	static void Base900ToBase10(const int* codeWords, int count, ZObj::CFastArray<int, 48>& digits);

private:
	struct CState;

	bool ApplyControlCodeWord(CState& state);
	void DecodeTextCodeWord(CState& state, int codeWord);
	bool DecodeByteCompaction(CState& state, int mode, int begin, int end);
	bool DecodeNumericCompaction(CState& state, int begin, int end);
	bool DecodeMacroControlBlock(CState& state, int end);
	bool DecodeMacroOptionalFields(CState& state, int end);
	void addSpan(CState& state, int firstCodeWord, int endCodeWord, int firstLetter);
};

} // namespace Barcodes_PAVO4

#pragma once
// The interpreter of a sampled Aztec symbol's data layers: it reads the code words the layers hold, corrects
// them with the Reed-Solomon code of their word size and turns the data words into letters through the
// character modes, their latches and shifts, Binary Shift runs and FLG(n) designators.

#include "AztecRecResult.h"

#include <Barcode/Matrix/MatrixLetters.h>

#include <string>
#include <vector>

namespace Barcodes_PAVO4 {

class CAztecSymbol;

// A code of a character mode: the characters it stands for (null for a function code) and the decoding
// state after it.
struct TAztecCodeEntry {
	int Code;
	const char* Text;
	int NextState;
};

class CAztecRecResultInterpreter {
public:
	// `codePage` converts Binary Shift bytes until an ECI names another; with `bytesAsText` off every byte
	// becomes its two hexadecimal digits.
	CAztecRecResultInterpreter(unsigned codePage, bool bytesAsText);

	// Reads the mode message, the layers and the text; false when any stage fails.
	bool Interpret(const CAztecSymbol& symbol, CMatrixLetters& letters);
	// Reads the layers and the text of a sampled matrix whose mode message gave L layers and D data words.
	bool Interpret(const CSquareBarcodeAztecRecResult& matrix, int layers, int dataWords, CMatrixLetters& letters);

	// Stages, for tests: the code words of the layers in message order, their correction to the D data
	// words, and the text of data words of w bits.
	static std::vector<int> ReadLayerCodewords(const CAztecSymbol& symbol, int layers, int& codewordSize);
	// Empty when the matrix is not the size L layers need.
	static std::vector<int> ReadLayerCodewords(const CSquareBarcodeAztecRecResult& matrix, int layers, bool full,
											   int& codewordSize);
	static bool CorrectCodewords(std::vector<int>& codewords, int codewordSize, int dataWords);
	// The decoding loop over corrected data words; starts in Upper with the interpreter's code page.
	bool DecodeStoredText(const std::vector<int>& dataWords, int codewordSize, CMatrixLetters& letters);

	// The table entry of a code in a decoding state; moves the state on (a shift returns to its mode).
	static const TAztecCodeEntry& LookupCode(int code, int& state);
	// The code page of an ECI number; false when byte data cannot be converted with it.
	static bool GetEciCodePage(int eci, unsigned& codePage);

	int GetLayers() const { return layers; }
	int GetDataWords() const { return dataWordCount; }
	bool IsGs1() const { return gs1; }

private:
	// Decoding of one call: the position in the data, the state, the current code page and the bytes not yet
	// converted with it.
	struct CTextState;

	// One mode code, or the FLG(n) that a Punct code 0 starts.
	bool DecodeCharacter(CTextState& text, CMatrixLetters& letters);
	// One Binary Shift run: its length and bytes; the state returns to the mode that issued it.
	bool DecodeBinaryShift(CTextState& text, CMatrixLetters& letters);
	// FLG(n): FNC1 for n = 0, else an ECI designator of n digits.
	bool DecodeFlg(CTextState& text, CMatrixLetters& letters);

	unsigned codePage;
	bool bytesAsText;
	int layers;
	int dataWordCount;
	bool gs1;
};

} // namespace Barcodes_PAVO4

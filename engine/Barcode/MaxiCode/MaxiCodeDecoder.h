#pragma once
// Turns the 144 six-bit code words of a MaxiCode symbol into letters: Reed-Solomon correction of the primary
// and the two interleaved secondary halves, the mode, the structured carrier message of modes 2 and 3,
// structured append, and the message text through the code sets.

#include <Barcode/Matrix/MatrixLetters.h>

#include <string>
#include <vector>

namespace Barcodes_PAVO4 {

const int MaxiCodeCodewordCount = 144;

class CMaxiCodeDecoder {
public:
	// `codeWords` must hold 144 values; `codePage` converts the text until an ECI names another.
	CMaxiCodeDecoder(const std::vector<int>& codeWords, unsigned codePage);

	bool Decode();
	const CMatrixLetters& Letters() const { return letters; }
	int GetMode() const { return mode; }
	bool HasStructuredAppend() const { return structuredAppend; }
	int GetAppendPosition() const { return appendPosition; }
	int GetAppendCount() const { return appendCount; }

	// The value in decimal, zeros in front up to `width` digits.
	static std::string FormatNumber(int width, long long value);

private:
	bool CorrectPrimaryMessage();
	bool CorrectSecondaryMessage();
	// One of the two interleaved halves of the secondary message, in place.
	static bool CorrectSecondaryHalf(std::vector<int>& half, int dataWords, int correctable);
	bool DecodeStructuredCarrierMessage();
	bool DecodeText(size_t start);
	// The commands at data entry `i`, which they move past their words.
	bool DecodeNumericShift(size_t& i);
	bool DecodeEciChange(size_t& i);
	// Puts the text's transportation header, when it starts with one, before the carrier message `primary`.
	void MoveTransportHeader(const CMatrixLetters& primary);
	void Flush();
	void AddNumber(int width, long long value);

	std::vector<int> codeWords;
	std::vector<int> data;
	int mode;
	bool structuredAppend;
	int appendPosition;
	int appendCount;
	unsigned codePage;
	std::string pending;
	CMatrixLetters letters;
};

} // namespace Barcodes_PAVO4

#pragma once
// Turns the corrected data words of a Data Matrix ECC 200 symbol into letters: the ASCII, C40, Text,
// ANSI X12, EDIFACT and Base 256 encodation schemes, Upper Shift, ECI designators, FNC1, structured append
// and the two macro headers.

#include <Barcode/Matrix/MatrixLetters.h>

#include <string>
#include <vector>

namespace Barcodes_PAVO4 {

class CDataMatrixSchemeDecoder {
public:
	// `codePage` converts the bytes until an ECI names another.
	explicit CDataMatrixSchemeDecoder(unsigned codePage);

	// Decodes the first n entries of the code words (data words, check words following). False for no
	// data words, all-zero data, and data that no encoder writes; the letters are then empty.
	bool Decode(const std::vector<int>& codeWords, int n);
	const CMatrixLetters& Letters() const { return letters; }
	bool IsGs1() const { return gs1; }

private:
	bool DecodeC40Text(const std::vector<int>& words, int n, size_t& p, bool text);
	bool DecodeX12(const std::vector<int>& words, int n, size_t& p);
	bool DecodeEdifact(const std::vector<int>& words, int n, size_t& p);
	bool DecodeBase256(const std::vector<int>& words, int n, size_t& p);
	bool DecodeEci(const std::vector<int>& words, size_t& p);
	void AddFnc1(bool first);
	void Flush();

	unsigned codePage;
	std::string bytes;
	CMatrixLetters letters;
	bool gs1;
};

} // namespace Barcodes_PAVO4

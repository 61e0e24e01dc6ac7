#pragma once
// The digit string of a bank stamp from its row readings. Every row carries a left and a right row
// indicator (the row group and one of the header quantities: code-word count, correction level, row
// count) around a stream of two-digit values 0-99 and the special value 100; the stream of all rows is
// n interleaved Reed-Solomon code words of 100 residues modulo 101, data first, the check values after.

#include <ZObj/UnicodeString.h>

#include <vector>

namespace Barcodes_PAVO4 {

typedef std::vector<ZObj::CUnicodeString> CStampRowReadings;

// The character that stands for the special value 100 in a row reading.
const wchar_t StampSpecialCharacter = 0x11;
const int StampSpecialValue = 100;
// Residues of one code word, and the modulus.
const int StampCodeWordLength = 100;
const int StampFieldSize = 101;

// A polynomial over the residues modulo 101: coefficient i of x^i, the highest one non-zero (the zero
// polynomial is the single coefficient 0).
class CPolynom {
public:
	CPolynom() : coefficients(1, 0) {}
	static CPolynom FromCoefficients(const std::vector<int>& coefficients);

	int Degree() const { return static_cast<int>(coefficients.size()) - 1; }
	bool IsZero() const { return coefficients.size() == 1 && coefficients[0] == 0; }
	// 0 beyond the degree.
	int Coefficient(int i) const;
	int Evaluate(int x) const;

	CPolynom MultiplyByPowerOfX(int k) const;
	CPolynom Multiply(const CPolynom& other) const;
	CPolynom MultiplyByScalar(int factor) const;
	CPolynom Subtract(const CPolynom& other) const;
	CPolynom Derivative() const;

private:
	std::vector<int> coefficients;

	void trim();
};

// Residue arithmetic modulo 101.
int StampResidue(long long value);
// Internal error for 0, which has no inverse.
int StampInverse(int value);
int StampPower(int base, int exponent);

// Errors-and-erasures decoder of one code word: Berlekamp-Massey started from the erasure locator, a
// Chien search for the positions and Forney's formula for the values. Syndromes start at alpha^1.
class CStampReedSolomonDecoder {
public:
	// `received` holds `length` values in -1..100, -1 marking an erasure; maxErrors is t / 2.
	CStampReedSolomonDecoder(const int* received, int length, int maxErrors, bool firstRootIsOne);

	int ErasureCount() const { return erasures; }
	// True when the errata fit: as many roots as the locator's length, 2 * roots - erasures <= t.
	bool LocateErrata();
	void ComputeErrataValues();

	// The corrected code word (valid after ComputeErrataValues).
	std::vector<int> Corrected() const;
	int ErrataCount() const { return errata; }
	const std::vector<int>& Positions() const { return positions; }
	const std::vector<int>& Values() const { return values; }

private:
	std::vector<int> received;
	int length;
	int alpha;
	CPolynom locator;
	std::vector<int> syndromes;
	std::vector<int> roots;
	std::vector<int> positions;
	std::vector<int> values;
	int maxErrors;
	int erasures;
	int errata;
	bool firstRootIsOne;
};

// The winner among the votes 0..14 when it has at least (2N + 1) / 3 of the N votes, else -1; ties go
// to the value that reached the count first.
int VoteStampValue(const std::vector<int>& votes);

// Takes the indicators off both ends of every row and decides the correction level (0..2) and the
// number of code words by vote; false when they cannot be decided or disagree with the number of rows.
bool ReadStampRowIndicators(CStampRowReadings& rows, wchar_t unknownLetter, int& level, int& codeWords);

// Corrects the interleaved code words of `stream` (a multiple of 100 values, -1 erasures) in place and
// returns the data values without the trailing padding values 100.
bool LongSequenceDecode(std::vector<int>& stream, int maxErrors, int dataLength, std::vector<int>& data,
						int& corrections);

// The stamp's digits (two per data value); false when the indicators or the correction fail.
bool DecodeStampRows(CStampRowReadings& rows, wchar_t unknownLetter, ZObj::CUnicodeString& digits);

} // namespace Barcodes_PAVO4

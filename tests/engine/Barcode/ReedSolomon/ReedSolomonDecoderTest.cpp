#include "ReferenceEncoder.h"

#include <Barcode/ReedSolomon/ReedSolomonDecoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Barcodes_PAVO4;
using namespace ReedSolomonTest;

namespace {

bool isCodeword(const std::vector<int>& word, int checks, int j0, int bits, int polynomial)
{
	for (int j = 0; j < checks; j++) {
		const int x = slowPower(j + j0, bits, polynomial);
		int value = 0;
		for (int w : word) {
			value = slowMultiply(value, x, bits, polynomial) ^ w;
		}
		if (value != 0) {
			return false;
		}
	}
	return true;
}

template <class TField> void checkTables(int bits, int polynomial)
{
	const int q = 1 << bits;
	for (int i = 0; i < q - 1; i++) {
		ASSERT_EQ(TField::GaloisPower(i), slowPower(i, bits, polynomial)) << bits << " bits, power " << i;
		ASSERT_EQ(TField::GaloisLogarithm(TField::GaloisPower(i)), i);
	}
	EXPECT_EQ(TField::GaloisPower(TField::GaloisLogarithm(0)), 0);
	std::mt19937 random(bits);
	for (int k = 0; k < 2000; k++) {
		const int a = static_cast<int>(random() % q), b = static_cast<int>(random() % q);
		ASSERT_EQ(TField::GaloisMultiply(a, b), slowMultiply(a, b, bits, polynomial));
		if (b != 0) {
			ASSERT_EQ(TField::GaloisMultiply(TField::GaloisDivide(a, b), b), a);
		}
	}
	EXPECT_EQ(TField::GaloisDivide(5, 0), 0);
}

// Random blocks with e erasures and k errors: corrected exactly when 2k + e <= checks (the limit); beyond the
// limit the decoder either refuses or returns a word of the code of its 2t syndromes, never anything else.
template <class TField>
void checkDecoder(int bits, int polynomial, int n, int checks, bool firstRootIsOne, unsigned seed)
{
	const int q = 1 << bits;
	const int j0 = firstRootIsOne ? 0 : 1;
	std::mt19937 random(seed);
	int refusedBeyond = 0, beyond = 0;
	for (int trial = 0; trial < 150; trial++) {
		std::vector<int> message(n - checks);
		for (int& m : message) {
			m = static_cast<int>(random() % q);
		}
		const std::vector<int> codeword = encode(message, checks, j0, bits, polynomial);
		std::vector<int> positions(n);
		for (int i = 0; i < n; i++) {
			positions[i] = i;
		}
		std::shuffle(positions.begin(), positions.end(), random);
		const int erasures = static_cast<int>(random() % (checks + 2));
		const int errors = static_cast<int>(random() % (checks / 2 + 2));
		if (erasures + errors > n) {
			continue;
		}
		std::vector<int> received = codeword;
		for (int i = 0; i < erasures; i++) {
			received[positions[i]] = -1;
		}
		for (int i = erasures; i < erasures + errors; i++) {
			received[positions[i]] ^= 1 + static_cast<int>(random() % (q - 1));
		}
		std::vector<int> work = received;
		const int corrected = CorrectCodewords<TField>(work.data(), n, checks / 2, firstRootIsOne);
		const int limit = 2 * (checks / 2);
		if (2 * errors + erasures <= limit) {
			ASSERT_EQ(corrected, errors + erasures) << "trial " << trial;
			ASSERT_EQ(work, codeword) << "trial " << trial;
		} else {
			beyond++;
			if (corrected < 0) {
				refusedBeyond++;
				ASSERT_EQ(work, received);
			} else {
				ASSERT_TRUE(isCodeword(work, limit, j0, bits, polynomial));
			}
			if (erasures > limit) {
				ASSERT_LT(corrected, 0);
			}
		}
	}
	EXPECT_GT(refusedBeyond, beyond / 2);
}

} // namespace

TEST(GaloisField, TablesMatchShiftAndAddArithmetic)
{
	checkTables<CAztecModeField>(4, 0x13);
	checkTables<CGaloisField64>(6, 0x43);
	checkTables<CDataMatrixField>(8, 0x12D);
	checkTables<CGaloisField1024>(10, 0x409);
	checkTables<CGaloisField4096>(12, 0x1069);
	checkTables<CQRCodeField>(8, 0x11D);
	const int powers[16] = {1, 2, 4, 8, 3, 6, 12, 11, 5, 10, 7, 14, 15, 13, 9, 0};
	const int logs[16] = {15, 0, 1, 4, 2, 8, 5, 10, 3, 14, 9, 7, 6, 13, 11, 12};
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(CAztecModeField::GaloisPower(i), powers[i]);
		EXPECT_EQ(CAztecModeField::GaloisLogarithm(i), logs[i]);
	}
}

TEST(ReedSolomonDecoder, CorrectsUpToTheLimitAndRefusesBeyond)
{
	checkDecoder<CAztecModeField>(4, 0x13, 7, 5, false, 1);	  // Aztec mode message, compact
	checkDecoder<CAztecModeField>(4, 0x13, 10, 6, false, 2);  // Aztec mode message, full
	checkDecoder<CGaloisField64>(6, 0x43, 20, 10, false, 3);  // MaxiCode primary message
	checkDecoder<CDataMatrixField>(8, 0x12D, 8, 5, false, 4); // Data Matrix 10x10 (odd check count)
	checkDecoder<CDataMatrixField>(8, 0x12D, 62, 18, false, 5);
	checkDecoder<CQRCodeField>(8, 0x11D, 26, 10, true, 6);	// QR 1-M
	checkDecoder<CQRCodeField>(8, 0x11D, 255, 30, true, 7); // a full-length block
	checkDecoder<CGaloisField1024>(10, 0x409, 120, 40, false, 8);
	checkDecoder<CGaloisField4096>(12, 0x1069, 300, 60, false, 9);
}

TEST(ReedSolomonDecoder, BlocksWithoutErrorsAndEdgeCases)
{
	// The same received block is a code word for one first root only.
	std::vector<int> qr =
		encode({32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17}, 10, 0, 8, 0x11D);
	std::vector<int> work = qr;
	EXPECT_EQ(CorrectCodewords<CQRCodeField>(work.data(), 26, 5, true), 0);
	EXPECT_EQ(work, qr);
	work = qr;
	work[3] ^= 1;
	EXPECT_EQ(CorrectCodewords<CDataMatrixField>(work.data(), 26, 5, false), -1);

	// An error locator whose root lies in the padding (entry >= n) is refused.
	std::vector<int> block(255, 0);
	block[200] = 7; // a word outside a code word of n = 20 entries
	CReedSolomonDecoder<CDataMatrixField> decoder(block.data(), 20, 4, false);
	int corrected = -5;
	EXPECT_FALSE(decoder.Correct(nullptr, corrected));
	EXPECT_EQ(corrected, -5);
	EXPECT_EQ(block[200], 7);
}

// Random and damaged input never makes a decoder read out of bounds, hang or raise: every reader of
// symbol data checks its counts against what it has. Bounded counts, fixed seeds.

#include "../ReedSolomon/ReferenceEncoder.h"

#include <Barcode/Aztec/AztecDecoder.h>
#include <Barcode/DataMatrix/DataMatrixReader.h>
#include <Barcode/DataMatrix/DataMatrixScheme.h>
#include <Barcode/MaxiCode/MaxiCodeDecoder.h>
#include <Barcode/QrCode/QRCodeDecoder.h>

#include <gtest/gtest.h>

#include <random>

using namespace Barcodes_PAVO4;

namespace {

const unsigned Latin1 = 28591;

std::vector<unsigned char> randomModules(std::mt19937& random, int count)
{
	std::vector<unsigned char> modules(static_cast<size_t>(count));
	for (unsigned char& m : modules) {
		m = static_cast<unsigned char>(random() & 1);
	}
	return modules;
}

std::vector<int> randomWords(std::mt19937& random, int count, int limit)
{
	std::vector<int> words(static_cast<size_t>(count));
	for (int& w : words) {
		w = static_cast<int>(random() % static_cast<unsigned>(limit));
	}
	return words;
}

} // namespace

TEST(MatrixRobustness, RandomSymbolsAreRefused)
{
	std::mt19937 random(2026);
	CMatrixLetters letters;
	for (int trial = 0; trial < 60; trial++) {
		const int qrSizes[] = {11, 13, 15, 17, 21, 25, 45, 57, 10, 20};
		const int qrSize = qrSizes[trial % 10];
		EXPECT_FALSE(DecodeQRCodeModules(randomModules(random, qrSize * qrSize), qrSize, Latin1, letters));
		const int dmSizes[][2] = {{10, 10}, {12, 26}, {52, 52}, {9, 9}, {11, 12}};
		const int* dm = dmSizes[trial % 5];
		EXPECT_FALSE(DecodeDataMatrixModules(randomModules(random, dm[0] * dm[1]), dm[0], dm[1], Latin1, letters));
		const int azSizes[] = {15, 19, 23, 27, 31, 37, 151, 14};
		const int az = azSizes[trial % 8];
		EXPECT_FALSE(DecodeAztecModules(randomModules(random, az * az), az, trial % 2 == 1, Latin1, true, letters));
	}
}

TEST(MatrixRobustness, RandomDataWordsDecodeOrFailCleanly)
{
	std::mt19937 random(16);
	for (int trial = 0; trial < 400; trial++) {
		// Data Matrix: any data words, the check words after them.
		const int n = 1 + static_cast<int>(random() % 60);
		std::vector<int> words = randomWords(random, n + 3, 256);
		if (trial % 4 == 0) {
			// Mostly latches and shifts, to reach the schemes' ends.
			for (int& w : words) {
				const int special[] = {230, 231, 235, 238, 239, 240, 241, 254, 129, 232, 233};
				w = random() % 2 ? special[random() % 11] : w;
			}
		}
		CDataMatrixSchemeDecoder scheme(Latin1);
		scheme.Decode(words, n);

		// Aztec text: data words of every size.
		const int sizes[] = {6, 8, 10, 12};
		const int w = sizes[trial % 4];
		CAztecRecResultInterpreter interpreter(Latin1, trial % 3 != 0);
		CMatrixLetters letters;
		interpreter.DecodeStoredText(randomWords(random, 1 + static_cast<int>(random() % 40), 1 << w), w, letters);

		// MaxiCode: a symbol whose check words are right but whose data is random.
		const int mode = 2 + static_cast<int>(random() % 5);
		std::vector<int> primary = randomWords(random, 10, 64);
		primary[0] = (primary[0] & 0x30) | mode;
		const int secondaryData = mode == 5 ? 68 : 84;
		std::vector<int> secondary = randomWords(random, secondaryData, 64);
		std::vector<int> codewords = ReedSolomonTest::encode(primary, 10, 1, 6, 0x43);
		std::vector<int> halves[2];
		for (int i = 0; i < secondaryData; i++) {
			halves[i % 2].push_back(secondary[i]);
		}
		for (auto& half : halves) {
			half = ReedSolomonTest::encode(half, mode == 5 ? 28 : 20, 1, 6, 0x43);
		}
		for (int i = 0; i < 124; i++) {
			codewords.push_back(halves[i % 2][i / 2]);
		}
		CMaxiCodeDecoder maxiCode(codewords, Latin1);
		maxiCode.Decode();
	}
}

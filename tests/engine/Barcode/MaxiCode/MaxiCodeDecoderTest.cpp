#include "../ReedSolomon/ReferenceEncoder.h"

#include <Barcode/MaxiCode/MaxiCodeDecoder.h>
#include <Barcode/MaxiCode/MaxiCodeTranslation.h>

#include <gtest/gtest.h>

#include <random>

using namespace Barcodes_PAVO4;
using namespace ReedSolomonTest;

namespace {

const unsigned Latin1 = 28591;
const int Pad = 33;

// The 144 code words of a symbol: the primary data words (10) and the secondary data words (84, or 68 in
// mode 5) with their check words, the secondary halves interleaved.
std::vector<int> symbol(std::vector<int> primary, std::vector<int> secondary, int mode)
{
	const int secondaryData = mode == 5 ? 68 : 84;
	secondary.resize(static_cast<size_t>(secondaryData), Pad);
	std::vector<int> words = encode(primary, 10, 1, 6, 0x43);
	std::vector<int> halves[2];
	for (int i = 0; i < secondaryData; i++) {
		halves[i % 2].push_back(secondary[i]);
	}
	for (auto& half : halves) {
		half = encode(half, mode == 5 ? 28 : 20, 1, 6, 0x43);
	}
	for (int i = 0; i < 124; i++) {
		words.push_back(halves[i % 2][i / 2]);
	}
	return words;
}

// A message of mode 4 to 6: the mode word, then the text words across the primary and secondary data.
std::vector<int> message(int mode, std::vector<int> text)
{
	text.insert(text.begin(), mode);
	text.resize(mode == 5 ? 78 : 94, Pad);
	return symbol(std::vector<int>(text.begin(), text.begin() + 10), std::vector<int>(text.begin() + 10, text.end()),
				  mode);
}

std::vector<int> carrierPrimary(int mode, long long postal, int length, int country, int service, const int* characters)
{
	std::vector<int> d(10);
	if (mode == 2) {
		d[0] = mode | static_cast<int>(postal & 3) << 4;
		for (int k = 1; k <= 4; k++) {
			d[k] = static_cast<int>(postal >> (6 * k - 4)) & 63;
		}
		d[5] = (static_cast<int>(postal >> 26) & 15) | (length & 3) << 4;
		d[6] = ((length >> 2) & 15) | (country & 3) << 4;
	} else {
		// The postal code's first character takes the highest bits, as zint writes it.
		const int c[6] = {characters[5], characters[4], characters[3], characters[2], characters[1], characters[0]};
		d[0] = mode | (c[0] & 3) << 4;
		for (int k = 1; k <= 5; k++) {
			d[k] = ((c[k - 1] >> 2) & 15) | (c[k] & 3) << 4;
		}
		d[6] = ((c[5] >> 2) & 15) | (country & 3) << 4;
	}
	d[7] = (country >> 2) & 63;
	d[8] = ((country >> 8) & 3) | (service & 15) << 2;
	d[9] = (service >> 4) & 63;
	return d;
}

std::string decode(const std::vector<int>& words)
{
	CMaxiCodeDecoder decoder(words, Latin1);
	return decoder.Decode() ? decoder.Letters().ToUtf8() : "<failed>";
}

// "HELLO WORLD" in code set A.
const std::vector<int> Hello = {8, 5, 12, 12, 15, 32, 23, 15, 18, 12, 4};

} // namespace

TEST(MaxiCodeTranslation, CodeSets)
{
	EXPECT_EQ(GetCodeSetEntry(33, MCS_A).Command, MCC_Pad);
	for (int set = MCS_C; set <= MCS_E; set++) {
		EXPECT_FALSE(GetCodeSetEntry(33, set).IsCommand);
		EXPECT_EQ(GetCodeSetEntry(59, set).Character, ' ');
	}
	EXPECT_EQ(GetCodeSetEntry(59, MCS_A).Command, MCC_ShiftB);
	EXPECT_EQ(GetCodeSetEntry(59, MCS_B).Command, MCC_ShiftA);
	EXPECT_EQ(GetCodeSetEntry(28, MCS_E).Command, MCC_Pad);
	EXPECT_EQ(GetCodeSetEntry(29, MCS_D).Character, 29);
	// Every Latin-1 byte from 0xA0 to 0xFF is reached from exactly one of the sets C, D and E.
	int reached[256] = {0};
	for (int set = MCS_C; set <= MCS_E; set++) {
		for (int v = 0; v < 64; v++) {
			const TMaxiCodeCodeSetEntry e = GetCodeSetEntry(v, set);
			if (!e.IsCommand) {
				reached[e.Character]++;
			}
		}
	}
	for (int b = 0xA0; b <= 0xFF; b++) {
		EXPECT_EQ(reached[b], 1) << b;
	}
	EXPECT_STREQ(GetCommandName(MCC_LockInD), L"Lock in D");
	EXPECT_STREQ(GetCodeSetName(MCS_E), L"CodeSet E");
}

TEST(MaxiCodeDecoder, MessagesOfModes4To6)
{
	struct TCase {
		int Mode;
		std::vector<int> Text;
		const char* Expected;
	} cases[] = {
		{4, Hello, "HELLO WORLD"},
		{5, Hello, "HELLO WORLD"},
		{6, Hello, "HELLO WORLD"},
		{4, {31, 0, 0, 0, 0, 42, 1}, "000000042A"},	   // numeric shift
		{4, {63, 1, 57, 1, 2, 3, 2}, "aABCb"},		   // Shift A 3 from code set B
		{4, {60, 0, 2, 60, 60, 3, 4, 63, 1}, "ÀBÃÄa"}, // Shift C, then Shift C and Lock in C
		{4, {60, 60, 60}, "<failed>"},				   // Lock in C without a Shift C before it
		{4, {27, 26, 60, 3, 62, 44}, "é"},			   // ECI 26: UTF-8 bytes
		{4, {27, 7, 60, 15}, "Я"},					   // ECI 7: ISO 8859-5
		{4, {1, 33, 2, 3}, "A"},					   // text ends at the pad
		{4, {33, 0x09, 1, 2}, "AB"},				   // structured append header
	};
	for (const TCase& c : cases) {
		CMaxiCodeDecoder decoder(message(c.Mode, c.Text), Latin1);
		const bool ok = decoder.Decode();
		EXPECT_EQ(ok ? decoder.Letters().ToUtf8() : std::string("<failed>"), c.Expected) << c.Mode;
	}
	CMaxiCodeDecoder append(message(4, {33, 0x0B, 1}), Latin1);
	ASSERT_TRUE(append.Decode());
	EXPECT_TRUE(append.HasStructuredAppend());
	EXPECT_EQ(append.GetAppendPosition(), 1);
	EXPECT_EQ(append.GetAppendCount(), 3);

	// A numeric shift in the last words of the data never reads past it.
	std::vector<int> text(93, 32);
	text[90] = 31;
	EXPECT_EQ(decode(message(4, text)), "<failed>");
}

TEST(MaxiCodeDecoder, StructuredCarrierMessages)
{
	const int postal3[6] = {1, 2, 49, 50, 3, 4}; // "AB12CD"
	struct TCase {
		std::vector<int> Primary;
		std::vector<int> Secondary;
		const char* Expected;
	} cases[] = {
		{carrierPrimary(2, 12345, 5, 840, 1, nullptr), Hello,
		 "12345\x1D"
		 "840\x1D"
		 "001\x1D"
		 "HELLO WORLD"},
		{carrierPrimary(2, 12345, 9, 840, 1, nullptr),
		 {},
		 "000012345\x1D"
		 "840\x1D"
		 "001\x1D"},
		{carrierPrimary(3, 0, 0, 276, 999, postal3),
		 {1},
		 "AB12CD\x1D"
		 "276\x1D"
		 "999\x1D"
		 "A"},
		// The transportation header "[)>" RS "01" GS "96" comes first.
		{carrierPrimary(2, 60606, 5, 840, 10, nullptr),
		 {59, 42, 41, 59, 40, 30, 48, 49, 29, 57, 54, 8, 9},
		 "[)>\x1E"
		 "01\x1D"
		 "96"
		 "60606\x1D"
		 "840\x1D"
		 "010\x1D"
		 "HI"},
		{carrierPrimary(2, 1000000000, 9, 840, 1, nullptr), {}, "<failed>"},
		{carrierPrimary(2, 12345, 4, 840, 1, nullptr), {}, "<failed>"},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(decode(symbol(c.Primary, c.Secondary, c.Primary[0] & 15)), c.Expected);
	}
}

TEST(MaxiCodeDecoder, ErrorCorrectionLimits)
{
	std::mt19937 random(16023);
	const std::vector<int> clean = message(4, Hello);
	for (int trial = 0; trial < 20; trial++) {
		std::vector<int> words = clean;
		// 4 errors in the primary message and 9 in each secondary half are corrected.
		std::vector<int> order(20);
		for (int i = 0; i < 20; i++) {
			order[i] = i;
		}
		std::shuffle(order.begin(), order.end(), random);
		for (int i = 0; i < 4; i++) {
			words[order[i]] ^= 1 + static_cast<int>(random() % 63);
		}
		for (int half = 0; half < 2; half++) {
			std::vector<int> positions(62);
			for (int i = 0; i < 62; i++) {
				positions[i] = 20 + 2 * i + half;
			}
			std::shuffle(positions.begin(), positions.end(), random);
			for (int i = 0; i < 9; i++) {
				words[positions[i]] ^= 1 + static_cast<int>(random() % 63);
			}
		}
		EXPECT_EQ(decode(words), "HELLO WORLD") << trial;
		// A fifth primary error is refused.
		words[order[4]] ^= 1 + static_cast<int>(random() % 63);
		EXPECT_EQ(decode(words), "<failed>") << trial;
	}
	// Modes 0, 1 and 7 carry no message.
	for (int mode : {0, 1, 7}) {
		EXPECT_EQ(decode(message(mode, Hello)), "<failed>");
	}
}

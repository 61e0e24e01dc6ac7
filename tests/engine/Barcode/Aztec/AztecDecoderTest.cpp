#include "../Matrix/EncoderModules.h"

#include <Barcode/Aztec/AztecDecoder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace Barcodes_PAVO4;
using namespace MatrixTest;

namespace {

const unsigned Latin1 = 28591;

std::vector<int> bitsOf(const char* text)
{
	std::vector<int> bits;
	for (; *text != 0; text++) {
		if (*text == '0' || *text == '1') {
			bits.push_back(*text - '0');
		}
	}
	return bits;
}

std::string decode(const TModules& modules, bool full, CAztecRecResultInterpreter* keep = nullptr)
{
	CAztecSymbol symbol(modules.Dark, modules.Width, full);
	CAztecRecResultInterpreter interpreter(Latin1, true);
	CMatrixLetters letters;
	const bool ok = interpreter.Interpret(symbol, letters);
	if (keep != nullptr) {
		*keep = interpreter;
	}
	return ok ? letters.ToUtf8() : "<failed>";
}

// Flips `count` distinct modules of the data layers; each hits at most one code word.
void blot(TModules& modules, bool full, int count, std::mt19937& random)
{
	const int centre = modules.Width / 2, core = full ? 7 : 5;
	std::vector<std::pair<int, int>> layers;
	for (int y = 0; y < modules.Height; y++) {
		for (int x = 0; x < modules.Width; x++) {
			const bool inCore = std::abs(x - centre) <= core && std::abs(y - centre) <= core;
			const bool onGrid = full && ((x - centre) % 16 == 0 || (y - centre) % 16 == 0);
			if (!inCore && !onGrid) {
				layers.emplace_back(x, y);
			}
		}
	}
	std::shuffle(layers.begin(), layers.end(), random);
	for (int i = 0; i < count; i++) {
		modules.Flip(layers[i].first, layers[i].second);
	}
}

// A full symbol's bull's-eye has a light ring 5 modules from the centre; a compact one has its mode
// message there, with dark orientation marks.
bool isFull(const TModules& modules)
{
	const int c = modules.Width / 2;
	for (int i = -5; i <= 5; i++) {
		if (modules.At(c + i, c - 5) || modules.At(c + i, c + 5) || modules.At(c - 5, c + i) ||
			modules.At(c + 5, c + i)) {
			return false;
		}
	}
	return true;
}

} // namespace

TEST(AztecModeMessage, PublishedMessagesAndCorrection)
{
	struct TCase {
		const char* Bits;
		bool Full;
		int Layers, DataWords;
	} cases[] = {
		{"0100 1001 1101 0111 0010 0010 0011", false, 2, 10},
		{"0010 0000 0110 0011 0111 1110 1010 1000 0100 1110", true, 5, 100},
	};
	for (const TCase& c : cases) {
		const std::vector<int> clean = bitsOf(c.Bits);
		const int words = static_cast<int>(clean.size()) / 4;
		const int t = c.Full ? 3 : 2;
		// Every choice of t damaged words is corrected.
		std::mt19937 random(24778);
		for (int trial = 0; trial < 60; trial++) {
			std::vector<int> bits = clean;
			std::vector<int> order(words);
			for (int i = 0; i < words; i++) {
				order[i] = i;
			}
			std::shuffle(order.begin(), order.end(), random);
			const int damaged = trial % (t + 1);
			for (int i = 0; i < damaged; i++) {
				const int pattern = 1 + static_cast<int>(random() % 15);
				for (int b = 0; b < 4; b++) {
					bits[4 * order[i] + b] ^= (pattern >> b) & 1;
				}
			}
			int layers = -1, dataWords = -1;
			ASSERT_TRUE(DecodeAztecModeMessage(bits, c.Full, layers, dataWords)) << trial;
			EXPECT_EQ(layers, c.Layers);
			EXPECT_EQ(dataWords, c.DataWords);
		}
	}
	int layers = -1, dataWords = -1;
	EXPECT_FALSE(DecodeAztecModeMessage(std::vector<int>(27, 0), false, layers, dataWords));
	EXPECT_EQ(layers, -1);
}

TEST(AztecGeometry, MatrixSizes)
{
	const int compact[] = {15, 19, 23, 27};
	for (int l = 1; l <= 4; l++) {
		EXPECT_EQ(GetAztecMatrixSize(l, false), compact[l - 1]);
	}
	const int full[][2] = {{1, 19},	  {4, 31},	 {5, 37},	{11, 61},  {12, 67}, {19, 95},
						   {20, 101}, {26, 125}, {27, 131}, {28, 135}, {32, 151}};
	for (const auto& f : full) {
		EXPECT_EQ(GetAztecMatrixSize(f[0], true), f[1]);
	}
	EXPECT_EQ(GetAztecMatrixSize(5, false), 0);
	EXPECT_EQ(GetAztecMatrixSize(33, true), 0);
}

// Every compact and full layer count, as made by zint, decodes to its text; so does the symbol with as
// many modules blotted as its check words correct.
TEST(AztecDecoder, ZintEveryLayerCount)
{
	if (!HasTool("zint")) {
		GTEST_SKIP() << "zint is not installed (scripts/install-deps.sh installs it)";
	}
	std::vector<std::pair<std::string, std::string>> requests;
	for (int version = 1; version <= 36; version++) {
		const bool full = version > 4;
		const int layers = full ? version - 4 : version;
		// About half of the symbol's capacity.
		std::string text = "A" + std::to_string(version);
		const int capacity = GetAztecMatrixSize(layers, full) * GetAztecMatrixSize(layers, full) / 30;
		for (int i = 0; static_cast<int>(text.size()) < capacity; i++) {
			text += i % 3 == 0 ? " Layer" : (i % 3 == 1 ? " abc123,." : std::to_string(i));
		}
		requests.emplace_back("-b 92 --vers=" + std::to_string(version), text);
	}
	const std::vector<TModules> symbols = ZintModulesBatch(requests);
	std::mt19937 random(92);
	for (int version = 1; version <= 36; version++) {
		const bool full = version > 4;
		const int layers = full ? version - 4 : version;
		const std::string& text = requests[version - 1].second;
		TModules modules = symbols[version - 1];
		ASSERT_EQ(modules.Width, GetAztecMatrixSize(layers, full)) << version;
		CAztecRecResultInterpreter interpreter(Latin1, true);
		EXPECT_EQ(decode(modules, full, &interpreter), text) << version;
		EXPECT_EQ(interpreter.GetLayers(), layers);

		int w = 0;
		const int n = static_cast<int>(
			CAztecRecResultInterpreter::ReadLayerCodewords(CAztecSymbol(modules.Dark, modules.Width, full), layers, w)
				.size());
		const int t = (n - interpreter.GetDataWords()) / 2;
		blot(modules, full, t, random);
		EXPECT_EQ(decode(modules, full), text) << "blotted " << version << " with " << t;
	}
}

TEST(AztecDecoder, ModesBytesEciAndGs1FromZint)
{
	if (!HasTool("zint")) {
		GTEST_SKIP() << "zint is not installed (scripts/install-deps.sh installs it)";
	}
	struct TCase {
		const char* Options;
		std::string Input;
		std::string Expected;
	} cases[] = {
		{"-b 92", "Mixed CASE text, with: punctuation! 0123.45 @\\^_`|~ [x]{y}", ""},
		{"-b 92", "lower UPPER lower 12345 digits\r\nline", ""},
		{"-b 92 --binary", std::string("bytes \x01\x7f\xe9\xff", 10),
		 "bytes \x01\x7f"
		 "é"
		 "ÿ"},
		{"-b 92 --eci=7", "Привет", ""},
		{"-b 92 --eci=26", "Grüße €", ""},
		{"-b 92 --gs1 --gs1nocheck", "[01]09501101530003[10]ABC[21]XYZ",
		 "0109501101530003"
		 "10ABC\x1D"
		 "21XYZ"},
		{"-b 92 --binary", std::string(300, 'z') + std::string("\x80\x81", 2) + std::string(40, 'y'),
		 std::string(300, 'z') + "\xc2\x80\xc2\x81" + std::string(40, 'y')},
	};
	for (const TCase& c : cases) {
		const TModules modules = ZintModules(c.Options, c.Input, 0);
		ASSERT_FALSE(modules.Empty()) << c.Options;
		const bool full = isFull(modules);
		EXPECT_EQ(decode(modules, full), c.Expected.empty() ? c.Input : c.Expected) << c.Options;
	}
}

TEST(AztecText, CodesAndShifts)
{
	// Data words of 6 bits holding 5-bit codes; the tail is padded with ones.
	auto words = [](std::initializer_list<int> codes, std::initializer_list<int> sizes) {
		std::vector<int> bits;
		auto size = sizes.begin();
		for (int code : codes) {
			const int k = size != sizes.end() ? *size++ : 5;
			for (int b = k - 1; b >= 0; b--) {
				bits.push_back((code >> b) & 1);
			}
		}
		// Words of 6 bits, stuffed as the symbology does: 5 equal bits take the complement as their sixth.
		std::vector<int> out;
		size_t i = 0;
		while (i < bits.size()) {
			int v = 0;
			for (int b = 0; b < 5; b++, i++) {
				v = (v << 1) | (i < bits.size() ? bits[i] : 1);
			}
			if (v == 0 || v == 31) {
				v = (v << 1) | (v == 0 ? 1 : 0);
			} else {
				v = (v << 1) | (i < bits.size() ? bits[i] : 1);
				i++;
			}
			out.push_back(v);
		}
		return out;
	};
	struct TCase {
		std::vector<int> Words;
		const char* Expected;
	} cases[] = {
		{words({2, 3, 28, 2}, {}), "ABa"},
		{words({28, 28, 2, 3}, {}), "Ab"},
		{words({30, 2, 3, 14, 2}, {5, 4, 4, 4, 5}), "01A"},
		{words({0, 2, 2}, {}), "\r\nA"},
		{words({0, 0, 1, 5, 2}, {5, 5, 3, 4, 5}), "A"},	 // FLG(1): ECI 3
		{words({0, 0, 2, 4, 8}, {5, 5, 3, 4, 4}), ""},	 // FLG(2): ECI 26, UTF-8
		{words({0, 0, 1, 1}, {5, 5, 3, 4}), "<failed>"}, // an FLG digit that is a space
		{words({31, 3, 0x41, 0x42, 0xE9, 2}, {5, 5, 8, 8, 8, 5}), "ABéA"},
	};
	for (const TCase& c : cases) {
		CAztecRecResultInterpreter interpreter(Latin1, true);
		CMatrixLetters letters;
		EXPECT_EQ(interpreter.DecodeStoredText(c.Words, 6, letters) ? letters.ToUtf8() : "<failed>", c.Expected);
	}
	// Bytes not decoded as text become hexadecimal digits.
	CAztecRecResultInterpreter hex(Latin1, false);
	CMatrixLetters letters;
	ASSERT_TRUE(hex.DecodeStoredText(words({31, 2, 10, 255}, {5, 5, 8, 8}), 6, letters));
	EXPECT_EQ(letters.ToUtf8(), "0AFF");
	EXPECT_EQ(letters[0].Kind, MLK_Hexadecimal);
}

TEST(AztecText, LookupMovesTheState)
{
	// State numbers: 0-4 latched Upper, Lower, Mixed, Punct, Digit; 1000-1005 shifts; 1006-1008 Binary Shift.
	struct TCase {
		int State;
		int Code;
		const char* Text; // null for a function code
		int After;
	} cases[] = {
		{0, 2, "A", 0},			{0, 28, nullptr, 1},	{0, 30, nullptr, 4},	{0, 31, nullptr, 1006},
		{1, 28, nullptr, 1002}, {1002, 2, "A", 1},		{1002, 31, nullptr, 1}, {1, 31, nullptr, 1007},
		{2, 30, nullptr, 3},	{2, 31, nullptr, 1008}, {3, 31, nullptr, 0},	{3, 2, "\r\n", 3},
		{1000, 5, ": ", 0},		{1003, 1, "\r", 2},		{4, 0, nullptr, 1004},	{1004, 4, ", ", 4},
		{4, 15, nullptr, 1005}, {1005, 27, "Z", 4},		{4, 14, nullptr, 0},	{4, 11, "9", 4},
	};
	for (const TCase& c : cases) {
		int state = c.State;
		const TAztecCodeEntry& entry = CAztecRecResultInterpreter::LookupCode(c.Code, state);
		EXPECT_EQ(entry.Code, c.Code);
		EXPECT_EQ(entry.Text == nullptr ? std::string("<none>") : std::string(entry.Text),
				  c.Text == nullptr ? std::string("<none>") : std::string(c.Text))
			<< c.State << "/" << c.Code;
		EXPECT_EQ(state, c.After) << c.State << "/" << c.Code;
	}
	unsigned page = 0;
	EXPECT_TRUE(CAztecRecResultInterpreter::GetEciCodePage(3, page));
	EXPECT_EQ(page, 28591u);
	EXPECT_FALSE(CAztecRecResultInterpreter::GetEciCodePage(19, page));
}

TEST(AztecModeMessage, BitBufferFields)
{
	CAztecModeMessageBits compact(false);
	for (int bit : bitsOf("0100 1001 1101 0111 0010 0010 0011")) {
		compact.AppendBit(bit != 0);
	}
	EXPECT_EQ(compact.GetCount(), 28u);
	EXPECT_EQ(compact.GetDataBits(), 0x49u);
	EXPECT_EQ(compact.GetCheckBits(), 0xD7223u);
	int layers = -1, dataWords = -1;
	ASSERT_TRUE(DecodeAztecModeMessage(compact, layers, dataWords));
	EXPECT_EQ(layers, 2);
	EXPECT_EQ(dataWords, 10);
	// One bit short: neither output is written.
	CAztecModeMessageBits shortFull(true);
	for (int i = 0; i < 39; i++) {
		shortFull.AppendBit(true);
	}
	layers = dataWords = -1;
	EXPECT_FALSE(DecodeAztecModeMessage(shortFull, layers, dataWords));
	EXPECT_EQ(layers, -1);
}

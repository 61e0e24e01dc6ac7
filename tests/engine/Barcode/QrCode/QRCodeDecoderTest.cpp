#include "../Matrix/EncoderModules.h"

#include <Barcode/QrCode/MicroQRCode.h>
#include <Barcode/QrCode/QRCodeDecoder.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Barcodes_PAVO4;
using namespace MatrixTest;

namespace {

const unsigned Latin1 = 28591;

// The symbol of a module matrix: Micro QR for sizes up to 17.
std::unique_ptr<CQRCode> makeSymbol(const TModules& modules)
{
	const int v = GetQRVersionIndexBySize(modules.Width);
	if (v < 0 || GetQRSymbolSize(v) != modules.Width || modules.Height != modules.Width) {
		return nullptr;
	}
	if (v < MicroQRVersionCount) {
		return std::unique_ptr<CQRCode>(new CMicroQRCode(v, modules.Dark));
	}
	return std::unique_ptr<CQRCode>(new CQRCode(v, modules.Dark));
}

// Decodes a matrix; "<no symbol>" when the size fits no version, "<failed>" when decoding fails.
std::string decode(const TModules& modules, unsigned codePage = Latin1)
{
	std::unique_ptr<CQRCode> symbol = makeSymbol(modules);
	if (!symbol) {
		return "<no symbol>";
	}
	CQRCodeDecoder decoder(*symbol, codePage);
	CMatrixLetters letters;
	if (!decoder.Decode(letters)) {
		return "<failed>";
	}
	return letters.ToUtf8();
}

// Flips `count` distinct modules of the data area (outside the finder, timing and format areas).
void blot(TModules& modules, int count, std::mt19937& random)
{
	std::unique_ptr<CQRCode> symbol = makeSymbol(modules);
	std::vector<std::pair<int, int>> data;
	for (int y = 0; y < modules.Height; y++) {
		for (int x = 0; x < modules.Width; x++) {
			if (symbol->GetModuleType(x, y) == QMT_Data) {
				data.emplace_back(x, y);
			}
		}
	}
	std::shuffle(data.begin(), data.end(), random);
	for (int i = 0; i < count; i++) {
		modules.Flip(data[i].first, data[i].second);
	}
}

const char* const LevelNames[4] = {"L", "M", "Q", "H"};

} // namespace

TEST(QRVersionTables, SizesAndBlocks)
{
	const int sizes[][2] = {{11, 0}, {12, 0}, {16, 2}, {17, 3},	  {18, -1},	 {20, -1},
							{21, 4}, {22, 4}, {23, 5}, {177, 43}, {178, -1}, {10, -1}};
	for (const auto& s : sizes) {
		EXPECT_EQ(GetQRVersionIndexBySize(s[0]), s[1]) << s[0];
	}
	EXPECT_EQ(GetQRSymbolSize(0), 11);
	EXPECT_EQ(GetQRSymbolSize(43), 177);
	EXPECT_EQ(GetQRSymbolSize(44), -1);

	const CQRErrorCorrectionTable& table = CQRErrorCorrectionTable::Instance();
	EXPECT_EQ(table.GetDataBits(4, QECL_L), 152);
	EXPECT_EQ(table.GetCheckBits(4, QECL_L), 56);
	EXPECT_EQ(table.GetBlockGroup(4, QECL_L, 0).Correctable, 2);
	EXPECT_EQ(table.GetDataBits(43, QECL_H), 10208);
	EXPECT_EQ(table.GetCheckBits(43, QECL_H), 19440);
	EXPECT_EQ(table.GetFirstGroupBlocksCount(43, QECL_H), 20);
	EXPECT_EQ(table.GetBlocksCount(43, QECL_H), 81);
	EXPECT_EQ(table.GetBlockGroup(43, QECL_H, 20).Codewords, 46);
	EXPECT_FALSE(table.Exists(0, QECL_M));
	EXPECT_FALSE(table.Exists(3, QECL_H));
	// Every version's code words fill its data modules (up to the remainder bits).
	for (int v = 0; v < QRVersionIndexCount; v++) {
		const int n = GetQRSymbolSize(v);
		std::unique_ptr<CQRCode> symbol = makeSymbol(TModules{n, n, std::vector<unsigned char>(n * n, 0)});
		int dataModules = 0;
		for (int y = 0; y < n; y++) {
			for (int x = 0; x < n; x++) {
				dataModules += symbol->GetModuleType(x, y) == QMT_Data ? 1 : 0;
			}
		}
		for (int level = 0; level < 4; level++) {
			if (table.Exists(v, level)) {
				const int bits = table.GetDataBits(v, level) + table.GetCheckBits(v, level);
				EXPECT_LE(bits, dataModules) << v;
				EXPECT_GT(bits, dataModules - 8) << v;
			}
		}
	}
}

TEST(QRVersionTables, FormatAndVersionWordsWithinThreeBits)
{
	std::mt19937 random(15);
	for (int micro = 0; micro < 2; micro++) {
		for (int first = 0; first < (micro ? 8 : 4); first++) {
			for (int m = 0; m < (micro ? 4 : 8); m++) {
				const int valid = micro ? MicroQRFormatWord(first, m) : QRFormatWord(first, m);
				for (int flips = 0; flips <= 4; flips++) {
					int word = valid;
					std::vector<int> positions{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
					std::shuffle(positions.begin(), positions.end(), random);
					for (int i = 0; i < flips; i++) {
						word ^= 1 << positions[i];
					}
					int bits[15];
					for (int k = 0; k < 15; k++) {
						bits[k] = (word >> k) & 1;
					}
					int v = -2, mask = -1, level = -1;
					const bool ok = DecodeFormatInformation(bits, 15, v, mask, level, micro != 0);
					if (flips <= 3) {
						ASSERT_TRUE(ok);
						EXPECT_EQ(mask, micro ? 8 + m : m);
						const int microVersion[8] = {0, 1, 1, 2, 2, 3, 3, 3};
						EXPECT_EQ(v, micro ? microVersion[first] : -1);
					}
				}
			}
		}
	}
	// Valid format words lie at least 7 bits apart, so 4 wrong bits may land near another word only.
	int bits[15] = {0};
	int v, mask, level;
	EXPECT_FALSE(DecodeFormatInformation(bits, 14, v, mask, level, false));

	for (int version = 7; version <= 40; version++) {
		for (int flips = 0; flips <= 3; flips++) {
			int word = QRVersionWord(version);
			for (int i = 0; i < flips; i++) {
				word ^= 1 << (i * 5 + version % 3);
			}
			int distance = -1;
			EXPECT_EQ(DecodeVersionInformation(word, distance), version + 3);
			EXPECT_EQ(distance, flips);
		}
	}
	int distance;
	EXPECT_EQ(DecodeVersionInformation(QRVersionWord(7) ^ 0xF, distance), -1);
}

// Every version at every level, as made by qrencode, decodes to its text; so does its mirror image, and the
// symbol with as many modules blotted as its weakest block corrects.
class QRCodeDecoderLevel : public testing::TestWithParam<int> {};

TEST_P(QRCodeDecoderLevel, QrencodeRoundTripsEveryVersion)
{
	if (!HasTool("qrencode")) {
		GTEST_SKIP() << "qrencode is not installed (scripts/install-deps.sh installs it)";
	}
	const CQRErrorCorrectionTable& table = CQRErrorCorrectionTable::Instance();
	const int level = GetParam();
	std::vector<std::pair<std::string, std::string>> requests;
	for (int version = 1; version <= 40; version++) {
		{
			// Byte data filling about three quarters of the symbol.
			std::string text = "Version " + std::to_string(version) + "-" + LevelNames[level] + " http://x.y/";
			const size_t length =
				static_cast<size_t>(std::max(1, (table.GetDataBytes(version + 3, level) - 3) * 3 / 4));
			while (text.size() < length) {
				text += static_cast<char>('a' + text.size() % 26);
			}
			text.resize(length);
			requests.emplace_back("-8 -v " + std::to_string(version) + " -l " + LevelNames[level], text);
		}
	}
	const std::vector<TModules> symbols = QrencodeModulesBatch(requests);
	std::mt19937 random(40 + level);
	for (size_t i = 0; i < requests.size(); i++) {
		const int version = static_cast<int>(i) + 1;
		const std::string& text = requests[i].second;
		TModules modules = symbols[i];
		ASSERT_EQ(modules.Width, 17 + 4 * version) << requests[i].first;
		EXPECT_EQ(decode(modules), text) << version << LevelNames[level];
		if (version % 7 == 3) {
			EXPECT_EQ(decode(modules.Transposed()), text) << "mirrored " << version;
		}
		const int r = table.GetBlockGroup(version + 3, level, 0).Correctable;
		blot(modules, r, random);
		EXPECT_EQ(decode(modules), text) << "blotted " << version << LevelNames[level];
	}
}

INSTANTIATE_TEST_SUITE_P(Levels, QRCodeDecoderLevel, testing::Values(QECL_L, QECL_M, QECL_Q, QECL_H));

TEST(QRCodeDecoder, MicroQrEverySymbol)
{
	if (!HasTool("qrencode")) {
		GTEST_SKIP() << "qrencode is not installed (scripts/install-deps.sh installs it)";
	}
	struct TCase {
		int Version;
		const char* Level;
		const char* Text;
	} cases[] = {
		{1, "L", "12345"},
		{2, "L", "AB-12"},
		{2, "M", "1234567"},
		{3, "L", "MICRO QR 3"},
		{3, "M", "micro"},
		{4, "L", "Micro M4"},
		{4, "M", "0123456789012345678"},
		{4, "Q", "M4-Q"},
	};
	std::mt19937 random(4);
	for (const TCase& c : cases) {
		TModules modules =
			QrencodeModules(std::string("-M -v ") + std::to_string(c.Version) + " -l " + c.Level, c.Text);
		ASSERT_EQ(modules.Width, 9 + 2 * c.Version) << c.Text;
		EXPECT_EQ(decode(modules), c.Text);
		EXPECT_EQ(decode(modules.Transposed()), c.Text);
		const CQRErrorCorrectionTable& table = CQRErrorCorrectionTable::Instance();
		const int level = c.Level[0] == 'L' ? 0 : (c.Level[0] == 'M' ? 1 : 2);
		blot(modules, table.GetBlockGroup(c.Version - 1, level, 0).Correctable, random);
		EXPECT_EQ(decode(modules), c.Text) << "blotted " << c.Text;
	}
}

TEST(QRCodeDecoder, SegmentKinds)
{
	if (!HasTool("qrencode")) {
		GTEST_SKIP() << "qrencode is not installed (scripts/install-deps.sh installs it)";
	}
	// The published example: "01234567" at 1-M.
	EXPECT_EQ(decode(QrencodeModules("-v 1 -l M", "01234567")), "01234567");
	// Kanji segments (Shift JIS input), mixed with other modes.
	EXPECT_EQ(decode(QrencodeModules("-k", "\x8a\xbf\x8e\x9a ABC 123")), "漢字 ABC 123");
	EXPECT_EQ(decode(QrencodeModules("-k", "\x88\x9f\xe9\xa2\xea\xa4")), "亜鬚熙");
	// Byte data goes through the code page the decoder was given.
	EXPECT_EQ(decode(QrencodeModules("-8", "caf\xe9"), Latin1), "café");
	EXPECT_EQ(decode(QrencodeModules("-8", "caf\xc3\xa9"), 65001), "café");
}

TEST(QRCodeDecoder, EciFnc1AndStructuredAppendFromZint)
{
	if (!HasTool("zint")) {
		GTEST_SKIP() << "zint is not installed (scripts/install-deps.sh installs it)";
	}
	struct TCase {
		const char* Options;
		const char* Input;
		const char* Expected;
	} cases[] = {
		{"-b 58 --eci=26", "Grüße €", "Grüße €"},
		{"-b 58 --eci=20", "テスト", "テスト"},
		{"-b 58 --eci=7", "Привет", "Привет"},
		{"-b 58 --gs1 --gs1nocheck", "[01]09501101530003[10]AB%12[21]XYZ",
		 "0109501101530003"
		 "10AB%12\x1D"
		 "21XYZ"},
		{"-b 58 --structapp=2,3", "part two", "part two"},
		{"-b 97 --vers=4", "MICRO 4", "MICRO 4"},
	};
	for (const TCase& c : cases) {
		const TModules modules = ZintModules(c.Options, c.Input, 0);
		ASSERT_FALSE(modules.Empty()) << c.Options;
		EXPECT_EQ(decode(modules), c.Expected) << c.Options;
	}
}

TEST(QRCodeModel, GeometryAndPlacement)
{
	const int n = 21;
	CQRCode v1(4, std::vector<unsigned char>(n * n, 0));
	EXPECT_EQ(v1.GetModuleType(6, 8), QMT_TimingPattern);
	EXPECT_EQ(v1.GetModuleType(8, 6), QMT_TimingPattern);
	EXPECT_EQ(v1.GetModuleType(8, 8), QMT_FormatInformation);
	EXPECT_EQ(v1.GetModuleType(8, n - 8), QMT_FormatInformation);
	CQRCode v7(10, std::vector<unsigned char>(45 * 45, 0));
	EXPECT_EQ(v7.GetModuleType(45 - 11, 0), QMT_VersionInformation);
	EXPECT_EQ(v7.GetModuleType(22, 6), QMT_AlignmentPattern);
	CQRCodeAlignmentPatternsPositions positions;
	const int expected[][8] = {{7, 6, 22, 38},
							   {14, 6, 26, 46, 66},
							   {32, 6, 34, 60, 86, 112, 138},
							   {36, 6, 24, 50, 76, 102, 128, 154},
							   {40, 6, 30, 58, 86, 114, 142, 170}};
	for (const auto& e : expected) {
		positions.SetVersion(e[0] + 3);
		const int count = e[0] / 7 + 2;
		ASSERT_EQ(positions.GetPositionsCount(), count);
		for (int i = 0; i < count; i++) {
			EXPECT_EQ(positions.GetPosition(i), e[i + 1]) << e[0];
		}
	}
	// The placement path of Micro QR visits exactly the data and check bits.
	const int micro[4] = {36, 80, 132, 192};
	for (int v = 0; v < 4; v++) {
		const int size = 2 * v + 11;
		CMicroQRCode symbol(v, std::vector<unsigned char>(size * size, 0));
		int x = size - 1, y = size - 1, count = 1;
		bool goLeft = true, upward = true;
		while (symbol.MoveToNextDataModule(x, y, goLeft, upward)) {
			count++;
		}
		EXPECT_EQ(count, micro[v]);
		EXPECT_EQ(symbol.GetModuleType(8, 0), QMT_TimingPattern);
		EXPECT_EQ(symbol.GetModuleType(9, 8), QMT_Data);
	}
}

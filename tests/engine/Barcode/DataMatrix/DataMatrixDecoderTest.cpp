#include "../Matrix/EncoderModules.h"

#include <Barcode/DataMatrix/DataMatrix.h>
#include <Barcode/DataMatrix/DataMatrixErrorCorrector.h>
#include <Barcode/DataMatrix/DataMatrixReader.h>
#include <Barcode/DataMatrix/DataMatrixScheme.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Barcodes_PAVO4;
using namespace MatrixTest;

namespace {

const unsigned Latin1 = 28591;

std::string decode(const TModules& modules, unsigned codePage = Latin1)
{
	CMatrixLetters letters;
	if (!DecodeDataMatrixModules(modules.Dark, modules.Height, modules.Width, codePage, letters)) {
		return "<failed>";
	}
	return letters.ToUtf8();
}

// The symbol reflected in its anti-diagonal: a mirrored symbol turned so that its finder is at the left
// and the bottom again.
TModules antiDiagonalMirror(const TModules& m)
{
	TModules r = m;
	for (int y = 0; y < m.Height; y++) {
		for (int x = 0; x < m.Width; x++) {
			r.Dark[x + m.Width * y] = m.Dark[(m.Width - 1 - y) + m.Width * (m.Height - 1 - x)];
		}
	}
	return r;
}

// Flips `count` distinct modules inside the data regions; each hits at most one code word.
void blot(TModules& modules, const TDataMatrixSymbolAttributes& a, int count, std::mt19937& random)
{
	std::vector<std::pair<int, int>> inside;
	for (int y = 0; y < modules.Height; y++) {
		for (int x = 0; x < modules.Width; x++) {
			const int rx = x % (a.RegionColumns + 2), ry = y % (a.RegionRows + 2);
			if (rx != 0 && rx != a.RegionColumns + 1 && ry != 0 && ry != a.RegionRows + 1) {
				inside.emplace_back(x, y);
			}
		}
	}
	std::shuffle(inside.begin(), inside.end(), random);
	for (int i = 0; i < count; i++) {
		modules.Flip(inside[i].first, inside[i].second);
	}
}

std::string decodeData(std::initializer_list<int> words, unsigned codePage = Latin1)
{
	std::vector<int> w(words);
	w.push_back(0); // a check word after the data
	CDataMatrixSchemeDecoder decoder(codePage);
	if (!decoder.Decode(w, static_cast<int>(w.size()) - 1)) {
		return "<failed>";
	}
	return decoder.Letters().ToUtf8();
}

} // namespace

TEST(DataMatrixPlacement, EverySizeReadsItsCodeWordsAndCorners)
{
	struct TCase {
		int Rows, Columns, Corners;
	} cases[] = {{10, 10, 0}, {12, 12, 0}, {18, 18, 0}, {14, 14, 1}, {22, 22, 1}, {144, 144, 1},
				 {16, 16, 2}, {24, 24, 2}, {8, 32, 4},	{16, 48, 4}, {8, 18, 8},  {16, 36, 8}};
	for (const TCase& c : cases) {
		const TDataMatrixSymbolAttributes& a = GetDataMatrixSymbolAttributes(FindDataMatrixSize(c.Rows, c.Columns));
		CDataMatrixModulePlacement placement(a);
		std::vector<int> words;
		placement.ReadCodewords(words);
		EXPECT_EQ(static_cast<int>(words.size()), a.DataWords + a.CheckWords);
		EXPECT_EQ(placement.CornersTaken(), c.Corners) << c.Rows << "x" << c.Columns;
	}
	const TDataMatrixSymbolAttributes& rectangle = GetDataMatrixSymbolAttributes(FindDataMatrixSize(8, 32));
	CDataMatrixModulePlacement placement(rectangle);
	EXPECT_FALSE(placement.ToggleMirror());
	EXPECT_EQ(GetDataMatrixSymbolAttributes(FindDataMatrixSize(144, 144)).CheckWordsPerBlock, 62);
	EXPECT_EQ(GetDataMatrixSymbolAttributes(FindDataMatrixSize(52, 52)).CorrectablePerBlock, 21);
	EXPECT_EQ(GetDataMatrixSymbolAttributes(FindDataMatrixSize(9, 9)).Blocks, 0);
	EXPECT_EQ(CreateDataMatrixPlacement(std::vector<unsigned char>(81, 0), 9, 9), nullptr);
}

// The published example: "123456" in a 10x10 symbol, data words 142 164 186 and check words 114 25 5 88 102.
TEST(DataMatrixDecoder, PublishedExample)
{
	if (!HasTool("dmtxwrite")) {
		GTEST_SKIP() << "dmtxwrite is not installed (scripts/install-deps.sh installs it)";
	}
	const TModules modules = DmtxwriteModules("", "123456");
	ASSERT_EQ(modules.Width, 10);
	std::unique_ptr<CDataMatrixModulePlacement> placement(CreateDataMatrixPlacement(modules.Dark, 10, 10));
	ASSERT_TRUE(placement);
	std::vector<int> words;
	placement->ReadCodewords(words);
	EXPECT_EQ(words, (std::vector<int>{142, 164, 186, 114, 25, 5, 88, 102}));
	EXPECT_EQ(decode(modules), "123456");

	// Two wrong words are corrected, three are not.
	std::vector<int> damaged = words;
	damaged[0] ^= 0x55;
	damaged[6] ^= 0x01;
	int corrected = -1;
	EXPECT_TRUE(CDataMatrixErrorCorrector::Correct(damaged, placement->Attributes(), &corrected));
	EXPECT_EQ(damaged, words);
	EXPECT_EQ(corrected, 2);
	damaged[1] ^= 3, damaged[3] ^= 9, damaged[7] ^= 0x80;
	EXPECT_FALSE(CDataMatrixErrorCorrector::Correct(damaged, placement->Attributes()));
}

// Every size, as written by dmtxwrite, decodes; so does its mirror image, and the symbol with as many
// modules blotted as one block corrects.
TEST(DataMatrixDecoder, DmtxwriteEverySize)
{
	if (!HasTool("dmtxwrite")) {
		GTEST_SKIP() << "dmtxwrite is not installed (scripts/install-deps.sh installs it)";
	}
	std::vector<std::pair<std::string, std::string>> requests;
	for (int index = 0; index < 30; index++) {
		const TDataMatrixSymbolAttributes& a = GetDataMatrixSymbolAttributes(index);
		std::string text = "DM " + std::to_string(a.SymbolRows) + "x" + std::to_string(a.SymbolColumns);
		while (static_cast<int>(text.size()) + 8 < a.DataWords) {
			text += " more text 0123";
		}
		text = text.substr(0, static_cast<size_t>(std::max(1, a.DataWords - 2)));
		requests.emplace_back("-s " + std::to_string(a.SymbolRows) + "x" + std::to_string(a.SymbolColumns), text);
	}
	const std::vector<TModules> symbols = DmtxwriteModulesBatch(requests);
	std::mt19937 random(16022);
	for (int index = 0; index < 30; index++) {
		const TDataMatrixSymbolAttributes& a = GetDataMatrixSymbolAttributes(index);
		const std::string& text = requests[index].second;
		TModules modules = symbols[index];
		ASSERT_EQ(modules.Height, a.SymbolRows);
		ASSERT_EQ(modules.Width, a.SymbolColumns);
		EXPECT_EQ(decode(modules), text) << a.SymbolRows << "x" << a.SymbolColumns;
		if (a.SymbolRows == a.SymbolColumns) {
			EXPECT_EQ(decode(antiDiagonalMirror(modules)), text) << "mirrored " << a.SymbolRows;
		}
		blot(modules, a, a.CorrectablePerBlock, random);
		EXPECT_EQ(decode(modules), text) << "blotted " << a.SymbolRows << "x" << a.SymbolColumns;
	}
}

TEST(DataMatrixDecoder, DmtxwriteEveryEncodationScheme)
{
	if (!HasTool("dmtxwrite")) {
		GTEST_SKIP() << "dmtxwrite is not installed (scripts/install-deps.sh installs it)";
	}
	struct TCase {
		const char* Scheme;
		std::string Text;
	} cases[] = {
		{"a", "Hello, World! 0123456789"},
		{"c", "ABCDEFGHIJ 0123456789 XYZ"},
		{"c", "C40 with lower case and !?"},
		{"t", "text scheme in lower case 42"},
		{"t", "Text With Capitals"},
		{"x", "ANSI X12*DATA>0123 ABC\r"},
		{"e", "EDIFACT DATA: 123?!<=>"},
		{"e", "EDIFACT"},
		{"8", std::string("base 256 \x01\xff\xe9 bytes", 18)},
		{"8", std::string(300, 'b')},
		{"a", "caf\xe9 upper shift"},
		{"c", "C40 upper shift \xc4\xd6"},
	};
	for (const TCase& c : cases) {
		const TModules modules = DmtxwriteModules(std::string("-e ") + c.Scheme, c.Text);
		ASSERT_FALSE(modules.Empty()) << c.Scheme;
		CMatrixLetters letters;
		ASSERT_TRUE(DecodeDataMatrixModules(modules.Dark, modules.Height, modules.Width, Latin1, letters)) << c.Text;
		std::string bytes;
		for (const TMatrixLetter& letter : letters) {
			bytes += static_cast<char>(letter.Code);
		}
		EXPECT_EQ(bytes, c.Text) << c.Scheme;
	}
}

TEST(DataMatrixDecoder, Gs1AndEciFromZint)
{
	if (!HasTool("zint")) {
		GTEST_SKIP() << "zint is not installed (scripts/install-deps.sh installs it)";
	}
	struct TCase {
		const char* Options;
		const char* Input;
		const char* Expected;
	} cases[] = {
		{"-b 71 --square --gs1 --gs1nocheck", "[01]09501101530003[10]ABC[21]XYZ",
		 "0109501101530003"
		 "10ABC\x1D"
		 "21XYZ"},
		{"-b 71 --square --eci=26", "Grüße €", "Grüße €"},
		{"-b 71 --square --eci=7", "Привет", "Привет"},
		{"-b 71 --square --structapp=1,2", "first of two", "first of two"},
	};
	for (const TCase& c : cases) {
		const TModules modules = ZintModules(c.Options, c.Input, 0);
		ASSERT_FALSE(modules.Empty()) << c.Options;
		EXPECT_EQ(decode(modules), c.Expected) << c.Options;
	}
}

TEST(DataMatrixScheme, DataWords)
{
	struct TCase {
		std::vector<int> Words;
		const char* Expected;
	} cases[] = {
		{{66, 67, 68, 129, 5, 5}, "ABC"},
		{{142}, "12"},
		{{130, 229}, "0099"},
		{{235, 66}, "Á"},
		{{230, 129}, ""},
		{{240, 31 << 2, 67, 68, 66}, "BCA"},				// EDIFACT unlatching at once resumes ASCII
		{{241, 27, 235, 0xD0 - 127, 235, 0xBC - 127}, "м"}, // ECI 26: UTF-8
		{{241, 26, 66}, "<failed>"},						// ECI 25 has no code page
		{{0, 0, 0}, "<failed>"},
		{{232, 66, 232, 67},
		 "A\x1D"
		 "B"}, // FNC1 first marks GS1 data, later ones are GS
		{{236, 66},
		 "[)>\x1E"
		 "05\x1D"
		 "A\x1E\x04"},
	};
	for (const TCase& c : cases) {
		std::vector<int> w = c.Words;
		w.push_back(0);
		CDataMatrixSchemeDecoder decoder(Latin1);
		const bool ok = decoder.Decode(w, static_cast<int>(c.Words.size()));
		EXPECT_EQ(ok ? decoder.Letters().ToUtf8() : std::string("<failed>"), c.Expected);
	}
	// C40: (1, 27, 4) is FNC1 in shift 2, then "0" in the basic set.
	const int v = 1 * 1600 + 27 * 40 + 4 + 1;
	EXPECT_EQ(decodeData({66, 230, v / 256, v % 256}), "A\x1D"
													   "0");
	// A C40 pair above 64000 names no character.
	EXPECT_EQ(decodeData({66, 230, 253, 253}), "<failed>");
}

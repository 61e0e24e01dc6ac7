// MaxiCode symbols written by zint, turned, tilted and scaled, read back through the image preparer, the
// body recognizer and the decoder; the module placement checked against zint's own module dump.

#include "../BarcodeTestSupport.h"

#include <Barcode/MaxiCode/MaxiCodeBodyRecognizer.h>
#include <Barcode/MaxiCode/MaxiCodeDecoder.h>
#include <Barcode/MaxiCode/MaxiCodeFinderPatternDetector.h>
#include <Barcode/MaxiCode/MaxiCodeOrientationPatternsDetector.h>
#include <Barcode/MaxiCode/MaxiCodeImagePreparer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

std::string ReadMaxiCodeImage(const CRLEImageHolder& image)
{
	CMaxiCodeImagePreparer preparer(&image, 0xF, 300);
	if (!preparer.Prepare()) {
		return "<not prepared>";
	}
	CMaxiCodeBodyRecognizer body(preparer.GetWorkImage());
	if (!body.Recognize()) {
		return "<no modules>";
	}
	CMaxiCodeDecoder decoder(body.GetCodeWords(), 65001);
	return decoder.Decode() ? decoder.Letters().ToUtf8() : "<not decoded>";
}

// zint's module dump: 33 rows of 30 flags (1 dark).
std::vector<std::string> ZintDump(const std::vector<std::string>& args)
{
	std::string command = "zint --dump";
	for (const std::string& a : args) {
		command += " '" + a + "'";
	}
	std::vector<std::string> rows;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		return rows;
	}
	char line[256];
	while (std::fgets(line, sizeof line, pipe) != nullptr) {
		std::string bits;
		unsigned value = 0;
		for (const char* p = line; *p != '\0' && *p != '\n'; p++) {
			if (*p == ' ') {
				continue;
			}
			value = static_cast<unsigned>(std::stoul(std::string(1, *p), nullptr, 16));
			for (int b = 3; b >= 0; b--) {
				bits += (value >> b) & 1 ? '1' : '0';
			}
		}
		rows.push_back(bits.substr(0, MaxiCodeColumns));
	}
	pclose(pipe);
	return rows;
}

} // namespace

TEST(MaxiCodeBodyRecognizer, PlacementCoversEveryDataModuleOnce)
{
	int excluded = 0;
	for (int r = 0; r < MaxiCodeRows; r++) {
		for (int c = 0; c < MaxiCodeColumns; c++) {
			excluded += CMaxiCodeBodyRecognizer::IsExcludedModulePosition(r, c) ? 1 : 0;
		}
	}
	EXPECT_EQ(excluded, 106);
	// 864 modules, none excluded, none an orientation module or one of the two unused corner modules.
	const std::set<std::pair<int, int>> reserved = {
		{9, 10},  {9, 11},	{10, 11}, {9, 17},	{10, 17}, {10, 18}, {16, 20}, {16, 21}, {17, 20}, {22, 17},
		{23, 16}, {23, 17}, {22, 10}, {22, 11}, {23, 10}, {15, 7},	{16, 7},  {16, 8},	{0, 28},  {0, 29}};
	std::set<std::pair<int, int>> used;
	for (int word = 0; word < 144; word++) {
		for (int bit = 0; bit < 6; bit++) {
			int row = 0, column = 0;
			CMaxiCodeBodyRecognizer::GetModulePosition(word, bit, row, column);
			EXPECT_FALSE(CMaxiCodeBodyRecognizer::IsExcludedModulePosition(row, column)) << word << " " << bit;
			EXPECT_EQ(reserved.count({row, column}), 0u) << word << " " << bit;
			used.insert({row, column});
		}
	}
	EXPECT_EQ(used.size(), 864u);
}

TEST(MaxiCodeBodyRecognizer, ZintModuleDumpsDecodeThroughThePlacement)
{
	// The placement read against zint's module matrices of every mode: the code words must decode.
	const struct {
		std::vector<std::string> Args;
		const char* Expected;
	} cases[] = {
		{{"-b", "57", "--mode=4", "-d", "MAXICODE PLACEMENT 0123456789 abc"}, "MAXICODE PLACEMENT 0123456789 abc"},
		{{"-b", "57", "--mode=5", "-d", "Enhanced correction"}, "Enhanced correction"},
		{{"-b", "57", "--mode=6", "-d", "Reader programming"}, "Reader programming"},
		{{"-b", "57", "--mode=2", "--primary=152382802840001", "-d", "Carrier"},
		 "152382802\x1D"
		 "840\x1D"
		 "001\x1D"
		 "Carrier"},
		{{"-b", "57", "--mode=3", "--primary=B1050056999", "-d", "Postal"},
		 "B1050 \x1D"
		 "056\x1D"
		 "999\x1D"
		 "Postal"},
	};
	for (const auto& c : cases) {
		const std::vector<std::string> rows = ZintDump(c.Args);
		ASSERT_EQ(rows.size(), 33u) << "zint missing";
		std::vector<int> words(144, 0);
		for (int word = 0; word < 144; word++) {
			for (int bit = 0; bit < 6; bit++) {
				int row = 0, column = 0;
				CMaxiCodeBodyRecognizer::GetModulePosition(word, bit, row, column);
				words[static_cast<size_t>(word)] = words[static_cast<size_t>(word)] * 2 +
												   (rows[static_cast<size_t>(row)][static_cast<size_t>(column)] == '1');
			}
		}
		CMaxiCodeDecoder decoder(words, 65001);
		ASSERT_TRUE(decoder.Decode()) << c.Expected;
		EXPECT_EQ(decoder.Letters().ToUtf8(), c.Expected);
	}
}

struct TMaxiCodeImageCase {
	std::vector<std::string> Args;
	std::vector<std::string> Degradation;
	const char* Expected;
};

static void ExpectZintImagesRead(const std::vector<TMaxiCodeImageCase>& cases)
{
	for (const auto& c : cases) {
		const CRLEImageHolder image = EncodeBarcode("zint", c.Args, c.Degradation);
		ASSERT_FALSE(image.IsNull()) << "zint missing";
		EXPECT_EQ(ReadMaxiCodeImage(image), c.Expected);
	}
}

TEST(MaxiCodeImage, ZintSymbolsOfEveryModeTurnedDecode)
{
	ExpectZintImagesRead({
		{{"-b", "57", "--mode=4", "-d", "Mode four upright"}, {}, "Mode four upright"},
		{{"-b", "57", "--mode=5", "-d", "Mode five turned"}, {"--rotate", "90"}, "Mode five turned"},
		{{"-b", "57", "--mode=6", "-d", "Mode six turned"}, {"--rotate", "180"}, "Mode six turned"},
		{{"-b", "57", "--mode=4", "-d", "Turned 270"}, {"--rotate", "270"}, "Turned 270"},
	});
}

TEST(MaxiCodeImage, TiltedScaledBlurredAndSpeckledZintSymbolsDecode)
{
	ExpectZintImagesRead({
		{{"-b", "57", "--mode=2", "--primary=152382802840001", "-d", "Tilted"},
		 {"--rotate", "-7"},
		 "152382802\x1D"
		 "840\x1D"
		 "001\x1D"
		 "Tilted"},
		{{"-b", "57", "--mode=3", "--primary=B1050056999", "-d", "Scaled"},
		 {"--scale", "0.7"},
		 "B1050 \x1D"
		 "056\x1D"
		 "999\x1D"
		 "Scaled"},
		{{"-b", "57", "--mode=4", "-d", "Blurred and tilted"},
		 {"--rotate", "4", "--blur", "0.8"},
		 "Blurred and tilted"},
		{{"-b", "57", "--mode=4", "-d", "Speckled"}, {"--noise", "1"}, "Speckled"},
	});
}

TEST(MaxiCodeImage, OrientationOfATurnedSymbol)
{
	// Turned a quarter clockwise on the screen (PIL turns counter-clockwise for positive angles).
	const CRLEImageHolder image =
		EncodeBarcode("zint", {"-b", "57", "--mode=4", "-d", "ORIENTATION"}, {"--rotate", "-90"});
	ASSERT_FALSE(image.IsNull());
	CMaxiCodeFinderPatternDetector finder(image);
	ASSERT_TRUE(finder.Detect());
	CMaxiCodeOrientationPatternsDetector orientation(image, finder.GetRect());
	EXPECT_BARCODE_ERROR(orientation.GetAngle());
	ASSERT_TRUE(orientation.Detect());
	EXPECT_NEAR(orientation.GetAngle(), 90, 3);
	// The bull's-eye is six areas: the centre and five rings around it, each one ring width outside the
	// one within it (the outermost may merge with the modules around it).
	ASSERT_EQ(finder.GetRings().size(), 6u);
	for (int ring = 0; ring < 5; ring++) {
		EXPECT_TRUE(finder.CheckRing(ring)) << ring;
	}
	EXPECT_BARCODE_ERROR(finder.CheckRing(6));
}

TEST(MaxiCodeBodyRecognizer, BlackFractionIsReducedAndChecked)
{
	CMaxiCodeModule module;
	module.PixelCount = 12;
	module.BlackCount = 4;
	const ZObj::rational f = module.GetBlackFraction();
	EXPECT_EQ(f.Numerator(), 1);
	EXPECT_EQ(f.Denominator(), 3);
	module.BlackCount = 13;
	EXPECT_BARCODE_ERROR(module.GetBlackFraction());
	module.PixelCount = 0;
	module.BlackCount = 0;
	EXPECT_BARCODE_ERROR(module.GetBlackFraction());
}

TEST(MaxiCodeImage, BlankAndTooSmallImagesAreRefused)
{
	// 33 x 400 is below the 34 pixels the base asks for.
	const CRLEImageHolder narrow = ImageFromRows(std::vector<std::string>(400, "..#############################.."));
	CMaxiCodeImagePreparer preparer(&narrow, 0xF, 300);
	EXPECT_FALSE(preparer.Prepare());
	// A white image has no dark modules: the mean darkness is 0.
	CMaxiCodeBodyRecognizer blank(CRLEImageData::CreateWhite(300, 290));
	EXPECT_FALSE(blank.Recognize());
}

// Images that hold no MaxiCode symbol (other symbologies, concentric rings without modules, speckle) give
// no text.
TEST(MaxiCodeImage, ImagesWithoutSymbolGiveNothing)
{
	std::mt19937 random(23);
	std::vector<std::string> rings(200, std::string(200, '.'));
	for (int y = 0; y < 200; y++) {
		for (int x = 0; x < 200; x++) {
			const int d = static_cast<int>(std::sqrt((x - 100.0) * (x - 100.0) + (y - 100.0) * (y - 100.0)));
			if (d < 36 && (d / 6) % 2 == 0) {
				rings[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
			}
		}
	}
	const std::vector<std::pair<const char*, CRLEImageHolder>> cases = {
		{"QR", EncodeBarcode("qrencode", {"-s", "4", "Not a matrix of this kind"})},
		{"Aztec", EncodeBarcode("zint", {"-b", "92", "--scale", "4", "-d", "Not a matrix of this kind"})},
		{"Data Matrix", EncodeBarcode("dmtxwrite", {"-d", "4", "-m", "6", "Not a matrix of this kind"})},
		{"bull's-eye alone", ImageFromRows(rings)},
		{"speckle", ImageFromRows(RandomRows(random, 200, 200))},
	};
	for (const auto& c : cases) {
		ASSERT_FALSE(c.second.IsNull()) << c.first << ": encoder missing";
		const std::string read = ReadMaxiCodeImage(c.second);
		EXPECT_EQ('<', read.empty() ? '<' : read[0]) << c.first << " read as " << read;
	}
}

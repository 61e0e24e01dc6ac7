// QR symbols written by qrencode as images, turned, tilted, blurred and speckled, read back through the
// image preparer, the symbol factory and the decoder.

#include "../BarcodeTestSupport.h"

#include <Barcode/QrCode/QRCodeDecoder.h>
#include <Barcode/QrCode/QRCodeFactory.h>
#include <Barcode/QrCode/QRCodeImagePreparer.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;

namespace {

// The decoded text, or "" when any stage finds no symbol.
std::string ReadQrImage(const CRLEImageHolder& image, bool* inverted = nullptr)
{
	CQRCodeImagePreparer preparer(&image, 0xF);
	if (!preparer.Prepare()) {
		return "";
	}
	if (inverted != nullptr) {
		*inverted = preparer.GetIsInverted();
	}
	CQRCodeFactory factory(preparer.GetWorkImage(), preparer.GetSymbolRect(), preparer.GetFinderPatterns(),
						   preparer.GetIsMicro());
	std::unique_ptr<CQRCode> symbol = factory.CreateSymbol();
	if (!symbol) {
		return "";
	}
	CMatrixLetters letters;
	if (!CQRCodeDecoder(*symbol, 65001).Decode(letters)) {
		return "";
	}
	return letters.ToUtf8();
}

struct TImageCase {
	const char* Level;
	int Version;
	std::vector<std::string> Degradation;
};

} // namespace

void ExpectQrencodeImagesRead(const std::vector<TImageCase>& cases)
{
	const std::string text = "Lectra QR 0123456789 image round trip";
	for (const TImageCase& c : cases) {
		const CRLEImageHolder image = BarcodeTest::EncodeBarcode(
			"qrencode", {"-s", "4", "-m", "4", "-l", c.Level, "-v", std::to_string(c.Version), text}, c.Degradation);
		ASSERT_FALSE(image.IsNull()) << "qrencode missing";
		std::string options;
		for (const std::string& o : c.Degradation) {
			options += " " + o;
		}
		EXPECT_EQ(ReadQrImage(image), text) << "version " << c.Version << " level " << c.Level << options;
	}
}

TEST(QRCodeImage, TurnedQrencodeSymbolsDecode)
{
	ExpectQrencodeImagesRead({
		{"M", 1, {}},
		{"L", 2, {}},
		{"H", 4, {"--rotate", "90"}},
		{"Q", 6, {"--rotate", "180"}},
		{"M", 7, {"--rotate", "270"}},
		{"L", 10, {}},
	});
}

TEST(QRCodeImage, TiltedBlurredAndSpeckledQrencodeSymbolsDecode)
{
	ExpectQrencodeImagesRead({
		{"H", 12, {"--rotate", "3"}},
		{"M", 5, {"--rotate", "-4"}},
		{"Q", 8, {"--blur", "0.8"}},
		{"M", 3, {"--noise", "0.5"}},
		{"L", 20, {"--rotate", "2", "--blur", "0.6"}},
	});
}

TEST(QRCodeImage, NegativeSymbolIsFoundInverted)
{
	const CRLEImageHolder image = BarcodeTest::EncodeBarcode("qrencode", {"-s", "4", "-m", "4", "-v", "3", "negative"});
	ASSERT_FALSE(image.IsNull());
	// A dark frame around the negative keeps the quiet zone light-on-dark too.
	const CRLEImageHolder negative = CRLEImageData::Invert(*image);
	bool inverted = false;
	EXPECT_EQ(ReadQrImage(negative, &inverted), "negative");
	EXPECT_TRUE(inverted);
	EXPECT_EQ(ReadQrImage(image, &inverted), "negative");
	EXPECT_FALSE(inverted);
}

TEST(QRCodeImage, FinderPatternsTakeTheirRolesInAnyTurn)
{
	// Upright: the corner at the top left, the vertical neighbour below it, the horizontal one right of it.
	// Turned a quarter: the corner still has the smallest distances, its neighbours swap sides.
	const struct {
		const char* Rotate;
		bool BelowIsDown;
		bool RightIsRight;
	} cases[] = {{"0", true, true}, {"90", false, true}, {"180", false, false}, {"270", true, false}};
	for (const auto& c : cases) {
		const CRLEImageHolder image =
			BarcodeTest::EncodeBarcode("qrencode", {"-s", "4", "-m", "4", "-v", "2", "roles"}, {"--rotate", c.Rotate});
		ASSERT_FALSE(image.IsNull());
		const TQRDetectorImages input(image);
		std::vector<CQRCodePattern> found;
		ASSERT_EQ(CQRCodePatternsDetector::FindPatterns(input, CRect(0, 0, image->Width, image->LineCount), QPK_Finder,
														found),
				  3)
			<< c.Rotate;
		CQRCodeFinderPatterns roles;
		ASSERT_TRUE(roles.AssignRoles(found)) << c.Rotate;
		EXPECT_EQ(roles[1].top > roles[0].top, c.BelowIsDown) << c.Rotate;
		EXPECT_EQ(roles[2].left > roles[0].left, c.RightIsRight) << c.Rotate;
		EXPECT_LT(std::abs(roles[1].left - roles[0].left), 4) << c.Rotate;
		EXPECT_LT(std::abs(roles[2].top - roles[0].top), 4) << c.Rotate;
		// Each finder pattern spans its 7 modules of 4 pixels.
		for (int i = 0; i < 3; i++) {
			EXPECT_NEAR(roles[i].right - roles[i].left, 28, 1) << c.Rotate;
			EXPECT_NEAR(roles[i].bottom - roles[i].top, 28, 1) << c.Rotate;
		}
	}
}

TEST(QRCodeImage, AlignmentPatternOnDarkGroundIsDropped)
{
	// Modules of 2 pixels: an alignment pattern (5x5 ring, light ring, dark centre) and, 20 pixels right,
	// one whose light ring is dark at its four corners: more black than one module inside, not a pattern.
	const std::vector<std::string> rows = {
		"........................................", "..##########..........##########........",
		"..##########..........##########........", "..##......##..........####..####........",
		"..##......##..........####..####........", "..##..##..##..........##..##..##........",
		"..##..##..##..........##..##..##........", "..##......##..........####..####........",
		"..##......##..........####..####........", "..##########..........##########........",
		"..##########..........##########........", "........................................",
	};
	const CRLEImageHolder image = BarcodeTest::ImageFromRows(rows);
	const TQRDetectorImages input(image);
	std::vector<CQRCodePattern> found;
	ASSERT_EQ(CQRCodePatternsDetector::FindPatterns(input, CRect(0, 0, 40, 12), QPK_Alignment, found), 1);
	EXPECT_EQ(found[0].left, 4);
	EXPECT_EQ(found[0].top, 3);
	EXPECT_EQ(found[0].right, 10);
	EXPECT_EQ(found[0].bottom, 9);
	EXPECT_EQ(found[0].GetModuleOrigin(), CPoint(6, 5));
}

TEST(QRCodeImage, ShearMappingFollowsTheImage)
{
	// A single black pixel sheared like the work image lands where the mapping says.
	const struct {
		int A, B, C, D;
		int X, Y;
	} cases[] = {{1, 5, 0, 1, 7, 9}, {-2, 7, 0, 1, 3, 12}, {0, 1, 1, 4, 9, 2}, {3, 10, -1, 6, 11, 13}};
	for (const auto& c : cases) {
		std::vector<std::string> rows(16, std::string(16, '.'));
		rows[c.Y][c.X] = '#';
		CRLEImageHolder image = BarcodeTest::ImageFromRows(rows);
		int shiftX = 0;
		int unused = 0;
		ASSERT_TRUE(CRLEImageData::Shear(image, c.A, c.B, 0, 1, shiftX, unused));
		int shiftY = 0;
		ASSERT_TRUE(CRLEImageData::Shear(image, 0, 1, c.C, c.D, unused, shiftY));
		const CPoint mapped =
			CQRCodeImagePreparer::MapPointThroughShear(CPoint(c.X, c.Y), c.A, c.B, c.C, c.D, shiftX, shiftY);
		EXPECT_TRUE(image->IsBlack(mapped.x, mapped.y)) << c.A << "/" << c.B << " " << c.C << "/" << c.D;
		EXPECT_EQ(image->CountBlackPixels(), 1);
	}
}

TEST(QRCodeImage, MicroQrencodeSymbolsDecodeFromImages)
{
	const struct {
		int Version;
		const char* Level;
		const char* Text;
		std::vector<std::string> Degradation;
	} cases[] = {
		{1, "L", "12345", {}},
		{2, "L", "MICRO", {"--rotate", "180"}},
		{3, "M", "micro", {"--rotate", "90"}},
		{4, "L", "Micro QR test", {"--rotate", "270"}},
		{3, "L", "blurred", {"--blur", "0.7"}},
	};
	for (const auto& c : cases) {
		const CRLEImageHolder image = BarcodeTest::EncodeBarcode(
			"qrencode", {"-M", "-s", "4", "-m", "2", "-l", c.Level, "-v", std::to_string(c.Version), c.Text},
			c.Degradation);
		ASSERT_FALSE(image.IsNull());
		EXPECT_EQ(ReadQrImage(image), c.Text) << "M" << c.Version << " " << c.Text;
	}
}

TEST(QRCodeImage, TiltedMicroQrencodeSymbolsDecode)
{
	// Every size tilted both ways by 3 to 8 degrees, also turned and on small modules.
	const struct {
		int Version;
		const char* Text;
		int Scale;
		std::vector<std::string> Degradation;
	} cases[] = {
		{1, "12345", 4, {"--rotate", "3"}},			 {1, "12345", 6, {"--rotate", "-4"}},
		{2, "MICRO", 4, {"--rotate", "-5"}},		 {2, "MICRO", 6, {"--rotate", "8"}},
		{3, "micro", 4, {"--rotate", "6"}},			 {3, "micro", 6, {"--rotate", "-8"}},
		{4, "Micro QR test", 6, {"--rotate", "-3"}}, {4, "Micro QR test", 5, {"--rotate", "7"}},
		{3, "turned", 5, {"--rotate", "95"}},		 {4, "Micro QR test", 4, {"--rotate", "184"}},
		{2, "MICRO", 3, {"--rotate", "5"}},			 {3, "01234567890123456789", 5, {"--rotate", "4"}},
	};
	for (const auto& c : cases) {
		const CRLEImageHolder image = BarcodeTest::EncodeBarcode(
			"qrencode", {"-M", "-s", std::to_string(c.Scale), "-m", "2", "-v", std::to_string(c.Version), c.Text},
			c.Degradation);
		ASSERT_FALSE(image.IsNull());
		EXPECT_EQ(ReadQrImage(image), c.Text) << "M" << c.Version << " scale " << c.Scale << " " << c.Degradation[1];
	}
}

// An M3 symbol tilted by 4 degrees as the page binarizer leaves it: the rounded corner of its finder
// pattern makes the pattern's own top edge lean far more than the symbol does.
TEST(QRCodeImage, TiltedMicroQrWithRoundedFinderCornerDecodes)
{
	const CRLEImageHolder image = BarcodeTest::ReadPbm(LECTRA_TEST_DATA_DIR "/barcode/micro-qr-m3-tilted-4.pbm");
	ASSERT_FALSE(image.IsNull());
	EXPECT_EQ(ReadQrImage(image), "01234567890123456789");
}

TEST(QRCodeImage, TimingPatternScores)
{
	// Rows of a 2-line band: a light separator module, then dark and light modules alternately.
	const struct {
		std::string Row;
		double Module;
		bool FromStart;
		int Score;
		int Length;
	} cases[] = {
		{"...###...###...###", 3, true, 100, 18},
		// A light module cut off by the band's end is quiet zone, not a seventh module.
		{"...###...###...###...", 3, true, 100, 18},
		{"###...###...###...###...", 3, false, 100, 24},
		{"...###...###", 4, true, 83, 12},
		{"...###...###...###...###...###...###", 3, true, 0, 36},
		// Thick dark modules of 3-pixel modules leave light ones of 2 pixels: one pixel off, still modules.
		{"..####..####..####", 3, true, 83, 18},
	};
	for (const auto& c : cases) {
		const CRLEImageHolder image = BarcodeTest::ImageFromRows({c.Row, c.Row});
		int length = -1;
		EXPECT_EQ(CQRCodeImagePreparer::ScoreTimingPattern(*image, CRect(0, 0, image->Width, 2), c.FromStart, c.Module,
														   length),
				  c.Score)
			<< c.Row;
		EXPECT_EQ(length, c.Length) << c.Row;
	}
}

TEST(QRCodeImage, FactoryRefusesSizesThatContradictThePatterns)
{
	// Finder patterns of 4-pixel modules at the corners of a span on a white image.
	const struct {
		bool Micro;
		int Span;
		const char* Why;
	} cases[] = {
		{true, 84, "one finder pattern but 21 modules"},
		{false, 52, "three finder patterns but 13 modules"},
		{false, 180, "45 modules but no version information"},
	};
	const CRLEImageHolder image = CRLEImageData::CreateWhite(200, 200);
	for (const auto& c : cases) {
		CQRCodeFinderPatterns patterns;
		patterns[0] = CQRCodePattern(CRect(0, 0, 28, 28), QPK_Finder);
		if (!c.Micro) {
			patterns[1] = CQRCodePattern(CRect(0, c.Span - 28, 28, c.Span), QPK_Finder);
			patterns[2] = CQRCodePattern(CRect(c.Span - 28, 0, c.Span, 28), QPK_Finder);
		}
		CQRCodeFactory factory(image, CRect(0, 0, c.Span, c.Span), patterns, c.Micro);
		EXPECT_EQ(factory.CreateSymbol(), nullptr) << c.Why;
	}
}

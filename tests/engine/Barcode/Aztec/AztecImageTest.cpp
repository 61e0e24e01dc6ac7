// Aztec symbols written by zint as images, turned, tilted, scaled, blurred and speckled, read back through
// the image preparer, the body recognizer and the result interpreter.

#include "../BarcodeTestSupport.h"

#include <Barcode/Aztec/AztecBodyRecognizer.h>
#include <Barcode/Aztec/AztecDecoder.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;

namespace {

// The decoded text, or "" when any stage finds no symbol.
std::string ReadAztecImage(const CRLEImageHolder& image, int* orientation = nullptr, bool* inverted = nullptr)
{
	CAztecImagePreparer preparer(&image, 0xF, 300);
	if (!preparer.Prepare()) {
		return "";
	}
	const CAztecFinderInfo& finder = preparer.GetFinderInfo();
	CAztecSymbolInfo symbol(preparer.GetWorkImage(), preparer.GetSymbolRect(), finder.FinderRect, finder.BitWidth,
							finder.BitHeight, finder.IsFull);
	if (!CAztecBodyRecognizer::Recognize(symbol)) {
		return "";
	}
	CMatrixLetters letters;
	CAztecRecResultInterpreter interpreter(65001, true);
	if (!interpreter.Interpret(symbol.Result, symbol.LayerCount, symbol.DataWordCount, letters)) {
		return "";
	}
	if (orientation != nullptr) {
		*orientation = preparer.GetOrientation();
	}
	if (inverted != nullptr) {
		*inverted = preparer.GetIsInverted();
	}
	return letters.ToUtf8();
}

struct TImageCase {
	// zint's size: 1 to 4 compact layers, 5 to 36 full symbols of 1 to 32 layers.
	int Version;
	std::vector<std::string> Degradation;
	int Scale = 2;
};

std::string describe(const TImageCase& c)
{
	std::string options = "version " + std::to_string(c.Version) + " scale " + std::to_string(c.Scale);
	for (const std::string& o : c.Degradation) {
		options += " " + o;
	}
	return options;
}

void expectZintImagesRead(const std::vector<TImageCase>& cases)
{
	for (const TImageCase& c : cases) {
		// The smallest sizes hold only a short text.
		const bool small = c.Version <= 2 || c.Version == 5 || c.Version == 6;
		const std::string text = small ? "Aztec 42" : "Lectra Aztec 0123456789 image round trip";
		const CRLEImageHolder image = BarcodeTest::EncodeBarcode(
			"zint",
			{"-b", "92", "--vers=" + std::to_string(c.Version), "--scale=" + std::to_string(c.Scale), "-d", text},
			c.Degradation);
		ASSERT_FALSE(image.IsNull()) << "zint missing";
		EXPECT_EQ(ReadAztecImage(image), text) << describe(c);
	}
}

} // namespace

TEST(AztecImage, CompactSymbolsOfEverySizeDecode)
{
	expectZintImagesRead({{1, {}}, {2, {}}, {3, {}}, {4, {}}, {4, {}, 1}});
}

TEST(AztecImage, FullSymbolsOfSeveralSizesDecode)
{
	// 1, 2, 4, 7 and 12 layers, the last two on modules of two pixels.
	expectZintImagesRead({{5, {}}, {6, {}}, {8, {}}, {11, {}, 1}, {16, {}, 1}});
}

TEST(AztecImage, TurnedAndTiltedSymbolsDecode)
{
	expectZintImagesRead({
		{3, {"--rotate", "90"}},
		{7, {"--rotate", "180"}},
		{9, {"--rotate", "270"}},
		{4, {"--rotate", "4"}},
		{8, {"--rotate", "-6"}},
		{12, {"--rotate", "3"}},
	});
}

TEST(AztecImage, ScaledBlurredAndSpeckledSymbolsDecode)
{
	expectZintImagesRead({
		{3, {"--scale", "0.8"}, 3},
		{7, {"--scale", "1.7"}},
		{4, {"--blur", "0.8"}},
		{8, {"--noise", "0.5"}},
		{10, {"--rotate", "2", "--blur", "0.6"}},
	});
}

TEST(AztecImage, MirroredAndNegativeSymbolsReportHowTheyWereFound)
{
	const std::string text = "Aztec 42";
	const CRLEImageHolder upright = BarcodeTest::EncodeBarcode("zint", {"-b", "92", "--scale=2", "-d", text});
	ASSERT_FALSE(upright.IsNull()) << "zint missing";
	struct TCase {
		const char* Name;
		CRLEImageHolder Image;
		int Orientation;
		bool Inverted;
	};
	CRLEImageHolder turned = upright, mirrored = upright;
	CRLEImageData::RotateClockwise(turned);
	CRLEImageData::MirrorHorizontally(mirrored);
	const CRLEImageHolder negative = CRLEImageData::Invert(*upright);
	CRLEImageHolder framedNegative = negative;
	CRLEImageData::AddWhiteFrame(framedNegative, 6, 6, 6, 6);
	const TCase cases[] = {
		{"upright", upright, 1, false},
		{"turned clockwise", turned, 3, false},
		{"mirrored", mirrored, 1, false},
		{"negative", framedNegative, 1, true},
	};
	for (const TCase& c : cases) {
		int orientation = 0;
		bool inverted = false;
		EXPECT_EQ(ReadAztecImage(c.Image, &orientation, &inverted), text) << c.Name;
		EXPECT_EQ(orientation, c.Orientation) << c.Name;
		EXPECT_EQ(inverted, c.Inverted) << c.Name;
	}
}

TEST(AztecImage, ImagesWithoutASymbolAreRefused)
{
	const CRLEImageHolder photo = BarcodeTest::EncodeBarcode("zint", {"-b", "92", "-d", "x"}, {"--photo"});
	const CRLEImageHolder qr = BarcodeTest::EncodeBarcode("qrencode", {"-s", "4", "Not an Aztec symbol"});
	ASSERT_FALSE(photo.IsNull());
	ASSERT_FALSE(qr.IsNull());
	std::mt19937 random(7);
	const CRLEImageHolder noise = BarcodeTest::ImageFromRows(BarcodeTest::RandomRows(random, 120, 90));
	for (const CRLEImageHolder& image : {photo, qr, noise}) {
		EXPECT_EQ(ReadAztecImage(image), "");
	}
}

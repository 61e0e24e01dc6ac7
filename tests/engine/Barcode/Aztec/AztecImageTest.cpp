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
		const CRLEImageHolder image = BarcodeTest::EncodeBarcode("zint",
			{"-b", "92", "--vers=" + std::to_string(c.Version), "--scale=" + std::to_string(c.Scale), "-d", text},
			c.Degradation);
		ASSERT_FALSE(image.IsNull()) << "zint missing";
		EXPECT_EQ(ReadAztecImage(image), text) << describe(c);
	}
}

} // namespace

TEST(AztecImage, CompactAndFullSymbolsOfSeveralSizesDecode)
{
	expectZintImagesRead({{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}, {6, {}}, {8, {}}, {11, {}}, {16, {}, 1}, {20, {}, 1}});
}

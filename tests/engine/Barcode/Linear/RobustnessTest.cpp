// Scan lines and code words from damaged prints: whatever they hold, every model answers (recognised or
// not) without raising, and never reads outside its arrays (checked by the sanitizers).

#include <Barcode/Linear/Codabar.h>
#include <Barcode/Linear/Code128.h>
#include <Barcode/Linear/Code25.h>
#include <Barcode/Linear/Code39.h>
#include <Barcode/Linear/Code93.h>
#include <Barcode/Linear/EanUpc.h>
#include <Barcode/Linear/Patch.h>
#include <Barcode/Linear/Postnet.h>
#include <Barcode/Pdf417/Pdf417Decoder.h>

#include "LinearTestSupport.h"

#include <functional>
#include <memory>

using namespace Barcodes_PAVO4;
using namespace LinearTest;

namespace {

std::vector<std::function<std::unique_ptr<CBarcodeModel>()>> allModels()
{
	return {[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeCode39(true, true)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeCode39(false, false)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeCode128(true, false)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeCode128(true, true)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeCodabar(true)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeCode93()); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeEAN13AndUPCA(true)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeEAN13AndUPCA(false)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeEAN8()); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeUPCE()); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeSup5()); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeSup2()); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeInterl25(true)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeIndustrialAndIATA25(true)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeIndustrialAndIATA25(false)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodeMatrix25(true)); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodePatch()); },
			[] { return std::unique_ptr<CBarcodeModel>(new CBarcodePostnet()); }};
}

} // namespace

TEST(LinearRobustness, DamagedScanLines)
{
	InBarcodeCall([] {
		std::mt19937 random(1234);
		const std::vector<int> seeds[] = {ZintModules(8, "CODE39"), ZintModules(20, "Code 128"),
										  ZintModules(13, "590123412345"), ZintModules(3, "12345670"),
										  ZintModules(25, "TEST93")};
		for (int trial = 0; trial < 60; trial++) {
			// A real symbol with some widths destroyed, or plain noise of a length that fits some layouts.
			std::vector<int> modules;
			if (trial % 3 != 0) {
				modules = seeds[trial % 5];
				for (int k = 0; k < 1 + trial % 4; k++)
					modules[random() % modules.size()] = 1 + static_cast<int>(random() % 8);
			} else {
				const int lengths[] = {7, 31, 49, 59, 63, 67, 43, 21};
				modules.resize(lengths[trial / 3 % 8]);
				for (int& m : modules)
					m = 1 + static_cast<int>(random() % 6);
			}
			const CScanLine line = MakeScanLine(modules, 1 + trial % 4, trial % 2, static_cast<unsigned>(trial));
			for (const auto& make : allModels()) {
				CBarcodeTextArray letters;
				const std::unique_ptr<CBarcodeModel> exact = make();
				const int answer = exact->Recognize(letters, line.Widths, line.Coordinates);
				EXPECT_TRUE(answer == MA_NotRecognized || answer == MA_Recognized || answer == MA_LayoutMismatch);
				const std::unique_ptr<CBarcodeModel> corrected = make();
				corrected->RecognizeWithCorrection(letters, line.Widths, line.Coordinates);
			}
		}
	});
}

TEST(LinearRobustness, ArbitraryCodeWords)
{
	InBarcodeCall([] {
		std::mt19937 random(929);
		for (int trial = 0; trial < 2000; trial++) {
			CPDF417CodeWordMatrix matrix;
			CBarcodePDF417Recognizer recognizer(matrix, 28591, trial % 2 == 0);
			const int size = 1 + static_cast<int>(random() % 40);
			recognizer.CodeWords.Add(size);
			for (int i = 1; i < size; i++) {
				// Mostly control code words and small values, where the modes change.
				const int kind = static_cast<int>(random() % 4);
				recognizer.CodeWords.Add(kind == 0 ? 900 + static_cast<int>(random() % 29)
												   : static_cast<int>(random() % 929));
			}
			CPDF417DecodedText text;
			recognizer.DecodeCodeWords(text, text.Spans, 28591);
			for (const CPDF417LetterSpan& span : text.Spans) {
				EXPECT_LE(span.FirstCodeWord(), span.EndCodeWord());
				EXPECT_LE(span.EndCodeWord(), size);
				EXPECT_LE(span.EndLetter(), text.Letters.Size());
			}
		}
	});
}
